// The subcommands of restart-tool, apart from their command-line parsing:
// each takes its own options, as parsed, and what it prints.
//
// A command that prints appends it to `out` (standard output) and its
// warnings to `warnings` (one line each, for standard error); each returns
// the exit status. Failures are raised as ToolError (exit status kExitError),
// UsageError for arguments that cannot be run as given; a command that fails
// has replaced no file. The commands over many files (table, diff of several
// files, set of several files) instead report a file that fails as a
// warning, leave it as it was and go on with the others.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/diff.h"
#include "cli/show_format.h"
#include "cli/tool_error.h"

namespace restart::cli {

inline constexpr int kExitSuccess = 0;
// diff: some values differ; table: some files failed.
inline constexpr int kExitSome = 1;
inline constexpr int kExitError = 2;

class Progress;

// Standard output that cannot be written: the end of the whole command, not
// the failure of the file at hand.
class OutputError : public ToolError {
 public:
  using ToolError::ToolError;
};

struct CommandOutput {
  std::string out;
  std::vector<std::string> warnings;

  // Where `out` goes while the command runs, once it has grown large; it
  // raises OutputError when the text cannot be written. Without a sink
  // `out` is kept whole.
  std::function<void(std::string_view text)> sink;

  // The progress line of the running command, if any: cleared before
  // output goes to the sink, which may be the same terminal.
  Progress* progress = nullptr;

  // Hands `out` to the sink when it holds more than kOutputChunkBytes, so a
  // long listing costs no more memory than that.
  void FlushLarge();

  static constexpr std::size_t kOutputChunkBytes = std::size_t{1} << 20;
};

// The listing of one file's values, written as the file is read.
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

// Sets the assignments NAME=VALUE in each file, each replaced all or
// nothing. Two forms: with `assign` given, `file` and every one of
// `arguments` are files and `assign` holds the assignments; without it,
// `file` is the one file and `arguments` are its assignments. Every
// assignment is checked before any file is read. `output_file` (only with a
// single file) is written instead of the file. A file that fails is
// reported and keeps its bytes, the others are still set; the status is
// then kExitError.
struct SetOptions {
  std::string file;
  std::vector<std::string> arguments;
  std::vector<std::string> assign;
  std::string output_file;
};
int RunSet(const SetOptions& options, CommandOutput& output);

// Compares each of `files` with `base`. With one file (and no `verbose`):
// the listing of the differing values and the line "N of M values differ",
// as always. With several: a line "<file>: N of M values differ" per file,
// after its listing when `verbose`. Exit status 0 when no value differs, 1
// when some do, 2 when `base` or any file cannot be read (the others are
// still compared). The tolerances are the texts given for --rtol and --atol
// (see ParseToleranceArgument); without either, values must match bit for
// bit.
struct DiffOptions {
  std::string base;
  std::vector<std::string> files;
  std::optional<std::string> rtol;
  std::optional<std::string> atol;
  bool verbose = false;
};
int RunDiff(const DiffOptions& options, CommandOutput& output);

// Writes the CSV to `output_file`, or to standard output when it is empty
// or "-". An existing `output_file` is replaced only when it is a CSV of the
// tool's own form (IsRestartCsvText), or with `force`.
struct ExportOptions {
  std::string file;
  std::string output_file;
  bool force = false;
};
int RunExport(const ExportOptions& options, CommandOutput& output);

// Reads the CSV `csv_file` ("-": standard input) and replaces `output_file`.
struct ImportOptions {
  std::string csv_file;
  std::string output_file;
};
int RunImport(const ImportOptions& options);

// One row per file of `files` and then of the list `files_from` ("-":
// standard input; one path per line, a "\r" before the line end dropped,
// empty lines skipped), in that order; one column per state variable named
// or matched by `names` (all when empty), in file order. A file that fails,
// or that holds too few values for a chosen column, is reported and its row
// left out; the status is then kExitSome.
struct TableOptions {
  std::vector<std::string> files;
  std::optional<std::string> files_from;
  std::vector<std::string> names;
  ShowFormat format = ShowFormat::kCsv;
};
int RunTable(const TableOptions& options, CommandOutput& output);

// The tolerance value given for `option` (--rtol, --atol): an exact value
// text of a finite number >= 0. Raises UsageError otherwise.
double ParseToleranceArgument(const std::string& option, const std::string& text);

}  // namespace restart::cli
