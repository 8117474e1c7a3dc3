// Internal: the POSIX calls that a signal can interrupt, each retried on
// EINTR in this one place. Every call of these in restart/ goes through its
// wrapper here. close() is not among them: on Linux the descriptor is gone
// even when it reports EINTR, so retrying could close another file.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace restart::detail {

// The call's result, repeated while it fails with EINTR.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

// open(2) with O_CLOEXEC added, so no descriptor leaks into a child.
inline int RobustOpen(const char* path, int flags, mode_t mode = 0) {
  return RetryOnInterrupt([&] { return ::open(path, flags | O_CLOEXEC, mode); });
}

inline int RobustOpenAt(int folder, const char* path, int flags, mode_t mode = 0) {
  return RetryOnInterrupt([&] { return ::openat(folder, path, flags | O_CLOEXEC, mode); });
}

inline ssize_t RobustRead(int fd, void* buffer, std::size_t size) {
  return RetryOnInterrupt([&] { return ::read(fd, buffer, size); });
}

inline ssize_t RobustWrite(int fd, const void* buffer, std::size_t size) {
  return RetryOnInterrupt([&] { return ::write(fd, buffer, size); });
}

inline ssize_t RobustPwrite(int fd, const void* buffer, std::size_t size, off_t offset) {
  return RetryOnInterrupt([&] { return ::pwrite(fd, buffer, size, offset); });
}

inline int RobustFtruncate(int fd, off_t length) {
  return RetryOnInterrupt([&] { return ::ftruncate(fd, length); });
}

inline int RobustFsync(int fd) {
  return RetryOnInterrupt([&] { return ::fsync(fd); });
}

inline int RobustFchown(int fd, uid_t owner, gid_t group) {
  return RetryOnInterrupt([&] { return ::fchown(fd, owner, group); });
}

inline int RobustFchmod(int fd, mode_t mode) {
  return RetryOnInterrupt([&] { return ::fchmod(fd, mode); });
}

// close(2) once, never retried (see above); 0 or -1 with errno, where an
// EINTR counts as closed.
inline int CloseOnce(int fd) {
  const int result = ::close(fd);
  return (result != 0 && errno == EINTR) ? 0 : result;
}

}  // namespace restart::detail
