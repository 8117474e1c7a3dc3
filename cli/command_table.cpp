/*
 * Builds the subcommand table once, on the first call, from each command's own entry function,
 * then returns that same array as a span on every call.
 */
#include "cli/command_table.h"

namespace restart::cli {

std::span<const CommandEntry> Commands() {
  static const CommandEntry commands[] = {
      ShowCommand(), GetCommand(),    SetCommand(),  DiffCommand(),
      ExportCommand(), ImportCommand(), TableCommand(),
      CheckCommand(), ByteswapCommand(), PerturbCommand(), DriftCommand(),
      DescribeCommand(), StatsCommand(), InflateCommand(),
  };
  return commands;
}

}  // namespace restart::cli
