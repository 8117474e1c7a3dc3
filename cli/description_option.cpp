/*
 * Declares the --description option and turns it into a StateDescription. DescriptionPath picks
 * the given path, else the one the environment names; with neither, the built-in description is
 * returned. Each failure to read the chosen file becomes a ToolError.
 */
#include "cli/description_option.h"

#include <CLI/CLI.hpp>

#include "cli/command_options.h"
#include "cli/tool_error.h"
#include "restart/files/description_files.h"

namespace restart::cli {

CLI::Option* AddDescription(CLI::App& command, std::optional<std::string>& path) {
  return AddFile(command, "--description", path,
                 "Description file (TOML) of long names, units, bounds and layer depths; "
                 "default: the file RESTART_DESCRIPTION names, if any (restart-tool describe "
                 "prints one to start from)")
      ->type_name("FILE");
}

StateDescription ChosenDescription(const std::optional<std::string>& path) {
  const std::optional<std::string> chosen = DescriptionPath(path);
  if (!chosen) return BuiltInDescription();
  try {
    return ReadDescriptionFile(*chosen);
  } catch (const EDescriptionError& error) {
    throw ToolError(error.Message());
  } catch (const restart::Exception& failure) {
    throw ToolError(ShownField(*chosen) + (path ? "" : " (" + std::string(kDescriptionVariable) + ")") +
                    ": " + FailureReason(failure));
  } catch (const std::bad_alloc&) {
    throw ToolError(FileFailureText(*chosen, IoErrorMessage(io_code::kOutOfMemory)));
  }
}

}  // namespace restart::cli
