/*
 * Carries out each SystemFile step on the descriptor with calls retried on EINTR; a failure
 * becomes the Windows error of its errno, reported with path_, and success gives kDone. Reads and
 * writes name their offset, so they neither use nor move the descriptor's position.
 */
#include "restart/files/sys/posix/posix_system_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "restart/files/sys/posix/errno_path.h"
#include "restart/files/sys/posix/robust.h"

namespace restart::detail {

WindowsError PosixSystemFile::Length(std::uint64_t& length) {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return Reported(LastErrno(), path_);
  length = static_cast<std::uint64_t>(info.st_size);
  return kDone;
}

WindowsError PosixSystemFile::ReadAt(std::uint64_t offset, char* buffer, std::uint32_t size,
                                     std::uint32_t& done) {
  const ssize_t got = RobustPread(fd_, buffer, size, static_cast<off_t>(offset));
  if (got < 0) return Reported(LastErrno(), path_);
  // This may be fewer bytes than size, and 0 at or past the end.
  done = static_cast<std::uint32_t>(got);
  return kDone;
}

WindowsError PosixSystemFile::WriteAt(std::uint64_t offset, const char* data, std::uint32_t size,
                                      std::uint32_t& done) {
  const ssize_t put = RobustPwrite(fd_, data, size, static_cast<off_t>(offset));
  if (put < 0) return Reported(LastErrno(), path_);
  done = static_cast<std::uint32_t>(put);
  return kDone;
}

WindowsError PosixSystemFile::Reserve([[maybe_unused]] std::uint64_t length) {
#ifdef FALLOC_FL_KEEP_SIZE
  // A file system or kernel that cannot reserve (EOPNOTSUPP, ENOSYS, EINVAL) gives kDone, as a
  // build without fallocate does, so the write still goes ahead.
  if (RobustReserve(fd_, static_cast<off_t>(length)) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS && errno != EINVAL) {
    return Reported(LastErrno(), path_);
  }
#endif
  return kDone;
}

WindowsError PosixSystemFile::CutTo(std::uint64_t length) {
  if (RobustFtruncate(fd_, static_cast<off_t>(length)) != 0) return Reported(LastErrno(), path_);
  return kDone;
}

WindowsError PosixSystemFile::Flush() {
  if (RobustFsync(fd_) != 0) return Reported(LastErrno(), path_);
  return kDone;
}

}  // namespace restart::detail
