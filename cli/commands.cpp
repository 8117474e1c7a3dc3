#include "cli/commands.h"

#include <cmath>
#include <filesystem>

#include "cli/csv.h"
#include "cli/exact_text.h"
#include "cli/names.h"
#include "cli/restart_io.h"
#include "cli/text_file.h"
#include "cli/tool_error.h"
#include "restart/record_layout.h"

namespace restart::cli {
namespace {

int IndexOfNameArgument(const std::string& name) {
  const std::optional<int> index = ValueIndexOfName(name);
  if (!index) throw ToolError(UnknownNameMessage(name));
  return *index;
}

RestartValues ReadWithWarning(const std::string& file, CommandOutput& output) {
  RestartValues values = ReadRestartValues(file);
  if (std::string warning = FragmentWarning(file, values); !warning.empty()) {
    output.warnings.push_back(std::move(warning));
  }
  return values;
}

struct Assignment {
  int value_index;
  double value;
};

Assignment ParseAssignment(const std::string& argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string::npos) {
    throw UsageError("\"" + argument + "\" is not of the form NAME=VALUE");
  }
  const std::string name = argument.substr(0, equals);
  const std::string text = argument.substr(equals + 1);
  const int index = IndexOfNameArgument(name);
  const ParsedValue parsed = ParseExactText(text);
  if (parsed.problem) {
    throw ToolError("value \"" + text + "\" of " + name + " is " +
                    std::string(ProblemText(*parsed.problem)));
  }
  return {index, parsed.value};
}

}  // namespace

int RunShow(const ShowOptions& options, CommandOutput& output) {
  const RestartValues values = ReadWithWarning(options.file, output);
  output.out += ShowText(values.values, options.format, options.bits);
  return 0;
}

int RunGet(const GetOptions& options, CommandOutput& output) {
  const std::string& file = options.file;
  const std::vector<std::string>& names = options.names;
  std::vector<int> indices;
  for (const std::string& name : names) indices.push_back(IndexOfNameArgument(name));
  const RestartValues values = ReadWithWarning(file, output);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto index = static_cast<std::size_t>(indices[i]);
    if (index >= values.values.size()) {
      throw ToolError(file + ": holds only " + std::to_string(values.values.size()) +
                      " values, so no " + names[i] + " (row " +
                      std::to_string(RowOfValue(indices[i])) + ")");
    }
    output.out += ExactText(values.values[index]) + "\n";
  }
  return 0;
}

int RunSet(const SetOptions& options) {
  const std::string& file = options.file;
  std::vector<Assignment> parsed;
  std::vector<bool> assigned(kValueCount, false);
  for (const std::string& argument : options.assignments) {
    parsed.push_back(ParseAssignment(argument));
    if (assigned[parsed.back().value_index]) {
      throw UsageError(std::string(kVariableNames[parsed.back().value_index]) + " is set twice");
    }
    assigned[parsed.back().value_index] = true;
  }
  RestartValues values = ReadRestartValues(file);
  RequireCompleteRecord(file, values);
  const std::string& output_file = options.output_file.empty() ? file : options.output_file;
  if (output_file != file) RequireReplaceableTarget(output_file);
  for (const Assignment& assignment : parsed) {
    values.values[assignment.value_index] = assignment.value;
  }
  WriteRestartValues(output_file, values.values);
  return 0;
}

int RunDiff(const DiffOptions& options, CommandOutput& output) {
  std::optional<Tolerance> tolerance;
  if (options.rtol || options.atol) {
    tolerance.emplace();
    if (options.rtol) tolerance->rtol = ParseToleranceArgument("--rtol", *options.rtol);
    if (options.atol) tolerance->atol = ParseToleranceArgument("--atol", *options.atol);
  }
  const RestartValues values_a = ReadWithWarning(options.a, output);
  const RestartValues values_b = ReadWithWarning(options.b, output);
  const std::vector<Difference> differences = DiffValues(values_a.values, values_b.values, tolerance);
  output.out += DiffText(differences, std::max(values_a.values.size(), values_b.values.size()));
  return differences.empty() ? 0 : 1;
}

int RunExport(const ExportOptions& options, CommandOutput& output) {
  const std::string& file = options.file;
  const std::string& target = options.output_file;
  const RestartValues values = ReadRestartValues(file);
  RequireCompleteRecord(file, values);
  const std::string csv = RestartCsv(values.values);
  if (target.empty() || target == "-") {
    output.out += csv;
  } else {
    // Replacing the restart file with its own CSV would leave the model a
    // file it cannot read.
    std::error_code error;
    if (std::filesystem::equivalent(file, target, error)) {
      throw UsageError("--output: " + target + " is the restart file being exported");
    }
    ReplaceTextFile(target, csv);
  }
  return 0;
}

int RunImport(const ImportOptions& options) {
  const std::string& csv_file = options.csv_file;
  const std::string& target = options.output_file;
  const std::string text = ReadTextFile(csv_file);
  const std::string source = csv_file == "-" ? "standard input" : csv_file;
  std::vector<double> values;
  try {
    values = ParseRestartCsv(text);
  } catch (const CsvError& error) {
    const std::string where =
        error.Line() > 0 ? source + ":" + std::to_string(error.Line()) : source;
    throw ToolError(where + ": " + error.what());
  }
  RequireReplaceableTarget(target);
  WriteRestartValues(target, values);
  return 0;
}

double ParseToleranceArgument(const std::string& option, const std::string& text) {
  const ParsedValue parsed = ParseExactText(text);
  if (parsed.problem || !std::isfinite(parsed.value) || parsed.value < 0) {
    throw UsageError(option + ": \"" + text + "\" is not a number >= 0");
  }
  return parsed.value;
}

}  // namespace restart::cli
