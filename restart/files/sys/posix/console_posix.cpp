// The console on POSIX systems: arguments and output are bytes already.
#include <unistd.h>

#include <cstdlib>

#include "restart/files/console.h"
#include "restart/files/sys/native_file.h"

namespace restart {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> EnvironmentText(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool StandardErrorIsTerminal() noexcept { return ::isatty(STDERR_FILENO) == 1; }

void UseUtf8Console() noexcept {}

void IgnoreFileSizeSignal() noexcept { detail::IgnoreFileSizeSignalNative(); }

}  // namespace restart
