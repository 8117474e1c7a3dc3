// restart-tool import: a restart file written from a CSV name,value.
#include <memory>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv.h"
#include "cli/restart_io.h"
#include "cli/text_file.h"

namespace restart::cli {
namespace {

// `csv_file` "-": standard input.
struct ImportOptions {
  std::string csv_file;
  std::string output_file;
};

// Reads the whole CSV, then replaces `output_file`: a CSV that fails
// touches no file.
int RunImport(const ImportOptions& options, CommandOutput&) {
  const std::string& csv_file = options.csv_file;
  const std::string& target = options.output_file;
  const std::string text = ReadTextFile(csv_file);
  const std::string source = ShownSource(csv_file);
  std::vector<double> values;
  try {
    values = NamingMemoryFailure(source, [&] { return ParseRestartCsv(text); });
  } catch (const CsvError& error) {
    const std::string where = error.Line() > 0
                                  ? ShownField(source) + ":" + std::to_string(error.Line())
                                  : ShownField(source);
    throw ToolError(where + ": " + error.what());
  }
  RequireReplaceableTarget(target);
  WriteRestartValues(target, values);
  return kExitSuccess;
}

CommandRun DeclareImport(CLI::App& command) {
  auto options = std::make_shared<ImportOptions>();
  AddFile(command, "IN", options->csv_file, "CSV file, - for standard input")->required();
  AddFile(command, "-o,--output", options->output_file, "Restart file to write")->required();
  return RunOver(options, RunImport);
}

}  // namespace

CommandEntry ImportCommand() {
  return {"import", "Write a restart file from CSV name,value", DeclareImport};
}

}  // namespace restart::cli
