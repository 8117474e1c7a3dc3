// Test support: the one runner of programs for every test and benchmark,
// on POSIX systems (posix_spawn) and on Windows (CreateProcessW): a program
// run to its end, with its standard streams taken from and sent to files or
// a pipe, or captured; or started beside the test and stopped by it. One
// wait for every run, and one wording of what went wrong. Not part of any
// product.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace restart::testing {

// How long a run waits for its program's end, whatever the program: one
// that is still running then is killed, and the run fails with "<program>
// did not end within 300 s, so it was killed".
inline constexpr int kProgramWaitSeconds = 300;

// How long Stop waits for a program asked to end before it kills it.
inline constexpr int kStopWaitSeconds = 5;

// Where the standard streams of a program come from and go to. Paths are
// UTF-8; a relative one is taken from the test's own working folder, not
// the program's.
struct ProgramStreams {
  // Standard input: the file `input`, or the null device when empty. When
  // `piped_input` is set, a pipe instead that holds these bytes and then
  // ends (at most kPipedInputBytes, written before the program starts).
  std::string input;
  std::optional<std::string> piped_input;
  // Standard output and standard error: files, made or emptied, or devices
  // (a terminal, /dev/full), opened for writing as they are. Empty: the null
  // device.
  std::string output;
  std::string error;
};

// What a pipe takes before anyone reads it, on every system.
inline constexpr std::size_t kPipedInputBytes = 16 * 1024;

// The environment a program starts in: this process's own (with `inherit`;
// else none), less the variables of `unset`, with those of `set` (name,
// value) given the values there. Names are UTF-8; on Windows they match
// whatever their case, as the system has them.
struct ProgramEnvironment {
  bool inherit = true;
  std::vector<std::pair<std::string, std::string>> set;
  std::vector<std::string> unset;

  ProgramEnvironment& Set(std::string name, std::string value) {
    set.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  ProgramEnvironment& Unset(std::string name) {
    unset.push_back(std::move(name));
    return *this;
  }
};

// How a run ended. `failure` is empty when the program ran and exited with
// `status`; otherwise it says why there is no status (then -1), in the
// runner's one wording: "cannot start <program>: <reason>", "<program> did
// not end within 300 s, so it was killed", "<program> ended by signal 9",
// "lost <program>: <reason>".
struct ProgramExit {
  int status = -1;
  std::string failure;
  // The program's peak resident memory in KiB, where the system tells
  // (POSIX); 0 elsewhere.
  long peak_memory_kib = 0;

  bool Exited() const { return failure.empty(); }
};

// A program started beside the test, running until it ends, Wait sees it
// end or Stop ends it; stopped when destroyed. `program` is a path (UTF-8),
// or on POSIX systems a name looked up on the PATH of the program's own
// environment (so that a test that sets PATH gets what it names), failing
// as "cannot start <program>: No such file or directory" when there is
// none; `arguments` (UTF-8) follow
// the program's own name, each reaching it whole, spaces, quotes and
// backslashes included (on Windows an argument must hold no NUL); `folder`
// is its working folder (empty: this process's).
class StartedProgram {
 public:
  StartedProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& folder, const ProgramStreams& streams,
                 const ProgramEnvironment& environment = {});
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // Empty once the program has started; otherwise the failure text of
  // ProgramExit ("cannot start ..."), which Wait and Stop then give.
  const std::string& StartFailure() const { return start_failure_; }

  // Whether the program has started and not ended yet.
  bool Running();

  // The program's process id; 0 when it did not start.
  std::int64_t Id() const { return id_; }

  // Waits up to kProgramWaitSeconds for the program's end, and kills it
  // then. Once it has ended, gives how, again and again.
  ProgramExit Wait();

  // Asks the program to end (SIGTERM; on Windows it is ended at once),
  // kills it after kStopWaitSeconds, and gives how it ended.
  ProgramExit Stop();

 private:
  // Starts it, as the constructor was given it (each system its own way).
  void Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& folder, const ProgramStreams& streams,
             const ProgramEnvironment& environment);
  // Takes the program's end when it has come within `milliseconds` (-1:
  // however long); true once it has.
  bool Reap(int milliseconds);
  // The program did not start, for `reason`.
  void Refuse(const std::string& reason);

  std::string name_;  // the program as the failure texts name it
  std::string start_failure_;
  std::int64_t id_ = 0;
  std::optional<ProgramExit> exit_;
#ifdef _WIN32
  void* process_ = nullptr;  // its HANDLE
#else
  int pidfd_ = -1;  // a descriptor that polls readable at its end, where Linux has them
#endif
};

// Runs `program` (as StartedProgram takes it) to its end (Wait).
ProgramExit RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& folder, const ProgramStreams& streams,
                       const ProgramEnvironment& environment = {});

// A run whose standard output and error were captured, byte for byte.
struct CapturedRun {
  ProgramExit exit;
  std::string out;
  std::string err;
};

// RunProgram with standard input from the null device and standard output
// and error captured (through files of the system's temporary folder,
// removed again).
CapturedRun RunCapturing(const std::string& program, const std::vector<std::string>& arguments,
                         const ProgramEnvironment& environment = {},
                         const std::string& folder = {});

#ifdef _WIN32
// Windows: `relative` (UTF-8) taken from the folder of the running program
// (GetModuleFileNameW), so that a program built beside it is found wherever
// the build went. Empty when the system does not tell.
std::string BesideThisProgram(const std::string& relative);
#endif

// Windows: `argument` quoted for a command line, so that a program that
// splits it as CommandLineToArgvW does (the C run-time library's rule)
// gets `argument` back: quotes only where a space or tab or quote is there
// or the argument is empty; each quote escaped; backslashes doubled only
// before a quote, the closing one included. Used on every system, so that
// the rule is tested everywhere. E.g. `a b` -> `"a b"`, `C:\d\` -> `C:\d\`,
// `say "hi"` -> `"say \"hi\""`, `d\ e\` -> `"d\ e\\"`, `` -> `""`.
std::string QuotedArgument(const std::string& argument);

}  // namespace restart::testing
