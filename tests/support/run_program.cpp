/*
 * Runs a test's program with chosen standard streams, working folder and environment, and reports
 * how it ended, on Windows through CreateProcessW and elsewhere through posix_spawn. The
 * StartedProgram constructor first checks the streams, then the platform's Start opens the stream
 * files (or a pipe already filled with the input) and launches the program. Reap waits up to a
 * limit, or not at all, and records exit_ once; after that it returns at once. Stop ends a program
 * still running, Wait bounds the whole run by kProgramWaitSeconds, and the destructor stops
 * whatever is still alive. A failure to start is not thrown but stored as an exit with status -1
 * and a text. RunProgram is a start followed by Wait, and RunCapturing sends output and error into
 * temporary files that it reads back and then deletes.
 */
#include "tests/support/run_program.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#include <cwctype>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The current process's environment, copied when a run inherits it.
extern char** environ;
#endif

namespace restart::testing {

// Quotes one argument so that Windows command-line splitting gives it back unchanged. For example,
// a"b becomes "a\"b" and `my dir\` becomes "my dir\\", because backslashes are doubled only before
// a quote. An empty argument becomes "" so that it still counts as an argument.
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
  // The whole input is written into the pipe before the program starts and before anyone reads it,
  // so it has to fit in the pipe at once.
  if (streams.piped_input && streams.piped_input->size() > kPipedInputBytes) {
    return "more piped input than a pipe takes";
  }
  return {};
}

// The program and its arguments as the failure texts name them.
std::string NameOf(const std::string& program, const std::vector<std::string>& arguments) {
  // The words are joined by single spaces without quoting; the result only names the run in
  // messages.
  std::string name = program;
  for (const std::string& argument : arguments) name += " " + argument;
  return name;
}

std::string StartFailureText(const std::string& name, const std::string& reason) {
  return "cannot start " + name + ": " + reason;
}

// The limit named here is the same one that Wait passes to Reap.
std::string TimeoutFailure(const std::string& name) {
  return name + " did not end within " + std::to_string(kProgramWaitSeconds) +
         " s, so it was killed";
}

}  // namespace

// Wait always sets exit_, so the destructor of started has nothing left to stop.
ProgramExit RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& folder, const ProgramStreams& streams,
                       const ProgramEnvironment& environment) {
  StartedProgram started(program, arguments, folder, streams, environment);
  return started.Wait();
}

CapturedRun RunCapturing(const std::string& program, const std::vector<std::string>& arguments,
                         const ProgramEnvironment& environment, const std::string& folder) {
  namespace fs = std::filesystem;
  // The process id keeps names apart between processes, and the atomic counter keeps them apart
  // between threads, giving for example restart-run-4242-0.out and restart-run-4242-1.out.
  static std::atomic<unsigned> runs{0};
#ifdef _WIN32
  const auto process = static_cast<unsigned long>(::GetCurrentProcessId());
#else
  const auto process = static_cast<unsigned long>(::getpid());
#endif
  const fs::path stem = fs::temp_directory_path() /
                        ("restart-run-" + std::to_string(process) + "-" + std::to_string(runs++));
  const fs::path out_path = fs::path(stem).concat(".out");
  const fs::path err_path = fs::path(stem).concat(".err");
  // Paths are handed to the runner as UTF-8 bytes, so a temporary folder with non-ASCII characters
  // is passed through unchanged.
  const auto utf8 = [](const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  };
  ProgramStreams streams;
  streams.output = utf8(out_path);
  streams.error = utf8(err_path);
  CapturedRun run;
  // The files are read even when the start failed, and a file that was never created reads as
  // empty.
  run.exit = RunProgram(program, arguments, folder, streams, environment);
  const auto slurp = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  run.out = slurp(out_path);
  run.err = slurp(err_path);
  // Removal errors are swallowed, so a file that is missing or still held open does not turn the
  // run into an exception.
  std::error_code ignored;
  fs::remove(out_path, ignored);
  fs::remove(err_path, ignored);
  return run;
}

