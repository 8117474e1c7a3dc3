// The subcommands of restart-tool, apart from their command-line parsing:
// each takes its own options, as parsed, and what it prints.
//
// A command that prints appends it to `out` (standard output) and its
// warnings to `warnings` (one line each, for standard error); each returns
// the exit status. Failures are raised as ToolError (exit status 2), UsageError
// for arguments that cannot be run as given; a command that fails has
// replaced no file.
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

struct ShowOptions {
  std::string file;
  ShowFormat format = ShowFormat::kTable;
  bool bits = false;
};
int RunShow(const ShowOptions& options, CommandOutput& output);

// The values of `names`, one per line, in the order given.
struct GetOptions {
  std::string file;
  std::vector<std::string> names;
};
int RunGet(const GetOptions& options, CommandOutput& output);

// Sets each NAME=VALUE of `assignments`, then replaces `output_file` (the
// file itself when empty). Checks every assignment and the file first.
struct SetOptions {
  std::string file;
  std::vector<std::string> assignments;
  std::string output_file;
};
int RunSet(const SetOptions& options);

// Exit status 0 when no value differs, 1 when some do. The tolerances are
// the texts given for --rtol and --atol (see ParseToleranceArgument);
// without either, values must match bit for bit.
struct DiffOptions {
  std::string a;
  std::string b;
  std::optional<std::string> rtol;
  std::optional<std::string> atol;
};
int RunDiff(const DiffOptions& options, CommandOutput& output);

// Writes the CSV to `output_file`, or to standard output when it is empty
// or "-".
struct ExportOptions {
  std::string file;
  std::string output_file;
};
int RunExport(const ExportOptions& options, CommandOutput& output);

// Reads the CSV `csv_file` ("-": standard input) and replaces `output_file`.
struct ImportOptions {
  std::string csv_file;
  std::string output_file;
};
int RunImport(const ImportOptions& options);

// The tolerance value given for `option` (--rtol, --atol): an exact value
// text of a finite number >= 0. Raises UsageError otherwise.
double ParseToleranceArgument(const std::string& option, const std::string& text);

}  // namespace restart::cli
