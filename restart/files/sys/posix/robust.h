// Internal: the POSIX calls that a signal can interrupt, each retried on
// EINTR in this one place. Every call of these in restart/ goes through its
// wrapper here. close() is not among them: on Linux the descriptor is gone
// even when it reports EINTR, so retrying could close another file.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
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

// open(2) with O_CLOEXEC added: a program that a process built on the core
// starts (a tool's pager, a test's helper) would otherwise hold the file
// open after the command is done, keeping a replaced file's old contents
// alive or a FIFO's reader end open.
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

inline ssize_t RobustPread(int fd, void* buffer, std::size_t size, off_t offset) {
  return RetryOnInterrupt([&] { return ::pread(fd, buffer, size, offset); });
}

inline ssize_t RobustPwrite(int fd, const void* buffer, std::size_t size, off_t offset) {
  return RetryOnInterrupt([&] { return ::pwrite(fd, buffer, size, offset); });
}

#ifdef FALLOC_FL_KEEP_SIZE
// fallocate(2) that reserves blocks up to `length` and leaves the file's
// length as it is (Linux).
inline int RobustReserve(int fd, off_t length) {
  return RetryOnInterrupt([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length); });
}
#endif

inline ssize_t RobustReadLinkAt(int folder, const char* path, char* buffer, std::size_t size) {
  return RetryOnInterrupt([&] { return ::readlinkat(folder, path, buffer, size); });
}

inline int RobustFtruncate(int fd, off_t length) {
  return RetryOnInterrupt([&] { return ::ftruncate(fd, length); });
}

inline int RobustFlock(int fd, int operation) {
  return RetryOnInterrupt([&] { return ::flock(fd, operation); });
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

inline int RobustLinkAt(int from_folder, const char* from, int to_folder, const char* to,
                        int flags) {
  return RetryOnInterrupt([&] { return ::linkat(from_folder, from, to_folder, to, flags); });
}

inline int RobustRenameAt(int from_folder, const char* from, int to_folder, const char* to) {
  return RetryOnInterrupt([&] { return ::renameat(from_folder, from, to_folder, to); });
}

#ifdef RENAME_NOREPLACE
// renameat2(2) with `flags`: RENAME_NOREPLACE fails with EEXIST rather than
// replace, RENAME_EXCHANGE swaps the two names' files in one step.
inline int RobustRenameAt2(int from_folder, const char* from, int to_folder, const char* to,
                           unsigned flags) {
  return RetryOnInterrupt([&] { return ::renameat2(from_folder, from, to_folder, to, flags); });
}
#endif

// The extended attribute calls: a network or FUSE file system may be
// interrupted in them.
inline ssize_t RobustFlistxattr(int fd, char* names, std::size_t size) {
  return RetryOnInterrupt([&] { return ::flistxattr(fd, names, size); });
}

inline ssize_t RobustFgetxattr(int fd, const char* name, void* value, std::size_t size) {
  return RetryOnInterrupt([&] { return ::fgetxattr(fd, name, value, size); });
}

inline int RobustFsetxattr(int fd, const char* name, const void* value, std::size_t size) {
  return RetryOnInterrupt([&] { return ::fsetxattr(fd, name, value, size, 0); });
}

inline int RobustFremovexattr(int fd, const char* name) {
  return RetryOnInterrupt([&] { return ::fremovexattr(fd, name); });
}

// close(2) once, never retried (see above); 0 or -1 with errno, where an
// EINTR counts as closed.
inline int CloseOnce(int fd) {
  const int result = ::close(fd);
  return (result != 0 && errno == EINTR) ? 0 : result;
}

}  // namespace restart::detail