// With exit_ set, every later Reap, Stop and Wait returns this refusal, with status -1, at once.
void StartedProgram::Refuse(const std::string& reason) {
  start_failure_ = StartFailureText(name_, reason);
  exit_ = ProgramExit{-1, start_failure_};
}

#ifdef _WIN32
namespace {

// The first call only measures the result; an empty input returns early, because a call of zero
// length counts as a failure.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int bytes = static_cast<int>(utf8.size());
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, wide.data(), units);
  return wide;
}

std::string WindowsError() { return "Windows error " + std::to_string(::GetLastError()); }

// Handles the program inherits, closed once it has started (or failed to).
class InheritedHandles {
 public:
  InheritedHandles() = default;
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;
  // Whichever handles were opened are closed, both after a start and on each early return; the
  // started program keeps its own inherited copies.
  ~InheritedHandles() {
    for (HANDLE handle : {input, output, error}) {
      if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
  }

  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE error = INVALID_HANDLE_VALUE;
};

// Handles created with these attributes are passed on, because CreateProcessW is called with
// inheritance on.
SECURITY_ATTRIBUTES Inheritable() {
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof security;
  security.bInheritHandle = TRUE;
  return security;
}

// An empty path means the NUL device. The share flags let the test read, write or delete the file
// while the program holds it.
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
  // The pipe's buffer is asked for at kPipedInputBytes, which RefusedStreams has already checked
  // the input against, so the write can finish before any reader exists.
  if (!::CreatePipe(&read, &write, &security, static_cast<DWORD>(kPipedInputBytes))) {
    return INVALID_HANDLE_VALUE;
  }
  DWORD written = 0;
  // The writing end stays here: with it the program would wait for more.
  const bool full =
      ::SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0) &&
      ::WriteFile(write, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  ::CloseHandle(write);
  if (!full) {
    ::CloseHandle(read);
    return INVALID_HANDLE_VALUE;
  }
  return read;
}

// The name of an environment entry "NAME=value" (entries of the drives'
// folders, "=C:=C:\\", start with their "=").
std::wstring_view EntryName(std::wstring_view entry) {
  // The search for '=' starts at 1, so "=C:=C:\\" names "=C:" rather than an empty name.
  return entry.substr(0, entry.find(L'=', 1));
}

// A name as Windows compares names, whatever their case.
std::wstring NameKey(std::wstring_view name) {
  std::wstring key(name);
  // Names are upper-cased so that "Path" and "PATH" compare equal.
  for (wchar_t& c : key) c = static_cast<wchar_t>(std::towupper(c));
  return key;
}

// The environment block of `environment`: its entries sorted by name,
// whatever their case, as the system keeps them, each ended by a NUL, and
// one more NUL.
std::wstring EnvironmentBlock(const ProgramEnvironment& environment) {
  std::vector<std::wstring> entries;
  // Inherited entries whose names are unset or set again are dropped whatever their case, so
  // setting "PATH" replaces an inherited "Path" instead of adding a second entry.
  if (environment.inherit) {
    if (wchar_t* own = ::GetEnvironmentStringsW()) {
      for (const wchar_t* entry = own; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        entries.emplace_back(entry);
      }
      ::FreeEnvironmentStringsW(own);
    }
  }
  std::vector<std::wstring> dropped;
  for (const std::string& name : environment.unset) dropped.push_back(NameKey(Wide(name)));
  for (const auto& [name, value] : environment.set) dropped.push_back(NameKey(Wide(name)));
  std::erase_if(entries, [&](const std::wstring& entry) {
    return std::find(dropped.begin(), dropped.end(), NameKey(EntryName(entry))) != dropped.end();
  });
  for (const auto& [name, value] : environment.set)
    entries.push_back(Wide(name) + L"=" + Wide(value));
  // Sorted by upper-cased name, so the order does not depend on the case the names were written
  // in.
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    return NameKey(EntryName(a)) < NameKey(EntryName(b));
  });
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  // With entries, each ends in its own NUL and the final NUL follows; with none, the block is just
  // two NULs.
  if (entries.empty()) block += L'\0';  // an empty block still ends with two
  block += L'\0';
  return block;
}

}  // namespace

