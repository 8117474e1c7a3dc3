// The console of a command-line tool built on the core: the program's
// arguments, standard error as a terminal, UTF-8 output. A tool that uses
// these needs no system call of its own; the system layer answers them
// (sys/native_process.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace restart {

// The program's arguments as UTF-8 text, the program's name first.
// POSIX: `argv` as the system handed it over, byte for byte. Windows: the
// process's own wide command line (GetCommandLineW), split as the system
// splits it (CommandLineToArgvW) and converted to UTF-8, so that a name
// outside the ANSI code page arrives whole where `argv` would hold "?" in
// its place; `argv` serves only if the system cannot split the line. An
// unpaired surrogate becomes U+FFFD.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The value of the environment variable `name` as UTF-8 text, or none when
// it is not set. POSIX: the bytes as they are; Windows: the process's wide
// environment (GetEnvironmentVariableW) converted, as the arguments are.
std::optional<std::string> EnvironmentText(std::string_view name);

// True when standard error is a terminal (a console on Windows): a line
// redrawn in place can be shown there. False for a file, a pipe or none.
bool StandardErrorIsTerminal() noexcept;

// Makes the console take UTF-8 output as it is written, once at start-up,
// before anything is written: on Windows the console's output code page
// becomes UTF-8 until the program ends (then the console gets its own code
// page back, since it outlives the program) and standard output and
// standard error are put into binary mode, so that "\n" stays "\n" in a file
// or pipe; on POSIX systems the bytes already go out as they are, and
// nothing is done. Cannot fail: a process without a console keeps its
// streams as they are.
void UseUtf8Console() noexcept;

// Makes a write beyond the process's file-size limit (ulimit -f) fail as a
// full disk, "Disk Full", instead of ending the process half-way: POSIX
// ignores SIGXFSZ from then on, unless the program has a handler of its
// own; Windows has no such signal, and nothing is done. Once at start-up,
// for a tool whose output may go to a file; the replace (safe_write.h)
// guards its own writes without it, and a library (the Python module)
// leaves the host's signals alone. Cannot fail.
void IgnoreFileSizeSignal() noexcept;

}  // namespace restart
