// The subcommands of restart-tool as one table: each entry names its
// command, says what it does, declares its options on the command line
// (bound to an options struct of its own) and runs the command over them.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "cli/commands.h"

namespace CLI {
class App;
}

namespace restart::cli {

// Runs a command over the options it was declared with; the exit status.
using CommandRun = std::function<int(CommandOutput& output)>;

struct CommandEntry {
  std::string_view name;
  std::string_view help;
  // Declares the command's options on `command` and returns the run that
  // reads them once the command line has been parsed.
  CommandRun (*declare)(CLI::App& command);
};

// show, get, set, diff, export, import, table, in the order --help lists them.
std::span<const CommandEntry> Commands();

}  // namespace restart::cli
