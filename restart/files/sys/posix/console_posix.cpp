// The console on POSIX systems: arguments and output are bytes already.
#include <unistd.h>

#include <cstdlib>

#include "restart/files/sys/native_process.h"

namespace restart::detail {

std::vector<std::string> ProgramArgumentsNative(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> EnvironmentTextNative(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool StandardErrorIsTerminalNative() noexcept { return ::isatty(STDERR_FILENO) == 1; }

void UseUtf8ConsoleNative() noexcept {}

}  // namespace restart::detail
