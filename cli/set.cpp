// restart-tool set: values set by name in one or more files, each replaced
// all or nothing.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/each_file.h"
#include "cli/exact_text.h"
#include "cli/restart_io.h"
#include "restart/record_layout.h"
#include "restart/variable_names.h"

namespace restart::cli {
namespace {

// Two forms: with `assign` given, `file` and every one of `arguments` are
// files and `assign` holds the assignments; without it, `file` is the one
// file and `arguments` are its assignments. `output_file` (only with a
// single file) is written instead of the file.
struct SetOptions {
  std::string file;
  std::vector<std::string> arguments;
  std::vector<std::string> assign;
  std::string output_file;
};

struct Assignment {
  int value_index;
  double value;
};

Assignment ParseAssignment(const std::string& argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string::npos) {
    throw UsageError("\"" + ShownField(argument) + "\" is not of the form NAME=VALUE");
  }
  const std::string name = argument.substr(0, equals);
  const std::string text = argument.substr(equals + 1);
  const int index = RequireValueIndex(name);
  const ParsedValue parsed = ParseExactText(text);
  if (parsed.problem) {
    throw ToolError("value \"" + ShownField(text) + "\" of " + name + " is " +
                    std::string(ProblemText(*parsed.problem)));
  }
  return {index, parsed.value};
}

std::vector<Assignment> ParseAssignments(const std::vector<std::string>& arguments) {
  std::vector<Assignment> parsed;
  std::vector<bool> assigned(kValueCount, false);
  for (const std::string& argument : arguments) {
    parsed.push_back(ParseAssignment(argument));
    if (assigned[parsed.back().value_index]) {
      throw UsageError(std::string(kVariableNames[parsed.back().value_index]) + " is set twice");
    }
    assigned[parsed.back().value_index] = true;
  }
  return parsed;
}

void SetFile(const std::string& file, const std::string& output_file,
             const std::vector<Assignment>& assignments) {
  RestartValues values = ReadCompleteRecord(file);
  const std::string& target = output_file.empty() ? file : output_file;
  if (target != file) RequireReplaceableTarget(target);
  for (const Assignment& assignment : assignments) {
    values.values[assignment.value_index] = assignment.value;
  }
  WriteRestartValues(target, values.values);
}

// Every assignment is checked before any file is read. A file that fails is
// reported and keeps its bytes, the others are still set; the status is
// then kExitError.
int RunSet(const SetOptions& options, CommandOutput& output) {
  const bool assign_form = !options.assign.empty();
  std::vector<std::string> files = {options.file};
  if (assign_form) files.insert(files.end(), options.arguments.begin(), options.arguments.end());
  const std::vector<std::string>& texts = assign_form ? options.assign : options.arguments;
  if (texts.empty()) throw UsageError("NAME=VALUE is required");
  if (std::find(files.begin(), files.end(), std::string()) != files.end()) {
    throw UsageError("FILE: empty file name");
  }
  if (!options.output_file.empty() && files.size() > 1) {
    throw UsageError("--output: only with a single FILE");
  }
  const std::vector<Assignment> assignments = ParseAssignments(texts);
  const std::size_t failed = ForEachFile(files, "set", output, [&](const std::string& file) {
    SetFile(file, options.output_file, assignments);
  });
  return failed == 0 ? kExitSuccess : kExitError;
}

CommandRun DeclareSet(CLI::App& command) {
  auto options = std::make_shared<SetOptions>();
  AddFile(command, "FILE", options->file, "Restart file of 361 values")->required();
  command.add_option("NAME=VALUE", options->arguments,
                     "Assignments, such as soilw1=0.25; with --assign: more FILEs");
  command
      .add_option("--assign", options->assign,
                  "NAME=VALUE to set in every FILE; once per assignment, and then every "
                  "argument without an option is a FILE")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  AddFile(command, "-o,--output", options->output_file,
          "Write to OUT instead of FILE (one FILE only)");
  command.footer("Each file is replaced in one step or not at all. A file that fails is reported "
                 "and keeps its bytes; the other files are still set, and the exit status is 2.");
  return RunOver(options, RunSet);
}

}  // namespace

CommandEntry SetCommand() {
  return {"set", "Set values by name in one or more files; replaces each in one step", DeclareSet};
}

}  // namespace restart::cli
