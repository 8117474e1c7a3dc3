// The writer on POSIX systems. A temporary file beside the target, flushed
// and renamed over it, wherever the rename keeps everything the target had;
// otherwise the target itself, written in place. Links are followed only by
// the kernel, with its protections (fs.protected_symlinks), never by hand.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "restart/sys/native_file.h"
#include "restart/sys/posix/errno_path.h"
#include "restart/sys/posix/file_status.h"
#include "restart/sys/posix/path_parts.h"
#include "restart/sys/posix/robust.h"
#include "restart/sys/posix/unique_fd.h"
#include "restart/sys/replace_hooks.h"
#include "restart/sys/temp_name.h"
#include "restart/windows_errors.h"

namespace restart::detail {
namespace {

constexpr std::uint32_t kAccessDenied = windows_error::kAccessDenied;

// Other programs may create or remove the name between two looks at it;
// after this many looks the replace gives up.
constexpr int kMaxLooks = 8;

// A folder is only a place to create, rename and list names in: it need not
// be readable.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY;
#endif

// The temporary files' prefix; a leading dot keeps them out of listings.
constexpr std::string_view kTempPrefix = ".restart-";

std::uint32_t LastError(const std::string& path) { return WindowsErrorFromErrno(errno, path); }

std::string TempName() {
  return TempFileName(kTempPrefix, static_cast<std::uint64_t>(::getpid()));
}

// Removes the temporary files in `folder` that a run of this tool killed
// between create and rename left behind. A file whose process still runs,
// or may run (kill() cannot tell), is kept.
void RemoveStaleTemps(int folder) {
  UniqueFd listing(RobustOpenAt(folder, ".", O_RDONLY | O_DIRECTORY));
  if (!listing.Valid()) return;  // an unreadable folder: nothing to be done
  DIR* const entries = ::fdopendir(listing.Get());
  if (entries == nullptr) return;
  listing.Release();
  while (const dirent* entry = ::readdir(entries)) {
    const auto owner = static_cast<pid_t>(TempFileProcess(entry->d_name, kTempPrefix));
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    (void)::unlinkat(::dirfd(entries), entry->d_name, 0);
  }
  ::closedir(entries);
}

// Opens the existing target for writing, without truncation, through links
// as the kernel follows them for this user. 0 with `target` invalid when
// nothing of that name exists (ENOENT: a missing file, or a link to one).
std::uint32_t OpenExistingTarget(const std::string& path, UniqueFd& target,
                                 struct stat& info) {
  // A device is refused before it is opened: opening one can act (a tape
  // rewinds, a watchdog starts).
  struct stat seen {};
  if (::stat(path.c_str(), &seen) != 0) return errno == ENOENT ? 0 : LastError(path);
  if (!S_ISREG(seen.st_mode)) return kAccessDenied;
  target.Reset(RobustOpen(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK));
  if (!target.Valid()) {
    if (errno == ENXIO) return kAccessDenied;  // a FIFO without a reader
    return errno == ENOENT ? 0 : LastError(path);
  }
  if (::fstat(target.Get(), &info) != 0) return LastError(path);
  // A pipe or device would be swapped for a plain file or written to.
  if (!S_ISREG(info.st_mode)) return kAccessDenied;
  return 0;
}

// True when a rename over the folder's entry `base` keeps every name of the
// file open as `target`: the entry is that file itself (not a link to it),
// the file has no other name, and it sits on the folder's device (not
// mounted on its own from elsewhere).
bool RenameKeepsNames(int folder, const std::string& base, int target) {
  struct stat info {};
  struct stat entry {};
  struct stat place {};
  if (::fstat(target, &info) != 0 || info.st_nlink != 1) return false;
  if (::fstatat(folder, base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(entry.st_mode) || !SameInode(entry, info)) return false;
  return ::fstat(folder, &place) == 0 && place.st_dev == info.st_dev;
}

// A temporary file in the target's folder; unnamed (name empty) where the
// file system offers it, so that a crash leaves nothing behind.
struct Temp {
  UniqueFd file;
  std::string name;
};

bool UnnamedTempsUsable() {
  // An unnamed file is named through /proc; AT_EMPTY_PATH would need a
  // capability that most users lack.
  static const bool proc_there = ::access("/proc/self/fd", X_OK) == 0;
  return proc_there && !replace_named_temp_only;
}

// 0, or the errno of the failed create.
int CreateTemp(int folder, mode_t mode, Temp& temp) {
#ifdef O_TMPFILE
  if (UnnamedTempsUsable()) {
    temp.file.Reset(RobustOpenAt(folder, ".", O_TMPFILE | O_RDWR, mode));
    if (temp.file.Valid()) return 0;
    // Older kernels (EISDIR) and some file systems offer none.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempName();
    temp.file.Reset(RobustOpenAt(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL, mode));
    if (temp.file.Valid()) {
      temp.name = std::move(name);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Gives the unnamed `temp` the name `name` in `folder`; 0 or the errno
// (EEXIST when the name is taken).
int LinkUnnamed(int folder, const Temp& temp, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(temp.file.Get());
  if (RobustLinkAt(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return errno;
  }
  return 0;
}

// Gives an unnamed temporary file a temporary name, so that it can then be
// renamed over the target.
int NameTemp(int folder, Temp& temp) {
  if (!temp.name.empty()) return 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempName();
    const int error = LinkUnnamed(folder, temp, name);
    if (error == 0) temp.name = std::move(name);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

void Discard(int folder, Temp& temp) {
  if (!temp.name.empty()) (void)::unlinkat(folder, temp.name.c_str(), 0);
  temp.name.clear();
  temp.file.Reset();
}

void SyncFolder(int folder) {
  // Makes the new name itself durable; a failure here loses nothing written.
  const UniqueFd sync(RobustOpenAt(folder, ".", O_RDONLY | O_DIRECTORY));
  if (sync.Valid()) (void)RobustFsync(sync.Get());
}

// The names of the extended attributes of `fd` (the POSIX ACLs among
// them: system.posix_acl_access); none where the file system has none.
std::optional<std::vector<std::string>> AttributeNames(int fd) {
  for (;;) {
    const ssize_t size = RobustFlistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::vector<std::string>{};
      return std::nullopt;
    }
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = size == 0 ? 0 : RobustFlistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // one was added meanwhile
    if (got < 0) return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
      const std::size_t end = list.find('\0', start);
      names.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    return names;
  }
}

std::optional<std::string> AttributeValue(int fd, const std::string& name) {
  for (;;) {
    const ssize_t size = RobustFgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got =
        size == 0 ? 0 : RobustFgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (got < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(got));
    return value;
  }
}

// Makes the extended attributes of `to` those of `from`, exactly: an ACL
// that `to` got from its folder's default ACL and `from` lacks would change
// who may use the file.
bool CopyAttributes(int from, int to) {
  const auto wanted = AttributeNames(from);
  const auto present = AttributeNames(to);
  if (!wanted || !present) return false;
  for (const std::string& name : *wanted) {
    const auto value = AttributeValue(from, name);
    if (!value || RobustFsetxattr(to, name.c_str(), value->data(), value->size()) != 0) {
      return false;
    }
  }
  for (const std::string& name : *present) {
    if (std::find(wanted->begin(), wanted->end(), name) != wanted->end()) continue;
    if (RobustFremovexattr(to, name.c_str()) != 0) return false;
  }
  return true;
}

// Gives `temp` what the target has beside its bytes: owner and group (where
// the user may give them), extended attributes and ACLs, then the mode
// (last, as changing the owner clears the set-id bits). False when any of
// them cannot be given.
bool KeepWhatTheTargetHas(int temp, int target) {
  struct stat info {};
  struct stat now {};
  if (::fstat(target, &info) != 0 || ::fstat(temp, &now) != 0) return false;
  if ((now.st_uid != info.st_uid || now.st_gid != info.st_gid) &&
      RobustFchown(temp, info.st_uid, info.st_gid) != 0) {
    return false;
  }
  if (!CopyAttributes(target, temp)) return false;
  return RobustFchmod(temp, info.st_mode & 07777) == 0;
}

std::uint32_t WriteAndFlush(int fd, const ContentWriter& write, const std::string& path) {
  if (const std::uint32_t error = write(fd)) return error;
  return RobustFsync(fd) == 0 ? 0 : LastError(path);
}

// Not decided here: the caller goes on another way (in place, or another
// look at the name).
using Decided = std::optional<std::uint32_t>;

// The replace by rename. Nothing decided when the rename cannot keep
// everything after all: the caller then writes in place.
Decided ReplaceByRename(int folder, const std::string& base, int target,
                        const ContentWriter& write, const std::string& path) {
  RemoveStaleTemps(folder);
  Temp temp;
  if (const int error = CreateTemp(folder, 0600, temp)) {
    // A folder that takes no new file still lets the file itself be written.
    if (error == EACCES || error == EPERM) return std::nullopt;
    return WindowsErrorFromErrno(error, path);
  }
  if (const std::uint32_t error = write(temp.file.Get())) {
    Discard(folder, temp);
    return error;
  }
  if (!KeepWhatTheTargetHas(temp.file.Get(), target)) {
    Discard(folder, temp);
    return std::nullopt;
  }
  if (RobustFsync(temp.file.Get()) != 0) {
    const std::uint32_t error = LastError(path);
    Discard(folder, temp);
    return error;
  }
  if (replace_after_temp_written != nullptr) replace_after_temp_written();
  if (const int error = NameTemp(folder, temp)) {
    Discard(folder, temp);
    return WindowsErrorFromErrno(error, path);
  }
  // Another name for the file may have come up meanwhile.
  if (!RenameKeepsNames(folder, base, target)) {
    Discard(folder, temp);
    return std::nullopt;
  }
  if (RobustRenameAt(folder, temp.name.c_str(), folder, base.c_str()) != 0) {
    const int error = errno;
    Discard(folder, temp);
    // A file mounted on its own (EBUSY, EXDEV), or another user's file in a
    // sticky folder, keeps its name: it is written in place.
    if (error == EBUSY || error == EXDEV || error == EPERM || error == EACCES) {
      return std::nullopt;
    }
    return WindowsErrorFromErrno(error, path);
  }
  SyncFolder(folder);
  return 0;
}

// Writes the open target itself: from its first byte, then cut to the new
// length and flushed. A failure part-way leaves the first bytes new.
std::uint32_t WriteInPlace(int target, const ContentWriter& write, const std::string& path) {
  if (::lseek(target, 0, SEEK_SET) != 0) return LastError(path);
  if (const std::uint32_t error = write(target)) return error;
  const off_t end = ::lseek(target, 0, SEEK_CUR);
  if (end < 0 || RobustFtruncate(target, end) != 0 || RobustFsync(target) != 0) {
    return LastError(path);
  }
  return 0;
}

// Renames `from` to the name `to` that nothing has yet; 0 or the errno
// (EEXIST when the name is taken).
int RenameToNewName(int folder, const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (RobustRenameNoReplace(folder, from.c_str(), folder, to.c_str()) == 0) return 0;
  // A file system without the flag gets a plain rename.
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  return RobustRenameAt(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

// A new file, complete under its name or not there at all. Nothing decided
// when another program created the name meanwhile.
Decided CreateNew(int folder, const std::string& base, const ContentWriter& write,
                  const std::string& path) {
  RemoveStaleTemps(folder);
  Temp temp;
  // The mode of a plain create: 0666 less the umask (or the folder's
  // default ACL).
  if (const int error = CreateTemp(folder, 0666, temp)) return WindowsErrorFromErrno(error, path);
  if (const std::uint32_t error = WriteAndFlush(temp.file.Get(), write, path)) {
    Discard(folder, temp);
    return error;
  }
  if (replace_after_temp_written != nullptr) replace_after_temp_written();
  int error = 0;
  if (temp.name.empty()) {
    error = LinkUnnamed(folder, temp, base);
  } else {
    error = RenameToNewName(folder, temp.name, base);
    if (error == 0) temp.name.clear();
  }
  if (error != 0) {
    Discard(folder, temp);
    if (error == EEXIST) return std::nullopt;
    return WindowsErrorFromErrno(error, path);
  }
  SyncFolder(folder);
  return 0;
}

// A link to a missing file: that file is created through the link, as the
// kernel follows it for this user, and written in place.
std::uint32_t CreateThroughLink(const std::string& path, const ContentWriter& write) {
  const UniqueFd target(RobustOpen(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK, 0666));
  if (!target.Valid()) return LastError(path);
  struct stat info {};
  if (::fstat(target.Get(), &info) != 0) return LastError(path);
  if (!S_ISREG(info.st_mode) || IsReadOnly(info.st_mode)) return kAccessDenied;
  return WriteInPlace(target.Get(), write, path);
}

}  // namespace

std::uint32_t ReplaceNative(const std::string& path, const ContentWriter& write) {
  const std::string folder_path = FolderOf(path);
  const std::string base = BaseOf(path);
  for (int look = 0; look < kMaxLooks; ++look) {
    UniqueFd target;
    struct stat info {};
    if (const std::uint32_t error = OpenExistingTarget(path, target, info)) return error;
    const UniqueFd folder(RobustOpen(folder_path.c_str(), kFolderFlags));
    const int folder_error = errno;
    if (target.Valid()) {
      if (IsReadOnly(info.st_mode)) return kAccessDenied;
      if (folder.Valid() && RenameKeepsNames(folder.Get(), base, target.Get())) {
        if (const Decided done = ReplaceByRename(folder.Get(), base, target.Get(), write, path)) {
          return *done;
        }
      }
      return WriteInPlace(target.Get(), write, path);
    }
    if (!folder.Valid()) {
      const bool missing = folder_error == ENOENT || folder_error == ENOTDIR;
      return missing ? windows_error::kPathNotFound : WindowsErrorFromErrno(folder_error, path);
    }
    if (base.empty()) return windows_error::kPathNotFound;
    struct stat entry {};
    if (::fstatat(folder.Get(), base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return LastError(path);
      if (const Decided done = CreateNew(folder.Get(), base, write, path)) return *done;
      continue;  // created by another program meanwhile: look again
    }
    if (S_ISLNK(entry.st_mode)) return CreateThroughLink(path, write);
    // Another program created the file since the first look: look again.
  }
  return kAccessDenied;
}

}  // namespace restart::detail
