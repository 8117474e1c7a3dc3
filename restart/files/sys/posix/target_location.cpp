#include "restart/files/sys/posix/target_location.h"

#include <fcntl.h>

#include <cerrno>
#include <climits>

#include "restart/files/sys/posix/file_status.h"
#include "restart/files/sys/posix/path_parts.h"
#include "restart/files/sys/posix/robust.h"
#include "restart/files/sys/windows_errors.h"

namespace restart::detail {
namespace {

constexpr WindowsError kAccessDenied = windows_error::kAccessDenied;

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

}  // namespace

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

bool PathLeadsTo(const std::string& path, const Target& target) {
  return PathLeadsToFile(path, target.info);
}

bool EntryIsTarget(int folder, const std::string& base, const Target& target) {
  return EntryIsFile(folder, base, target.info);
}

Located LocateTarget(const std::string& path, const Target& target, Place& place) {
  place.folder.Reset(RobustOpen(FolderOf(path).c_str(), kFolderFlags));
  place.base = BaseOf(path);
  if (!place.folder.Valid()) return Located::kUnknown;
  if (EntryIsTarget(place.folder.Get(), place.base, target)) return Located::kFound;
  // Gone, another file, or a link, which must lead to the file still.
  struct stat entry {};
  if (::fstatat(place.folder.Get(), place.base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISLNK(entry.st_mode) || !PathLeadsTo(path, target)) {
    return Located::kSwapped;
  }
  const std::string real = KernelPathOf(target.fd.Get());
  if (real.empty()) return Located::kUnknown;
  place.folder.Reset(RobustOpen(FolderOf(real).c_str(), kFolderFlags));
  place.base = BaseOf(real);
  const bool found = place.folder.Valid() && EntryIsTarget(place.folder.Get(), place.base, target);
  return found ? Located::kFound : Located::kUnknown;
}

bool RenameKeepsNames(const Place& place, const Target& target) {
  struct stat info {};
  struct stat folder {};
  return ::fstat(target.fd.Get(), &info) == 0 && info.st_nlink == 1 &&
         ::fstat(place.folder.Get(), &folder) == 0 && folder.st_dev == info.st_dev;
}

}  // namespace restart::detail
