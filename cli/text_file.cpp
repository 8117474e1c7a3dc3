#include "cli/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/tool_error.h"
#include "restart/failures.h"
#include "restart/io_error.h"
#include "restart/posix/errno_table.h"
#include "restart/safe_write.h"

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

 private:
  int fd_;
};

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
  // The restart files' writer, so a CSV is replaced just as safely and fails
  // in the same words.
  try {
    ReplaceFileContents(path, text);
  } catch (const restart::Exception& failure) {
    throw ToolError(path + ": " + failure.Message());
  }
}

}  // namespace restart::cli
