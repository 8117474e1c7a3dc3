// The subcommands of restart-tool, apart from their command-line parsing.
//
// Each command appends what it prints to `out` (standard output) and its
// warnings to `warnings` (one line each, for standard error), and returns the
// exit status. Failures are raised as ToolError (exit status 2); a command
// that fails has replaced no file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/diff.h"
#include "cli/show_format.h"

namespace restart::cli {

struct CommandOutput {
  std::string out;
  std::vector<std::string> warnings;
};

int RunShow(const std::string& file, ShowFormat format, bool bits, CommandOutput& output);

// The values of `names`, one per line, in the order given.
int RunGet(const std::string& file, const std::vector<std::string>& names, CommandOutput& output);

// Sets each NAME=VALUE of `assignments`, then replaces `target` (the file
// itself when empty). Checks every assignment and the file first.
int RunSet(const std::string& file, const std::vector<std::string>& assignments,
           const std::string& target, CommandOutput& output);

// Exit status 0 when no value differs, 1 when some do.
int RunDiff(const std::string& a, const std::string& b, const std::optional<Tolerance>& tolerance,
            CommandOutput& output);

// Writes the CSV to `target`, or to standard output when it is empty.
int RunExport(const std::string& file, const std::string& target, CommandOutput& output);

int RunImport(const std::string& csv_file, const std::string& target, CommandOutput& output);

// The tolerance value given for `option` (--rtol, --atol): an exact value
// text of a finite number >= 0. Raises UsageError otherwise.
double ParseToleranceArgument(const std::string& option, const std::string& text);

}  // namespace restart::cli