// Returns the UTF-8 path of `relative` taken from this executable's folder and lexically
// normalized, or empty if the module name cannot be read.
std::string BesideThisProgram(const std::string& relative) {
  std::wstring own(MAX_PATH, L'\0');
  for (;;) {
    const DWORD units = ::GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
    if (units == 0) return {};
    // A result that fills the buffer may have been cut short, so the buffer doubles and the name
    // is read again.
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

void StartedProgram::Start(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& folder, const ProgramStreams& streams,
                           const ProgramEnvironment& environment) {
  InheritedHandles handles;
  handles.input = streams.piped_input ? PipeHolding(*streams.piped_input)
                                      : OpenInherited(streams.input, GENERIC_READ, OPEN_EXISTING);
  if (handles.input == INVALID_HANDLE_VALUE) {
    Refuse("standard input: " + WindowsError());
    return;
  }
  handles.output = OpenInherited(streams.output, GENERIC_WRITE, CREATE_ALWAYS);
  handles.error = OpenInherited(streams.error, GENERIC_WRITE, CREATE_ALWAYS);
  if (handles.output == INVALID_HANDLE_VALUE || handles.error == INVALID_HANDLE_VALUE) {
    Refuse("standard output or error: " + WindowsError());
    return;
  }

  // The program's name is split by other rules: up to the closing quote,
  // with no escapes (a Windows path holds no quote).
  std::wstring application = Wide(program);
  // Forward slashes become backslashes before the name is quoted whole as the first word.
  std::replace(application.begin(), application.end(), L'/', L'\\');
  std::wstring line = L"\"" + application + L"\"";
  for (const std::string& argument : arguments) line += L" " + Wide(QuotedArgument(argument));
  std::wstring block = EnvironmentBlock(environment);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles.input;
  startup.hStdOutput = handles.output;
  startup.hStdError = handles.error;
  PROCESS_INFORMATION started{};
  const std::wstring working_folder = Wide(folder);
  // Wine now and then refuses a start under load with ERROR_INTERNAL_ERROR
  // and makes it a moment later: a test is about the program, not that.
  bool ok = false;
  for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
    std::wstring attempt_line = line;  // CreateProcessW may write into it
    // Handles are inherited, which is TRUE here, and CREATE_UNICODE_ENVIRONMENT matches the wide
    // block. At most three attempts are made, 200 ms apart, and only ERROR_INTERNAL_ERROR leads to
    // another.
    ok = ::CreateProcessW(application.c_str(), attempt_line.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT, block.data(),
                          working_folder.empty() ? nullptr : working_folder.c_str(), &startup,
                          &started) != FALSE;
    if (!ok && ::GetLastError() != ERROR_INTERNAL_ERROR) break;
    if (!ok) ::Sleep(200);
  }
  if (!ok) {
    Refuse(WindowsError());
    return;
  }
  ::CloseHandle(started.hThread);
  process_ = started.hProcess;
  id_ = static_cast<std::int64_t>(started.dwProcessId);
}

bool StartedProgram::Reap(int milliseconds) {
  if (exit_) return true;
  // A negative wait means no limit; zero only checks.
  const DWORD wait = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
  const DWORD waited = ::WaitForSingleObject(process_, wait);
  if (waited == WAIT_TIMEOUT) return false;
  ProgramExit exit;
  DWORD code = 0;
  // A failed wait or exit-code read is stored as a failure text, not a status.
  if (waited != WAIT_OBJECT_0 || !::GetExitCodeProcess(process_, &code)) {
    exit.failure = "lost " + name_ + ": " + WindowsError();
  } else {
    exit.status = static_cast<int>(code);
  }
  ::CloseHandle(process_);
  process_ = nullptr;
  exit_ = exit;
  return true;
}

ProgramExit StartedProgram::Stop() {
  if (!Reap(0)) {
    ::TerminateProcess(process_, 1);
    Reap(-1);
  }
  return *exit_;
}

#else

namespace {

// The file actions of one run, destroyed with it.
class FileActions {
 public:
  // Owns one posix_spawn_file_actions_t from init to destroy.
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
  // Both ends are close-on-exec so that no other child inherits them. The copy made on descriptor
  // 0 by the child's dup2 does not carry the flag, so it survives exec.
  if (pipe2(channel, O_CLOEXEC) != 0) return -1;
  const ssize_t written = write(channel[1], bytes.data(), bytes.size());
  const int error = errno;
  close(channel[1]);
  // A short write sets EAGAIN so that the caller's strerror still names a reason.
  if (written != static_cast<ssize_t>(bytes.size())) {
    close(channel[0]);
    errno = written < 0 ? error : EAGAIN;
    return -1;
  }
  return channel[0];
}

// The entries "NAME=value" of `environment`.
std::vector<std::string> EnvironmentEntries(const ProgramEnvironment& environment) {
  std::vector<std::string> entries;
  // Names compare exactly, with case, unlike on Windows.
  const auto dropped = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    for (const std::string& unset : environment.unset) {
      if (name == unset) return true;
    }
    for (const auto& set : environment.set) {
      if (name == set.first) return true;
    }
    return false;
  };
  if (environment.inherit) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (!dropped(*entry)) entries.emplace_back(*entry);
    }
  }
  for (const auto& [name, value] : environment.set) entries.push_back(name + "=" + value);
  return entries;
}

