// The subcommands of restart-tool as one table: each entry names its
// command, says what it does, declares its options on the command line and
// runs the command over them (command.h). Each command lives in the file
// named after it (show.cpp, get.cpp, ...), which defines its entry here.
#pragma once

#include <span>

#include "cli/command.h"

namespace restart::cli {

// show, get, set, diff, export, import, table, check, byteswap, perturb,
// drift, describe, stats, inflate, in the order --help lists them.
std::span<const CommandEntry> Commands();

CommandEntry ShowCommand();
CommandEntry GetCommand();
CommandEntry SetCommand();
CommandEntry DiffCommand();
CommandEntry ExportCommand();
CommandEntry ImportCommand();
CommandEntry TableCommand();
CommandEntry CheckCommand();
CommandEntry ByteswapCommand();
CommandEntry PerturbCommand();
CommandEntry DriftCommand();
CommandEntry DescribeCommand();
CommandEntry StatsCommand();
CommandEntry InflateCommand();

}  // namespace restart::cli
