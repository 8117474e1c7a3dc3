// The --description FILE option of the commands whose results depend on
// what is known of the state beyond its names (describe, check, perturb,
// export, inflate), and the description it chooses: the file given, else the one
// RESTART_DESCRIPTION names, else the built-in description.
#pragma once

#include <optional>
#include <string>

#include "restart/record/state_description.h"

namespace CLI {
class App;
class Option;
}

namespace restart::cli {

// Declares --description FILE into `path`.
CLI::Option* AddDescription(CLI::App& command, std::optional<std::string>& path);

// The description that `path` (--description) or RESTART_DESCRIPTION names,
// or the built-in one. Raises ToolError "model.toml:7: unknown key ..." for
// a file that is no description, "model.toml: File not found" for one that
// cannot be read (with "(RESTART_DESCRIPTION)" after the path when the
// environment named it).
StateDescription ChosenDescription(const std::optional<std::string>& path);

}  // namespace restart::cli
