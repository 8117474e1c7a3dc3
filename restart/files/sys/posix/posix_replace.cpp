// The writer on POSIX systems. A temporary file in the folder that holds the
// target's own name, flushed and renamed over it, wherever the rename keeps
// everything the target had; otherwise the target itself, written in place
// in one call, with its old bytes kept to be put back (shared_replace.h).
// Links are followed only by the kernel, with its protections
// (fs.protected_symlinks): a link is never followed by a lookup of ours that
// the kernel has not made first.
//
// The steps, a file each: opening and locating the target
// (target_location.h), the temporary files (temp_files.h), what the
// temporary file is given beside its bytes (metadata_copy.h), and the
// creation of a new file (create_whole.h).
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "restart/files/sys/native_file.h"
#include "restart/files/sys/posix/create_whole.h"
#include "restart/files/sys/posix/errno_path.h"
#include "restart/files/sys/posix/file_status.h"
#include "restart/files/sys/posix/metadata_copy.h"
#include "restart/files/sys/posix/path_parts.h"
#include "restart/files/sys/posix/posix_system_file.h"
#include "restart/files/sys/posix/robust.h"
#include "restart/files/sys/posix/target_location.h"
#include "restart/files/sys/posix/temp_files.h"
#include "restart/files/sys/posix/unique_fd.h"
#include "restart/files/sys/replace_hooks.h"
#include "restart/files/sys/shared_replace.h"
#include "restart/files/sys/windows_errors.h"

namespace restart::detail {
namespace {

constexpr WindowsError kAccessDenied = windows_error::kAccessDenied;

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
  PosixSystemFile file(temp.Fd(), path);
  std::uint64_t written = 0;
  if (const WindowsError error = WriteContents(file, contents, written)) return error;
  if (!KeepWhatTheTargetHas(temp.Fd(), target.fd.Get())) return std::nullopt;
  if (const WindowsError error = file.Flush()) return error;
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

// The replace of a file that exists: read, checked, then replaced by
// rename where that keeps everything, else in place.
WindowsError ReplaceExisting(const std::string& path, const Target& target,
                             std::string_view contents, std::size_t look_bytes,
                             const TargetCheck& check) {
  PosixSystemFile file(target.fd.Get(), path);
  // Looked at first, as a read would: the check's refusal says more.
  if (check && !target.readable) return kAccessDenied;
  if (const WindowsError error = LookAtTarget(file, look_bytes, check)) return error;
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
  // Its old bytes must be read back to be put back after a failure.
  if (!target.readable) return kAccessDenied;
  return WriteInPlace(file, contents);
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
  return LookUntilDecided([&]() -> Decided {
    Target target;
    if (const WindowsError error = OpenExistingTarget(path, static_cast<bool>(check), target)) {
      return error;
    }
    if (target.fd.Valid()) return ReplaceExisting(path, target, contents, look_bytes, check);
    const UniqueFd folder(RobustOpen(folder_path.c_str(), kFolderFlags));
    if (!folder.Valid()) {
      const bool missing = errno == ENOENT || errno == ENOTDIR;
      return missing ? windows_error::kPathNotFound : Reported(LastErrno(), path);
    }
    if (base.empty()) return windows_error::kPathNotFound;
    if (check) check(TargetFound{});
    struct stat entry {};
    if (::fstatat(folder.Get(), base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISLNK(entry.st_mode)) return std::nullopt;  // created by another program meanwhile
      return CreateThroughLink(path, folder.Get(), base, contents);
    }
    if (errno != ENOENT) return Reported(LastErrno(), path);
    struct stat created {};
    // Nothing decided: the name changed meanwhile, look again.
    return CreateNew(folder.Get(), base, contents, path, created);
  });
}

}  // namespace restart::detail
