// The writer on POSIX systems. A temporary file in the folder that holds the
// target's own name, flushed and renamed over it, wherever the rename keeps
// everything the target had; otherwise the target itself, written in place
// in one call, with its old bytes kept to be put back. Links are followed
// only by the kernel, with its protections (fs.protected_symlinks): a link
// is never followed by a lookup of ours that the kernel has not made first.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "restart/files/sys/native_file.h"
#include "restart/files/sys/posix/errno_path.h"
#include "restart/files/sys/posix/file_status.h"
#include "restart/files/sys/posix/path_parts.h"
#include "restart/files/sys/posix/robust.h"
#include "restart/files/sys/posix/unique_fd.h"
#include "restart/files/sys/replace_hooks.h"
#include "restart/files/sys/temp_name.h"
#include "restart/files/sys/windows_errors.h"

namespace restart::detail {
namespace {

// The two error domains met here, kept apart by their types: what a failed
// call left in errno, and what the layer answers the domain with, the
// Windows error of the same condition (native_file.h). An Errno becomes a
// WindowsError only through Reported.
struct Errno {
  int number = 0;
  explicit operator bool() const { return number != 0; }
};

Errno LastErrno() { return {errno}; }

using WindowsError = std::uint32_t;
constexpr WindowsError kDone = 0;
constexpr WindowsError kAccessDenied = windows_error::kAccessDenied;

WindowsError Reported(Errno error, const std::string& path) {
  return ErrnoOnPathAsWindowsError(error.number, path);
}

// Other programs may create or remove the name between two looks at it;
// after this many looks the replace gives up.
constexpr int kMaxLooks = 8;

// The most links followed from one name, as the kernel counts (ELOOP).
constexpr int kMaxLinkHops = 40;

// A folder is only a place to create, rename and list names in: it need not
// be readable.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY;
#endif

// The temporary files' prefix; a leading dot keeps them out of listings.
constexpr std::string_view kTempPrefix = ".restart-";

std::uint32_t OwnProcess() { return static_cast<std::uint32_t>(::getpid()); }

std::string TempName() { return TempFileName(kTempPrefix, OwnProcessSpace(), OwnProcess()); }

// A folder's identity, whatever path led to it.
std::string FolderKey(int folder) {
  struct stat info {};
  if (::fstat(folder, &info) != 0) return {};
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// Removes the temporary files in `folder` that a run of this tool killed
// between create and rename left behind, once per folder in a run. A file
// whose process still runs, or may run (kill() cannot tell), is kept, and
// so is one of another process id space.
void RemoveStaleTemps(int folder) {
  const std::string key = FolderKey(folder);
  if (key.empty() || !FirstLookInFolder(key, OwnProcess())) return;
  UniqueFd listing(RobustOpenAt(folder, ".", O_RDONLY | O_DIRECTORY));
  if (!listing.Valid()) return;  // an unreadable folder: nothing to be done
  DIR* const entries = ::fdopendir(listing.Get());
  if (entries == nullptr) return;
  listing.Release();
  const std::uint32_t space = OwnProcessSpace();
  while (const dirent* entry = ::readdir(entries)) {
    const auto owner = static_cast<pid_t>(TempFileProcess(entry->d_name, kTempPrefix, space));
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    (void)::unlinkat(::dirfd(entries), entry->d_name, 0);
  }
  ::closedir(entries);
}

// The existing target, open on the file the path leads to.
struct Target {
  UniqueFd fd;
  struct stat info {};
  // False for a file the user may write but not read: its old bytes cannot
  // be read back, so it is replaced by rename or not at all.
  bool readable = true;
  // Why the file cannot be opened for writing, when it is open only to be
  // looked at: the replace fails so after the caller's check.
  Errno unwritable;
};

// Opens the existing target for reading and writing, without truncation,
// through links as the kernel follows them for this user. Done with
// `target.fd` invalid when nothing of that name exists (ENOENT: a missing
// file, or a link to one). With `looked_at`, a file that cannot be opened
// for writing is opened for reading, so that the caller's check sees it
// first (`target.unwritable`): a file that is no restart file says more
// than "Access denied", as a read of it would.
WindowsError OpenExistingTarget(const std::string& path, bool looked_at, Target& target) {
  // A device is refused before it is opened: opening one can act (a tape
  // rewinds, a watchdog starts).
  struct stat seen {};
  if (::stat(path.c_str(), &seen) != 0) {
    return errno == ENOENT ? kDone : Reported(LastErrno(), path);
  }
  if (!S_ISREG(seen.st_mode)) return kAccessDenied;
  constexpr int kFlags = O_NOCTTY | O_NONBLOCK;
  target.fd.Reset(RobustOpen(path.c_str(), O_RDWR | kFlags));
  if (!target.fd.Valid() && errno == EACCES) {
    target.fd.Reset(RobustOpen(path.c_str(), O_WRONLY | kFlags));
    target.readable = false;
  }
  if (!target.fd.Valid() && looked_at && errno != ENOENT && errno != ENXIO) {
    const Errno unwritable = LastErrno();
    target.fd.Reset(RobustOpen(path.c_str(), O_RDONLY | kFlags));
    if (target.fd.Valid()) {
      target.readable = true;
      target.unwritable = unwritable;
    } else {
      errno = unwritable.number;
    }
  }
  if (!target.fd.Valid()) {
    if (errno == ENXIO) return kAccessDenied;  // a FIFO without a reader
    return errno == ENOENT ? kDone : Reported(LastErrno(), path);
  }
  if (::fstat(target.fd.Get(), &target.info) != 0) return Reported(LastErrno(), path);
  // A pipe or device would be swapped for a plain file or written to.
  if (!S_ISREG(target.info.st_mode)) return kAccessDenied;
  return kDone;
}

// Reads up to `size` bytes from `offset` on into `bytes`; fewer at the end
// of the file.
Errno ReadAt(int fd, std::uint64_t offset, std::uint64_t size, std::string& bytes) {
  bytes.assign(static_cast<std::size_t>(size), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const std::size_t want = std::min(bytes.size() - filled, kMaxNativeCall);
    const ssize_t got = RobustPread(fd, bytes.data() + filled, want,
                                    static_cast<off_t>(offset + filled));
    if (got < 0) return LastErrno();
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return {};
}

// Writes `contents` at the start of `fd` in as few calls as the system
// takes, honouring the write fault seam; `written` counts the bytes that
// reached the file, also when a call fails. A call that writes nothing
// counts as a full disk.
WindowsError WriteContents(int fd, std::string_view contents, std::uint64_t& written,
                           const std::string& path) {
  written = 0;
  while (written < contents.size()) {
    const auto size =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(contents.size() - written, kMaxNativeCall));
    const WriteVerdict verdict = JudgeWriteCall(written, size);
    if (verdict.error != 0) return verdict.error;
    const ssize_t put = RobustPwrite(fd, contents.data() + written, verdict.allowed,
                                     static_cast<off_t>(written));
    if (put < 0) return Reported(LastErrno(), path);
    if (put == 0) return windows_error::kDiskFull;
    written += static_cast<std::uint64_t>(put);
  }
  return kDone;
}

// What the replace found, for the caller's check: read through the open
// target, so that what is checked is what is written.
WindowsError LookAtTarget(const Target& target, std::size_t look_bytes, const TargetCheck& check,
                          const std::string& path) {
  if (!check) return kDone;
  if (!target.readable) return kAccessDenied;
  TargetFound found;
  found.exists = true;
  found.size = static_cast<std::uint64_t>(target.info.st_size);
  std::string bytes;
  if (found.size <= look_bytes) {
    if (const Errno error = ReadAt(target.fd.Get(), 0, found.size, bytes)) {
      return Reported(error, path);
    }
    found.size = bytes.size();
    found.bytes = bytes;
  }
  check(found);
  return kDone;
}

// Where the open target has its own name: a folder and the name in it.
struct Place {
  UniqueFd folder;
  std::string base;
};

enum class Located {
  kFound,    // `place` is the entry of the open target
  kUnknown,  // the system does not say where its name is: it is written in place
  kSwapped,  // the path no longer leads to the file that was opened and read
};

// True when `base` in `folder` is the open target itself, not a link to it.
bool EntryIsTarget(int folder, const std::string& base, const Target& target) {
  struct stat entry {};
  return ::fstatat(folder, base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(entry.st_mode) && SameInode(entry, target.info);
}

// Where the kernel has the open `fd`: its path, as the kernel resolved it
// when opening (Linux); empty where the system does not tell, or the file
// has no name left.
std::string KernelPathOf(int fd) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  std::string path(PATH_MAX, '\0');
  const ssize_t length = RobustReadLinkAt(AT_FDCWD, self.c_str(), path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  if (!path.starts_with('/') || path.ends_with(" (deleted)")) return {};
  return path;
}

// Finds the entry to rename over: the path's own one, or, where the path
// is a link, the one that the kernel followed it to.
Located LocateTarget(const std::string& path, const Target& target, Place& place) {
  place.folder.Reset(RobustOpen(FolderOf(path).c_str(), kFolderFlags));
  place.base = BaseOf(path);
  if (!place.folder.Valid()) return Located::kUnknown;
  struct stat entry {};
  if (::fstatat(place.folder.Get(), place.base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    return Located::kSwapped;  // the name is gone
  }
  if (S_ISREG(entry.st_mode)) {
    return SameInode(entry, target.info) ? Located::kFound : Located::kSwapped;
  }
  if (!S_ISLNK(entry.st_mode)) return Located::kSwapped;
  struct stat followed {};
  if (::stat(path.c_str(), &followed) != 0 || !SameInode(followed, target.info)) {
    return Located::kSwapped;  // the link leads elsewhere now
  }
  const std::string real = KernelPathOf(target.fd.Get());
  if (real.empty()) return Located::kUnknown;
  place.folder.Reset(RobustOpen(FolderOf(real).c_str(), kFolderFlags));
  place.base = BaseOf(real);
  const bool found = place.folder.Valid() && EntryIsTarget(place.folder.Get(), place.base, target);
  return found ? Located::kFound : Located::kUnknown;
}

// True when a rename over `place` keeps every name of the open target: it
// has no other name, and it sits on the folder's device (not mounted on
// its own from elsewhere).
bool RenameKeepsNames(const Place& place, const Target& target) {
  struct stat info {};
  struct stat folder {};
  return ::fstat(target.fd.Get(), &info) == 0 && info.st_nlink == 1 &&
         ::fstat(place.folder.Get(), &folder) == 0 && folder.st_dev == info.st_dev;
}

bool UnnamedTempsUsable() {
  // An unnamed file is named through /proc; AT_EMPTY_PATH would need a
  // capability that most users lack.
  static const bool proc_there = ::access("/proc/self/fd", X_OK) == 0;
  return proc_there && !NamedTempsOnly();
}

// A temporary file in a folder; unnamed (name empty) where the file system
// offers it, so that a crash leaves nothing behind. Removed again when
// dropped, unless it has taken its final name.
class Temp {
 public:
  explicit Temp(int folder) : folder_(folder) {}
  ~Temp() {
    if (!name_.empty()) (void)::unlinkat(folder_, name_.c_str(), 0);
  }
  Temp(const Temp&) = delete;
  Temp& operator=(const Temp&) = delete;

  int Fd() const { return file_.Get(); }

  Errno Create(mode_t mode) {
#ifdef O_TMPFILE
    if (UnnamedTempsUsable()) {
      file_.Reset(RobustOpenAt(folder_, ".", O_TMPFILE | O_RDWR, mode));
      if (file_.Valid()) return {};
      // Older kernels (EISDIR) and some file systems offer none.
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return LastErrno();
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TempName();
      file_.Reset(RobustOpenAt(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL, mode));
      if (file_.Valid()) {
        name_ = std::move(name);
        return {};
      }
      if (errno != EEXIST) return LastErrno();
    }
    return {EEXIST};
  }

  // Gives an unnamed file a temporary name, so that it can be renamed over
  // the target.
  Errno GiveTempName() {
    if (!name_.empty()) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TempName();
      const Errno error = LinkUnnamed(name);
      if (!error) name_ = std::move(name);
      if (error.number != EEXIST) return error;
    }
    return {EEXIST};
  }

  // Renames the file over `base`, which it then is.
  Errno RenameOver(const std::string& base) {
    if (RobustRenameAt(folder_, name_.c_str(), folder_, base.c_str()) != 0) return LastErrno();
    name_.clear();
    return {};
  }

  // Gives the file the name `base` that nothing has yet (EEXIST when the
  // name is taken).
  Errno TakeNewName(const std::string& base) {
    if (name_.empty()) return LinkUnnamed(base);
#ifdef RENAME_NOREPLACE
    if (RobustRenameNoReplace(folder_, name_.c_str(), folder_, base.c_str()) == 0) {
      name_.clear();
      return {};
    }
    // A file system without the flag gets a link and an unlink, which no
    // more replace a name than the flag does.
    if (errno != EINVAL && errno != ENOSYS) return LastErrno();
#endif
    if (RobustLinkAt(folder_, name_.c_str(), folder_, base.c_str(), 0) != 0) return LastErrno();
    return {};  // the temporary name goes when this is dropped
  }

 private:
  Errno LinkUnnamed(const std::string& name) const {
    const std::string self = "/proc/self/fd/" + std::to_string(file_.Get());
    if (RobustLinkAt(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return LastErrno();
    }
    return {};
  }

  int folder_;
  UniqueFd file_;
  std::string name_;
};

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

// Writes the whole contents to a fresh temporary file and flushes it.
WindowsError FillTemp(const Temp& temp, std::string_view contents, const std::string& path) {
  std::uint64_t written = 0;
  if (const WindowsError error = WriteContents(temp.Fd(), contents, written, path)) return error;
  return RobustFsync(temp.Fd()) == 0 ? kDone : Reported(LastErrno(), path);
}

// Not decided here: the caller goes on another way (in place, or another
// look at the name).
using Decided = std::optional<WindowsError>;

// The replace by rename. Nothing decided when the rename cannot keep
// everything after all: the caller then writes in place.
Decided ReplaceByRename(const Place& place, const Target& target, std::string_view contents,
                        const std::string& path) {
  const int folder = place.folder.Get();
  RemoveStaleTemps(folder);
  Temp temp(folder);
  if (const Errno error = temp.Create(0600)) {
    // A folder that takes no new file still lets the file itself be written.
    if (error.number == EACCES || error.number == EPERM) return std::nullopt;
    return Reported(error, path);
  }
  std::uint64_t written = 0;
  if (const WindowsError error = WriteContents(temp.Fd(), contents, written, path)) return error;
  if (!KeepWhatTheTargetHas(temp.Fd(), target.fd.Get())) return std::nullopt;
  if (RobustFsync(temp.Fd()) != 0) return Reported(LastErrno(), path);
  ReachStep(ReplaceStep::kTempWritten);
  if (const Errno error = temp.GiveTempName()) return Reported(error, path);
  ReachStep(ReplaceStep::kTempNamed);
  // The rename replaces whatever has the name now: it must still be the
  // file that was read, and have no other name.
  if (!EntryIsTarget(folder, place.base, target)) return kAccessDenied;
  if (!RenameKeepsNames(place, target)) return std::nullopt;
  if (const Errno error = temp.RenameOver(place.base)) {
    // A file mounted on its own (EBUSY, EXDEV), or another user's file in a
    // sticky folder, keeps its name: it is written in place.
    const int number = error.number;
    if (number == EBUSY || number == EXDEV || number == EPERM || number == EACCES) {
      return std::nullopt;
    }
    return Reported(error, path);
  }
  SyncFolder(folder);
  return kDone;
}

// Puts back what a failed in-place write changed: the first `written` bytes
// (of which `old` holds the original ones, as far as the file had them) and
// the old length.
void PutBack(int fd, const std::string& old, std::uint64_t written, std::uint64_t old_size) {
  const std::size_t changed = static_cast<std::size_t>(std::min<std::uint64_t>(written, old.size()));
  for (std::size_t done = 0; done < changed;) {
    const ssize_t put = RobustPwrite(fd, old.data() + done, changed - done, static_cast<off_t>(done));
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  struct stat now {};
  if (::fstat(fd, &now) == 0 && static_cast<std::uint64_t>(now.st_size) > old_size) {
    (void)RobustFtruncate(fd, static_cast<off_t>(old_size));
  }
  (void)RobustFsync(fd);
}

// Writes the open target itself, all or nothing as far as this process
// goes: the old bytes read first, a larger length reserved (so that a full
// disk shows before a byte changes), the whole contents in one call from
// the first byte, the file cut to the new length and flushed. Whatever
// fails, what was changed is put back before the error is reported.
WindowsError WriteInPlace(const Target& target, std::string_view contents,
                          const std::string& path) {
  if (!target.readable) return kAccessDenied;
  const int fd = target.fd.Get();
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Reported(LastErrno(), path);
  const auto old_size = static_cast<std::uint64_t>(info.st_size);
  const std::uint64_t new_size = contents.size();
  std::string old;
  if (const Errno error = ReadAt(fd, 0, std::min(old_size, new_size), old)) {
    return Reported(error, path);
  }
#ifdef FALLOC_FL_KEEP_SIZE
  if (new_size > old_size && RobustReserve(fd, static_cast<off_t>(new_size)) != 0) {
    // A file system that cannot reserve is written all the same; a full
    // disk then shows in the write, and is put back.
    if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) return Reported(LastErrno(), path);
  }
#endif
  ReachStep(ReplaceStep::kSpaceReserved);
  std::uint64_t written = 0;
  if (const WindowsError error = WriteContents(fd, contents, written, path)) {
    PutBack(fd, old, written, old_size);
    return error;
  }
  ReachStep(ReplaceStep::kContentWritten);
  const bool shorter = new_size < old_size;
  if (shorter && RobustFtruncate(fd, static_cast<off_t>(new_size)) != 0) {
    const Errno error = LastErrno();
    PutBack(fd, old, written, old_size);
    return Reported(error, path);
  }
  if (RobustFsync(fd) != 0) {
    const Errno error = LastErrno();
    // Once cut shorter, the old tail is gone; the new bytes then stay.
    if (!shorter) PutBack(fd, old, written, old_size);
    return Reported(error, path);
  }
  return kDone;
}

// A new file, complete under its name `base` in `folder` or not there at
// all; `created` then describes it. Nothing decided when another program
// created the name meanwhile.
Decided CreateNew(int folder, const std::string& base, std::string_view contents,
                  const std::string& path, struct stat& created) {
  RemoveStaleTemps(folder);
  Temp temp(folder);
  // The mode of a plain create: 0666 less the umask (or the folder's
  // default ACL).
  if (const Errno error = temp.Create(0666)) return Reported(error, path);
  if (const WindowsError error = FillTemp(temp, contents, path)) return error;
  ReachStep(ReplaceStep::kTempWritten);
  if (const Errno error = temp.TakeNewName(base)) {
    if (error.number == EEXIST) return std::nullopt;
    return Reported(error, path);
  }
  if (::fstat(temp.Fd(), &created) != 0) return Reported(LastErrno(), path);
  SyncFolder(folder);
  return kDone;
}

// The text of the link `base` in `folder`; empty when it is no link (any
// more).
std::string LinkText(int folder, const std::string& base) {
  std::string text(PATH_MAX, '\0');
  const ssize_t length = RobustReadLinkAt(folder, base.c_str(), text.data(), text.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return {};
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// A link (or a chain of links) `base` in `folder`, the last part of `path`,
// that leads to a missing file: that file is created whole, through a
// temporary file in its own folder, where the kernel would create it
// through the link for this user. Nothing decided when the names change
// meanwhile.
Decided CreateThroughLink(const std::string& path, int folder, const std::string& base,
                          std::string_view contents) {
  // The kernel follows the whole chain first, with the checks it makes for
  // this user (search rights, protected links): only a missing end may be
  // followed by the lookups below.
  struct stat seen {};
  if (::stat(path.c_str(), &seen) == 0) return std::nullopt;  // created meanwhile
  if (errno != ENOENT) return Reported(LastErrno(), path);
  UniqueFd here(RobustOpenAt(folder, ".", kFolderFlags));
  std::string name = base;
  for (int hop = 0; hop < kMaxLinkHops && here.Valid(); ++hop) {
    const std::string text = LinkText(here.Get(), name);
    if (text.empty()) return std::nullopt;
    UniqueFd next(RobustOpenAt(here.Get(), FolderOf(text).c_str(), kFolderFlags));
    if (!next.Valid()) {
      const bool missing = errno == ENOENT || errno == ENOTDIR;
      return missing ? windows_error::kPathNotFound : Reported(LastErrno(), path);
    }
    name = BaseOf(text);
    if (name.empty() || name == "." || name == "..") return kAccessDenied;  // a folder
    struct stat entry {};
    if (::fstatat(next.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISLNK(entry.st_mode)) return std::nullopt;  // created meanwhile
      here = std::move(next);
      continue;
    }
    if (errno != ENOENT) return Reported(LastErrno(), path);
    struct stat created {};
    const Decided done = CreateNew(next.Get(), name, contents, path, created);
    if (!done || *done != kDone) return done;
    // The link may have been turned elsewhere meanwhile: then the file made
    // is no file of the path's, and goes again.
    struct stat followed {};
    if (::stat(path.c_str(), &followed) == 0 && SameInode(followed, created)) return kDone;
    struct stat now {};
    if (::fstatat(next.Get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameInode(now, created)) {
      (void)::unlinkat(next.Get(), name.c_str(), 0);
    }
    return kAccessDenied;
  }
  return windows_error::kCantResolveFilename;  // too many links
}

// The replace of a file that exists: read, checked, then replaced by
// rename where that keeps everything, else in place.
WindowsError ReplaceExisting(const std::string& path, const Target& target,
                             std::string_view contents, std::size_t look_bytes,
                             const TargetCheck& check) {
  // Looked at first, as a read would: the check's refusal says more.
  if (const WindowsError error = LookAtTarget(target, look_bytes, check, path)) return error;
  if (target.unwritable) return Reported(target.unwritable, path);
  if (IsReadOnly(target.info.st_mode)) return kAccessDenied;
  ReachStep(ReplaceStep::kTargetRead);
  Place place;
  switch (LocateTarget(path, target, place)) {
    case Located::kSwapped:
      return kAccessDenied;
    case Located::kFound:
      if (RenameKeepsNames(place, target)) {
        if (const Decided done = ReplaceByRename(place, target, contents, path)) return *done;
      }
      break;
    case Located::kUnknown:
      break;
  }
  return WriteInPlace(target, contents, path);
}

}  // namespace

void IgnoreFileSizeSignalNative() noexcept {
  // A write past the file-size limit then fails with EFBIG, which is
  // reported as a full disk, instead of ending the process in the middle.
  // A handler the program installed itself is left alone. Asked each time
  // (one call): a program may have put the default back meanwhile.
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    (void)::signal(SIGXFSZ, SIG_IGN);
  }
}

std::uint32_t ReplaceNative(const std::string& path, std::string_view contents,
                            std::size_t look_bytes, const TargetCheck& check) {
  IgnoreFileSizeSignalNative();
  StartWriteCalls();
  const std::string folder_path = FolderOf(path);
  const std::string base = BaseOf(path);
  for (int look = 0; look < kMaxLooks; ++look) {
    Target target;
    if (const WindowsError error = OpenExistingTarget(path, static_cast<bool>(check), target)) return error;
    if (target.fd.Valid()) return ReplaceExisting(path, target, contents, look_bytes, check);
    const UniqueFd folder(RobustOpen(folder_path.c_str(), kFolderFlags));
    if (!folder.Valid()) {
      const bool missing = errno == ENOENT || errno == ENOTDIR;
      return missing ? windows_error::kPathNotFound : Reported(LastErrno(), path);
    }
    if (base.empty()) return windows_error::kPathNotFound;
    if (check) check(TargetFound{});
    struct stat entry {};
    Decided done;
    if (::fstatat(folder.Get(), base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISLNK(entry.st_mode)) continue;  // created by another program meanwhile
      done = CreateThroughLink(path, folder.Get(), base, contents);
    } else {
      if (errno != ENOENT) return Reported(LastErrno(), path);
      struct stat created {};
      done = CreateNew(folder.Get(), base, contents, path, created);
    }
    if (done) return *done;
    // The name changed meanwhile: look again.
  }
  return kAccessDenied;
}

}  // namespace restart::detail
