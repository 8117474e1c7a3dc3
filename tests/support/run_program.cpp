#include "tests/support/run_program.h"

#include <filesystem>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;
#endif

namespace restart::testing {

std::string QuotedArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    return argument;
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are plain text unless a quote follows them.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');  // before the closing quote
  return quoted += '"';
}

namespace {

// What neither system can run, or empty.
std::string RefusedStreams(const ProgramStreams& streams) {
  if (streams.piped_input && streams.piped_input->size() > kPipedInputBytes) {
    return "more piped input than a pipe takes";
  }
  return {};
}

}  // namespace

#ifdef _WIN32
namespace {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int bytes = static_cast<int>(utf8.size());
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, wide.data(), units);
  return wide;
}

std::string Failure(const std::string& what) {
  return what + " (Windows error " + std::to_string(::GetLastError()) + ")";
}

// Handles the program inherits, closed when the run is over.
class InheritedHandles {
 public:
  InheritedHandles() = default;
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;
  ~InheritedHandles() {
    for (HANDLE handle : {input, output, error}) {
      if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
  }

  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE error = INVALID_HANDLE_VALUE;
};

SECURITY_ATTRIBUTES Inheritable() {
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof security;
  security.bInheritHandle = TRUE;
  return security;
}

HANDLE OpenInherited(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES security = Inheritable();
  return ::CreateFileW(Wide(path.empty() ? "NUL" : path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &security,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The read end of a pipe that holds `bytes` and has no writer left.
HANDLE PipeHolding(const std::string& bytes) {
  SECURITY_ATTRIBUTES security = Inheritable();
  HANDLE read = INVALID_HANDLE_VALUE;
  HANDLE write = INVALID_HANDLE_VALUE;
  if (!::CreatePipe(&read, &write, &security, static_cast<DWORD>(kPipedInputBytes))) {
    return INVALID_HANDLE_VALUE;
  }
  DWORD written = 0;
  // The writing end stays here: with it the program would wait for more.
  const bool full = ::SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0) &&
                    ::WriteFile(write, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                nullptr) &&
                    written == bytes.size();
  ::CloseHandle(write);
  if (!full) {
    ::CloseHandle(read);
    return INVALID_HANDLE_VALUE;
  }
  return read;
}

}  // namespace

std::string BesideThisProgram(const std::string& relative) {
  std::wstring own(MAX_PATH, L'\0');
  for (;;) {
    const DWORD units = ::GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
    if (units == 0) return {};
    if (units < own.size()) {
      own.resize(units);
      break;
    }
    own.resize(own.size() * 2);  // cut short: a longer name
  }
  const std::u8string path =
      (std::filesystem::path(own).parent_path() /
       std::filesystem::path(std::u8string(relative.begin(), relative.end())))
          .lexically_normal()
          .u8string();
  return std::string(path.begin(), path.end());
}

ProgramExit RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& folder, const ProgramStreams& streams) {
  ProgramExit exit;
  exit.failure = RefusedStreams(streams);
  if (!exit.failure.empty()) return exit;
  InheritedHandles handles;
  handles.input = streams.piped_input ? PipeHolding(*streams.piped_input)
                                      : OpenInherited(streams.input, GENERIC_READ, OPEN_EXISTING);
  if (handles.input == INVALID_HANDLE_VALUE) {
    exit.failure = Failure("cannot open standard input");
    return exit;
  }
  handles.output = OpenInherited(streams.output, GENERIC_WRITE, CREATE_ALWAYS);
  handles.error = OpenInherited(streams.error, GENERIC_WRITE, CREATE_ALWAYS);
  if (handles.output == INVALID_HANDLE_VALUE || handles.error == INVALID_HANDLE_VALUE) {
    exit.failure = Failure("cannot open standard output or error");
    return exit;
  }

  // The program's name is split by other rules: up to the closing quote,
  // with no escapes (a Windows path holds no quote).
  std::wstring line = L"\"" + Wide(program) + L"\"";
  for (const std::string& argument : arguments) line += L" " + Wide(QuotedArgument(argument));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles.input;
  startup.hStdOutput = handles.output;
  startup.hStdError = handles.error;
  PROCESS_INFORMATION process{};
  const std::wstring application = Wide(program);
  const std::wstring working_folder = Wide(folder);
  // Wine now and then refuses a start under load with ERROR_INTERNAL_ERROR
  // and makes it a moment later: a test is about the program, not that.
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    std::wstring attempt_line = line;  // CreateProcessW may write into it
    started = ::CreateProcessW(application.c_str(), attempt_line.data(), nullptr, nullptr, TRUE, 0,
                               nullptr, working_folder.c_str(), &startup, &process) != FALSE;
    if (!started && ::GetLastError() != ERROR_INTERNAL_ERROR) break;
    if (!started) ::Sleep(200);
  }
  if (!started) {
    exit.failure = Failure("cannot start " + program);
    return exit;
  }
  ::CloseHandle(process.hThread);
  DWORD code = 0;
  if (::WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(process.hProcess, &code)) {
    exit.failure = Failure("lost " + program);
  } else {
    exit.status = static_cast<int>(code);
  }
  ::CloseHandle(process.hProcess);
  return exit;
}

#else

namespace {

std::string Failure(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// The file actions of one run, destroyed with it.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The read end of a pipe that holds `bytes` and has no writer left, or -1
// with errno.
int PipeHolding(const std::string& bytes) {
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) return -1;
  const ssize_t written = write(channel[1], bytes.data(), bytes.size());
  const int error = errno;
  close(channel[1]);
  if (written != static_cast<ssize_t>(bytes.size())) {
    close(channel[0]);
    errno = written < 0 ? error : EAGAIN;
    return -1;
  }
  return channel[0];
}

}  // namespace

ProgramExit RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& folder, const ProgramStreams& streams) {
  ProgramExit exit;
  exit.failure = RefusedStreams(streams);
  if (!exit.failure.empty()) return exit;
  // Opened here rather than in the program, so that a relative path is the
  // test's, as on Windows.
  const auto null_or = [](const std::string& path) { return path.empty() ? "/dev/null" : path; };
  const int input = streams.piped_input ? PipeHolding(*streams.piped_input)
                                        : open(null_or(streams.input).c_str(), O_RDONLY | O_CLOEXEC);
  if (input < 0) {
    exit.failure = Failure("cannot open standard input", errno);
    return exit;
  }
  const int output = open(null_or(streams.output).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  const int error = open(null_or(streams.error).c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  const int open_error = errno;
  const auto close_all = [&] {
    for (int fd : {input, output, error}) {
      if (fd >= 0) close(fd);
    }
  };
  if (output < 0 || error < 0) {
    close_all();
    exit.failure = Failure("cannot open standard output or error", open_error);
    return exit;
  }

  FileActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), input, 0);
  posix_spawn_file_actions_adddup2(actions.get(), output, 1);
  posix_spawn_file_actions_adddup2(actions.get(), error, 2);
  posix_spawn_file_actions_addchdir_np(actions.get(), folder.c_str());
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
  close_all();
  if (spawned != 0) {
    exit.failure = Failure("cannot start " + program, spawned);
    return exit;
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) {
      exit.failure = Failure("lost " + program, errno);
      return exit;
    }
  }
  if (WIFEXITED(wait_status)) exit.status = WEXITSTATUS(wait_status);
  return exit;
}

#endif

}  // namespace restart::testing
