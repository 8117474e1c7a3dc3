#include "cli/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "cli/tool_error.h"
#include "restart/io_error.h"
#include "restart/posix/errno_table.h"

namespace restart::cli {
namespace {

[[noreturn]] void RaiseErrno(const std::string& shown, const std::string& path, int error) {
  throw ToolError(shown + ": " + SystemErrorReason(error, path));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Writes `text` to the new file `temporary` with `mode`; 0 or an errno.
int WriteTemporary(const std::string& temporary, mode_t mode, std::string_view text) {
  Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (fd.Get() < 0) return errno;
  if (::fchmod(fd.Get(), mode) != 0) return errno;  // the umask must not narrow a kept mode
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t put = ::write(fd.Get(), text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    written += static_cast<std::size_t>(put);
  }
  if (::fsync(fd.Get()) != 0) return errno;
  if (::close(fd.Release()) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace

// The core's one table, so a CSV fails in the same words as a restart file.
std::string SystemErrorReason(int error, const std::string& path) {
  return IoErrorMessage(IoCodeFromWindowsError(detail::WindowsErrorFromErrno(error, path)));
}

std::string ReadTextFile(const std::string& path) {
  const bool standard_input = path == "-";
  const std::string shown = standard_input ? "standard input" : path;
  Descriptor fd(standard_input ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) RaiseErrno(shown, path, errno);
  struct stat info {};
  if (::fstat(fd.Get(), &info) == 0 && S_ISDIR(info.st_mode)) RaiseErrno(shown, path, EISDIR);
  std::string text;
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RaiseErrno(shown, path, errno);
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

void ReplaceTextFile(const std::string& path, std::string_view text) {
  namespace fs = std::filesystem;
  // Through a link, the file it points to is replaced and the link stays,
  // also where that file is not there yet. A loop of links is left for
  // stat() to report.
  std::error_code error;
  fs::path resolved = path;
  for (int hops = 0; hops < 40 && fs::is_symlink(resolved, error); ++hops) {
    const fs::path link = fs::read_symlink(resolved, error);
    if (error) break;
    resolved = link.is_absolute() ? link : resolved.parent_path() / link;
  }
  const std::string real = resolved.string();

  mode_t mode = 0666;  // a new file: as a plain create, less the umask
  struct stat info {};
  if (::stat(real.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) RaiseErrno(path, real, EISDIR);
    // Read-only: no write bit for anyone, which holds even for root, as for
    // restart files.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) RaiseErrno(path, real, EACCES);
    if (::access(real.c_str(), W_OK) != 0) RaiseErrno(path, real, errno);
    mode = info.st_mode & 07777;
  } else if (const int missing = errno;
             missing != ENOENT || detail::WindowsErrorFromErrno(missing, real) != 2) {
    RaiseErrno(path, real, missing);  // a missing folder on the way, ...
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }

  const std::string temporary = detail::FolderOf(real) + "/." +
                                fs::path(real).filename().string() + "." +
                                std::to_string(::getpid()) + ".tmp";
  int failure = WriteTemporary(temporary, mode, text);
  if (failure == 0 && ::rename(temporary.c_str(), real.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    RaiseErrno(path, real, failure);
  }
}

}  // namespace restart::cli
