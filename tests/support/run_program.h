// Test support: runs a program to its end, with its standard streams taken
// from and sent to files or a pipe, on POSIX systems (posix_spawn) and on
// Windows (CreateProcessW). Not part of any product.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace restart::testing {

// Where the standard streams of a program run by RunProgram come from and
// go to. Paths are UTF-8; a relative one is taken from the test's own
// working folder, not the program's.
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

// How a run ended: `status` is the exit status, -1 when the program could
// not be started (then `failure` says why) or ended by a signal.
struct ProgramExit {
  int status = -1;
  std::string failure;
};

// Runs `program` (a path, UTF-8) with `arguments` (UTF-8; the program's own
// name goes first by itself) in the working folder `folder`, and waits for
// its end. Each argument reaches the program whole, spaces, quotes and
// backslashes included; on Windows an argument must hold no NUL.
ProgramExit RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& folder, const ProgramStreams& streams);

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
