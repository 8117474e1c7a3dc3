// restart-tool export: a complete record as CSV name,value, to standard
// output or to a file of its own form.
#include <memory>
#include <string>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv.h"
#include "cli/restart_io.h"
#include "cli/text_file.h"
#include "restart/files/restart_file.h"
#include "restart/files/safe_write.h"

namespace restart::cli {
namespace {

// The largest existing file that export checks for the tool's own CSV form;
// a record's CSV takes about 15 KB.
constexpr std::size_t kMaxCheckedCsvBytes = std::size_t{1} << 20;

// `output_file` empty or "-": standard output. An existing `output_file` is
// replaced only when it is a CSV of the tool's own form (IsRestartCsvText),
// or with `force`.
struct ExportOptions {
  std::string file;
  std::string output_file;
  bool force = false;
};

// The replace's look at the file at `path`: an existing one is replaced by
// an export only when it is a CSV of the tool's own form, never another
// file (a restart file above all).
ReplaceCheck OnlyToolCsv(const std::string& path) {
  return {kMaxCheckedCsvBytes, [&path](const TextFileRead& existing) {
            if (existing.outcome == WholeReadOutcome::kNotFound) return;
            if (existing.outcome == WholeReadOutcome::kRead && IsRestartCsvText(existing.bytes)) {
              return;
            }
            throw ToolError(ShownField(path) + ": not a CSV of this tool (header " +
                            std::string(kRestartCsvHeader) +
                            "), so not replaced; --force replaces it");
          }};
}

int RunExport(const ExportOptions& options, CommandOutput& output) {
  const std::string& file = options.file;
  const std::string& target = options.output_file;
  const RestartValues values = ReadCompleteRecord(file);
  const std::string csv = RestartCsv(values.values);
  if (target.empty() || target == kStandardStream) {
    output.out += csv;
  } else {
    // Replacing the restart file with its own CSV would leave the model a
    // file it cannot read; not even --force does that.
    if (SameFile(file, target)) {
      throw UsageError("--output: " + ShownField(target) + " is the restart file being exported");
    }
    ReplaceTextFile(target, csv, options.force ? ReplaceCheck{} : OnlyToolCsv(target));
  }
  return kExitSuccess;
}

CommandRun DeclareExport(CLI::App& command) {
  auto options = std::make_shared<ExportOptions>();
  AddFile(command, "FILE", options->file, CompleteRecordHelp())->required();
  AddFile(command, "-o,--output", options->output_file, "CSV file (default, or -: standard output)");
  command.add_flag("--force", options->force,
                   "Replace --output even when it is no CSV of this tool (header name,value)");
  return RunOver(options, RunExport);
}

}  // namespace

CommandEntry ExportCommand() {
  return {"export", "Write the values as CSV name,value", DeclareExport};
}

}  // namespace restart::cli
