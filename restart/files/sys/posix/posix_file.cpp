// The file layer on POSIX systems: descriptors stand in for Windows handles,
// and errno becomes the Windows error of the same condition.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "restart/files/sys/native_file.h"
#include "restart/files/sys/posix/errno_path.h"
#include "restart/files/sys/posix/file_status.h"
#include "restart/files/sys/posix/robust.h"
#include "restart/files/sys/posix/unique_fd.h"
#include "restart/files/sys/windows_errors.h"

namespace restart::detail {
namespace {

constexpr std::uint32_t kAccessDenied = windows_error::kAccessDenied;

// Opens `name` for reading at position 0 and describes it. Non-blocking
// only while opening, so that a FIFO with no writer cannot hang the caller
// (it then reads as empty), unless `wait_for_writer`.
std::uint32_t OpenReadable(const std::string& name, UniqueFd& fd, struct stat& info,
                           bool wait_for_writer = false) {
  fd.Reset(RobustOpen(name.c_str(), O_RDONLY | O_NOCTTY | (wait_for_writer ? 0 : O_NONBLOCK)));
  if (!fd.Valid()) return ErrnoOnPathAsWindowsError(errno, name);
  if (::fstat(fd.Get(), &info) != 0) return ErrnoOnPathAsWindowsError(errno, name);
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return ErrnoOnPathAsWindowsError(errno, name);
  }
  return 0;
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return FileKind::kStream;
  return FileKind::kOther;
}

// The kind and, for a regular file, the length that `info` describes.
void Describe(const struct stat& info, FileKind& kind, std::uint64_t& size) {
  kind = KindOf(info.st_mode);
  size = kind == FileKind::kRegular ? static_cast<std::uint64_t>(info.st_size) : 0;
}

}  // namespace

std::uint32_t OpenNativeForReading(const std::string& name, NativeFile& file) {
  UniqueFd fd;
  struct stat info {};
  if (const std::uint32_t error = OpenReadable(name, fd, info)) return error;
  // Linux opens a folder for reading; Windows refuses it.
  if (S_ISDIR(info.st_mode)) return kAccessDenied;
  file = fd.Release();
  return 0;
}

std::uint32_t OpenNativeForWholeRead(const std::string& name, bool streams, NativeFile& file,
                                     FileKind& kind, std::uint64_t& size) {
  // Refused before it is opened: opening a device can act, and opening a
  // FIFO wakes a writer that waits for a reader.
  struct stat seen {};
  if (::stat(name.c_str(), &seen) != 0) return ErrnoOnPathAsWindowsError(errno, name);
  if (RefusedForWholeRead(KindOf(seen.st_mode), streams)) return kAccessDenied;
  // A FIFO that is to be read waits for its writer, as any reader of one
  // does: opened at once, it would read as empty before the writer came,
  // and leave the writer waiting for a reader forever.
  UniqueFd fd;
  struct stat info {};
  if (const std::uint32_t error = OpenReadable(name, fd, info, S_ISFIFO(seen.st_mode))) {
    return error;
  }
  Describe(info, kind, size);
  if (RefusedForWholeRead(kind, streams)) return kAccessDenied;
  file = fd.Release();
  return 0;
}

std::uint32_t StandardInputNative(NativeFile& file, FileKind& kind, std::uint64_t& size) {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) return ErrnoOnPathAsWindowsError(errno, {});
  if (S_ISDIR(info.st_mode)) return kAccessDenied;
  // A terminal or device is read as a stream: standard input is meant to be read.
  kind = S_ISREG(info.st_mode) ? FileKind::kRegular : FileKind::kStream;
  size = 0;
  if (kind == FileKind::kRegular) {
    // What is left after the position that standard input was handed at.
    const off_t here = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    const auto length = static_cast<std::uint64_t>(info.st_size);
    const auto start = here > 0 ? static_cast<std::uint64_t>(here) : 0;
    size = length > start ? length - start : 0;
  }
  file = STDIN_FILENO;
  return 0;
}

std::uint32_t DescribeNative(NativeFile file, FileKind& kind, std::uint64_t& size) {
  struct stat info {};
  if (::fstat(static_cast<int>(file), &info) != 0) return ErrnoOnPathAsWindowsError(errno, {});
  Describe(info, kind, size);
  return 0;
}

std::uint32_t PositionAndLength(NativeFile file, std::uint64_t& position,
                                std::uint64_t& length) {
  const off_t here = ::lseek(static_cast<int>(file), 0, SEEK_CUR);
  if (here < 0) return ErrnoOnPathAsWindowsError(errno, {});
  position = static_cast<std::uint64_t>(here);
  FileKind kind = FileKind::kOther;
  return DescribeNative(file, kind, length);
}

std::uint32_t ReadNative(NativeFile file, void* buffer, std::uint32_t size,
                         std::uint32_t& done) {
  const ssize_t got = RobustRead(static_cast<int>(file), buffer, size);
  if (got < 0) return ErrnoOnPathAsWindowsError(errno, {});
  done = static_cast<std::uint32_t>(got);
  return 0;
}

std::uint32_t WriteNative(NativeFile file, const void* buffer, std::uint32_t size,
                          std::uint32_t& done) {
  const ssize_t put = RobustWrite(static_cast<int>(file), buffer, size);
  if (put < 0) return ErrnoOnPathAsWindowsError(errno, {});
  done = static_cast<std::uint32_t>(put);
  return 0;
}

std::uint32_t CloseNative(NativeFile file) {
  if (CloseOnce(static_cast<int>(file)) != 0) return ErrnoOnPathAsWindowsError(errno, {});
  return 0;
}

bool ExistsAsFile(std::string_view name) {
  const std::string path(name);
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool SameFileNative(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         SameInode(first, second);
}

}  // namespace restart::detail