// The file to run for `program`: a path as it is; a bare name looked up on
// the PATH of the program's own environment `entries`, as a shell would,
// so that a test that sets PATH gets the programs it names; empty when
// there is none.
std::string ProgramPath(const std::string& program, const std::vector<std::string>& entries) {
  if (program.find('/') != std::string::npos) return program;
  std::string_view path;
  for (const std::string& entry : entries) {
    if (entry.starts_with("PATH=")) path = std::string_view(entry).substr(5);
  }
  while (!path.empty()) {
    // An empty element means the current folder, so "/usr/bin::/bin" tries /usr/bin, then ., then
    // /bin.
    const std::size_t end = std::min(path.find(':'), path.size());
    const std::string folder(path.substr(0, end));
    path.remove_prefix(std::min(end + 1, path.size()));
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    // Only a regular file that is executable is taken, so a folder of the same name is passed
    // over.
    struct stat status {};
    if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

}  // namespace

void StartedProgram::Start(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& folder, const ProgramStreams& streams,
                           const ProgramEnvironment& environment) {
  // Opened here rather than in the program, so that a relative path is the
  // test's, as on Windows.
  const auto null_or = [](const std::string& path) { return path.empty() ? "/dev/null" : path; };
  const int input = streams.piped_input
                        ? PipeHolding(*streams.piped_input)
                        : open(null_or(streams.input).c_str(), O_RDONLY | O_CLOEXEC);
  if (input < 0) {
    Refuse(std::string("standard input: ") + std::strerror(errno));
    return;
  }
  // The files are created 0644 and truncated. O_NOCTTY keeps a terminal device from becoming this
  // process's controlling terminal.
  const int output = open(null_or(streams.output).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  const int error = open(null_or(streams.error).c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  // errno is saved before close_all, whose close calls can change it.
  const int open_error = errno;
  const auto close_all = [&] {
    for (int fd : {input, output, error}) {
      if (fd >= 0) close(fd);
    }
  };
  if (output < 0 || error < 0) {
    close_all();
    Refuse(std::string("standard output or error: ") + std::strerror(open_error));
    return;
  }

  FileActions actions;
  // The child duplicates the descriptors onto 0, 1 and 2; the close-on-exec originals vanish at
  // exec.
  posix_spawn_file_actions_adddup2(actions.get(), input, 0);
  posix_spawn_file_actions_adddup2(actions.get(), output, 1);
  posix_spawn_file_actions_adddup2(actions.get(), error, 2);
  // posix_spawn_file_actions_addchdir_np is a non-portable extension; the child changes folder
  // before exec.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), folder.c_str());
  // argv[0] is the program exactly as the caller gave it, not the resolved path.
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries = EnvironmentEntries(environment);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  // The lookup uses the PATH of the child's environment, not this process's.
  const std::string path = ProgramPath(program, entries);
  // When no file is found, the result is ENOENT, the code a failed spawn would report.
  const int spawned = path.empty() ? ENOENT
                                   : posix_spawn(&pid, path.c_str(), actions.get(), nullptr,
                                                 argv.data(), envp.data());
  // This process's copies close whether or not the spawn worked, since the child holds its own.
  close_all();
  if (spawned != 0) {
    Refuse(std::strerror(spawned));
    return;
  }
  id_ = pid;
#ifdef SYS_pidfd_open
  // A pidfd lets Reap sleep in poll until the program ends; if the call fails it returns -1, and
  // Reap falls back to sleeping in steps.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#endif
}

bool StartedProgram::Reap(int milliseconds) {
  if (exit_) return true;
  using Clock = std::chrono::steady_clock;
  // With a negative limit the deadline is meaningless, and the check below ignores it.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  auto pause = std::chrono::microseconds(50);
  const auto pid = static_cast<pid_t>(id_);
  for (;;) {
    int status = 0;
    struct rusage usage {};
    // WNOHANG only checks for an end; rusage supplies the peak resident size, which Linux reports
    // in kibibytes.
    const pid_t got = ::wait4(pid, &status, WNOHANG, &usage);
    if (got == pid) {
      ProgramExit exit;
      exit.peak_memory_kib = usage.ru_maxrss;
      if (WIFEXITED(status)) {
        exit.status = WEXITSTATUS(status);
      } else {
        exit.failure = name_ + " ended by signal " + std::to_string(WTERMSIG(status));
      }
      exit_ = exit;
      break;
    }
    // EINTR retries; any other error is stored as a lost program.
    if (got < 0 && errno != EINTR) {
      exit_ = ProgramExit{-1, "lost " + name_ + ": " + std::strerror(errno)};
      break;
    }
    if (got < 0) continue;
    // Still running.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (milliseconds >= 0 && left.count() <= 0) return false;
    // poll waits one millisecond past what is left, so the deadline has surely passed by the time
    // it wakes.
    if (pidfd_ >= 0) {
      pollfd end{pidfd_, POLLIN, 0};
      ::poll(&end, 1, milliseconds < 0 ? -1 : static_cast<int>(left.count()) + 1);
    } else {
      // Without a pidfd the pause doubles from 50 µs, through 100 µs, 200 µs and on up to 6400 µs,
      // and then stays at 10 ms.
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
  }
  // The pidfd is released once the exit is recorded.
  if (pidfd_ >= 0) ::close(pidfd_);
  pidfd_ = -1;
  return true;
}

ProgramExit StartedProgram::Stop() {
  // SIGTERM first, then kStopWaitSeconds of grace, then SIGKILL and a wait with no limit. The
  // recorded exit then names the signal.
  if (!Reap(0)) {
    ::kill(static_cast<pid_t>(id_), SIGTERM);
    if (!Reap(kStopWaitSeconds * 1000)) {
      ::kill(static_cast<pid_t>(id_), SIGKILL);
      Reap(-1);
    }
  }
  return *exit_;
}

#endif

// A refused start never reaches Start, so nothing is opened for it.
StartedProgram::StartedProgram(const std::string& program,
                               const std::vector<std::string>& arguments, const std::string& folder,
                               const ProgramStreams& streams, const ProgramEnvironment& environment)
    : name_(NameOf(program, arguments)) {
  if (const std::string refused = RefusedStreams(streams); !refused.empty()) {
    Refuse(refused);
    return;
  }
  Start(program, arguments, folder, streams, environment);
}

// A program still running when its StartedProgram is destroyed is stopped, so none outlives the
// object.
StartedProgram::~StartedProgram() {
  if (!exit_) Stop();
}

// Checks without waiting, and records the exit if the program has ended.
bool StartedProgram::Running() { return !exit_ && !Reap(0); }

// On timeout, whatever Stop recorded is replaced by status -1 and the timeout text.
ProgramExit StartedProgram::Wait() {
  if (!Reap(kProgramWaitSeconds * 1000)) {
    ProgramExit killed = Stop();
    killed.status = -1;
    killed.failure = TimeoutFailure(name_);
    exit_ = killed;
  }
  return *exit_;
}

}  // namespace restart::testing
