// The console on POSIX systems: arguments and output are bytes already.
#include <unistd.h>

#include "restart/files/console.h"
#include "restart/files/sys/native_file.h"

namespace restart {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

bool StandardErrorIsTerminal() noexcept { return ::isatty(STDERR_FILENO) == 1; }

void UseUtf8Console() noexcept {}

void IgnoreFileSizeSignal() noexcept { detail::IgnoreFileSizeSignalNative(); }

}  // namespace restart
