// The file layer on POSIX systems: descriptors stand in for Windows handles,
// and errno becomes the Windows error of the same condition.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "restart/native_file.h"
#include "restart/posix/errno_table.h"
#include "restart/posix/robust.h"
#include "restart/posix/unique_fd.h"
#include "restart/windows_errors.h"

namespace restart::detail {
namespace {

constexpr std::uint32_t kAccessDenied = windows_error::kAccessDenied;

// Opens `name` for reading at position 0 and describes it. Non-blocking
// only while opening, so that a FIFO with no writer cannot hang the caller:
// it then reads as empty.
std::uint32_t OpenReadable(const std::string& name, UniqueFd& fd, struct stat& info) {
  fd.Reset(RobustOpen(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (!fd.Valid()) return WindowsErrorFromErrno(errno, name);
  if (::fstat(fd.Get(), &info) != 0) return WindowsErrorFromErrno(errno, name);
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return WindowsErrorFromErrno(errno, name);
  }
  return 0;
}

std::uint32_t OpenForRead(const std::string& name, NativeFile& file) {
  UniqueFd fd;
  struct stat info {};
  if (const std::uint32_t error = OpenReadable(name, fd, info)) return error;
  // Linux opens a folder for reading; Windows refuses it.
  if (S_ISDIR(info.st_mode)) return kAccessDenied;
  file = fd.Release();
  return 0;
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return FileKind::kStream;
  return FileKind::kOther;
}

std::uint32_t OpenForCreate(const std::string& name, NativeFile& file) {
  // An existing file is checked before it is emptied, so a refused one keeps
  // its bytes; a new one is created exclusively so that the check and the
  // create cannot disagree about which file it is.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = RobustOpen(name.c_str(), O_RDWR);
    if (fd >= 0) {
      struct stat info {};
      if (::fstat(fd, &info) != 0) {
        const int error = errno;
        CloseOnce(fd);
        return WindowsErrorFromErrno(error, name);
      }
      if (S_ISREG(info.st_mode)) {
        if (IsReadOnly(info.st_mode)) {
          CloseOnce(fd);
          return kAccessDenied;
        }
        if (RobustFtruncate(fd, 0) != 0) {
          const int error = errno;
          CloseOnce(fd);
          return WindowsErrorFromErrno(error, name);
        }
      }
      file = fd;
      return 0;
    }
    if (errno != ENOENT) return WindowsErrorFromErrno(errno, name);
    fd = RobustOpen(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      file = fd;
      return 0;
    }
    if (errno != EEXIST) return WindowsErrorFromErrno(errno, name);
    // Another program created it in between: treat it as existing.
  }
  return kAccessDenied;
}

}  // namespace

std::uint32_t OpenNative(const std::string& name, OpenMode mode, NativeFile& file) {
  return mode == OpenMode::kRead ? OpenForRead(name, file) : OpenForCreate(name, file);
}

std::uint32_t OpenNativeForWholeRead(const std::string& name, NativeFile& file,
                                     FileKind& kind, std::uint64_t& size) {
#ifdef O_PATH
  // A device is refused before it is opened: opening one can act.
  {
    const UniqueFd probe(RobustOpen(name.c_str(), O_PATH));
    struct stat seen {};
    if (!probe.Valid() || ::fstat(probe.Get(), &seen) != 0) {
      return WindowsErrorFromErrno(errno, name);
    }
    if (KindOf(seen.st_mode) == FileKind::kOther) return kAccessDenied;
  }
#endif
  UniqueFd fd;
  struct stat info {};
  if (const std::uint32_t error = OpenReadable(name, fd, info)) return error;
  kind = KindOf(info.st_mode);
  if (kind == FileKind::kOther) return kAccessDenied;
  size = kind == FileKind::kRegular ? static_cast<std::uint64_t>(info.st_size) : 0;
  file = fd.Release();
  return 0;
}

std::uint32_t StandardInputNative(NativeFile& file, FileKind& kind, std::uint64_t& size) {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) return WindowsErrorFromErrno(errno, {});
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

std::uint32_t PositionAndLength(NativeFile file, std::uint64_t& position,
                                std::uint64_t& length) {
  const int fd = static_cast<int>(file);
  struct stat info {};
  const off_t here = ::lseek(fd, 0, SEEK_CUR);
  if (here < 0) return WindowsErrorFromErrno(errno, {});
  if (::fstat(fd, &info) != 0) return WindowsErrorFromErrno(errno, {});
  position = static_cast<std::uint64_t>(here);
  length = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
  return 0;
}

std::uint32_t ReadNative(NativeFile file, void* buffer, std::uint32_t size,
                         std::uint32_t& done) {
  const ssize_t got = RobustRead(static_cast<int>(file), buffer, size);
  if (got < 0) return WindowsErrorFromErrno(errno, {});
  done = static_cast<std::uint32_t>(got);
  return 0;
}

std::uint32_t WriteNative(NativeFile file, const void* buffer, std::uint32_t size,
                          std::uint32_t& done) {
  const ssize_t put = RobustWrite(static_cast<int>(file), buffer, size);
  if (put < 0) return WindowsErrorFromErrno(errno, {});
  done = static_cast<std::uint32_t>(put);
  return 0;
}

std::uint32_t CloseNative(NativeFile file) {
  if (CloseOnce(static_cast<int>(file)) != 0) return WindowsErrorFromErrno(errno, {});
  return 0;
}

bool ExistsAsFile(std::string_view name) {
  const std::string path(name);
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace restart::detail
