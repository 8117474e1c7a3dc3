/*
 * Forwards each console request to its detail counterpart in the system layer, adding nothing, so
 * platform differences stay behind those functions.
 */
#include "restart/files/console.h"

#include "restart/files/sys/native_file.h"
#include "restart/files/sys/native_process.h"

namespace restart {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return detail::ProgramArgumentsNative(argc, argv);
}

std::optional<std::string> EnvironmentText(std::string_view name) {
  return detail::EnvironmentTextNative(name);
}

bool StandardErrorIsTerminal() noexcept { return detail::StandardErrorIsTerminalNative(); }

void UseUtf8Console() noexcept { detail::UseUtf8ConsoleNative(); }

void IgnoreFileSizeSignal() noexcept { detail::IgnoreFileSizeSignalNative(); }

}  // namespace restart
