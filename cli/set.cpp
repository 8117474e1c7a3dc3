// restart-tool set: values set by name in one or more files, each replaced
// all or nothing.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/each_file.h"
#include "cli/restart_io.h"
#include "restart/files/restart_file.h"
#include "restart/text/exact_text.h"
#include "restart/record/record_layout.h"
#include "restart/numerics/value_edits.h"
#include "restart/record/variable_names.h"

namespace restart::cli {
namespace {

// Two forms: with `assign`, `scale` or `add` given, `file` and every one of
// `arguments` are files, and the edits apply in `order` (one entry per
// option, as the command line gave them); without them, `file` is the one
// file and `arguments` are its assignments. `output_file` (only with a
// single file) is written instead of the file.
struct SetOptions {
  std::string file;
  std::vector<std::string> arguments;
  std::vector<std::string> assign;
  std::vector<std::string> scale;
  std::vector<std::string> add;
  std::vector<EditKind> order;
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

// --scale PATTERN=FACTOR or --add PATTERN=DELTA: the values that PATTERN
// names or matches, and a finite operand. A pattern that matches no name is
// a usage error.
ValueEdit ParseGroupEdit(EditKind kind, const std::string& argument) {
  const std::string option = kind == EditKind::kScale ? "--scale" : "--add";
  const std::string operand = kind == EditKind::kScale ? "factor" : "delta";
  const std::size_t equals = argument.find('=');
  if (equals == std::string::npos) {
    throw UsageError(option + ": \"" + ShownField(argument) + "\" is not of the form PATTERN=" +
                     (kind == EditKind::kScale ? "FACTOR" : "DELTA"));
  }
  const std::string pattern = argument.substr(0, equals);
  const std::string text = argument.substr(equals + 1);
  ValueEdit edit{kind, {}, 0};
  try {
    edit.value_indices = ValueIndicesOfNames(std::span(&pattern, 1));
  } catch (const EUnknownName& unknown) {
    throw UsageError(option + ": " + unknown.Message());
  }
  const ParsedValue parsed = ParseExactText(text);
  if (parsed.problem || !std::isfinite(parsed.value)) {
    throw ToolError(operand + " \"" + ShownField(text) + "\" of " + ShownField(pattern) + " is " +
                    std::string(parsed.problem ? ProblemText(*parsed.problem) : "not finite"));
  }
  edit.operand = parsed.value;
  return edit;
}

// The edits of the option form, in the order given.
std::vector<ValueEdit> ParseEdits(const SetOptions& options) {
  const std::vector<Assignment> assignments = ParseAssignments(options.assign);
  std::vector<ValueEdit> edits;
  // One option per entry of the order; at() keeps a mismatch from reading past them.
  std::size_t assigned = 0, scaled = 0, added = 0;
  for (const EditKind kind : options.order) {
    if (kind == EditKind::kAssign) {
      const Assignment& assignment = assignments.at(assigned++);
      edits.push_back({kind, {assignment.value_index}, assignment.value});
    } else if (kind == EditKind::kScale) {
      edits.push_back(ParseGroupEdit(kind, options.scale.at(scaled++)));
    } else {
      edits.push_back(ParseGroupEdit(kind, options.add.at(added++)));
    }
  }
  return edits;
}

// "soil1c3 (1e+300) * 1e+10 gives inf".
std::string RefusalText(const ValueEdit& edit, const EditRefusal& refusal) {
  return std::string(kVariableNames[refusal.value_index]) + " (" + ExactText(refusal.value) +
         (edit.kind == EditKind::kScale ? ") * " : ") + ") + ExactText(edit.operand) + " gives " +
         ExactText(refusal.result);
}

void SetFile(const std::string& file, const std::string& output_file,
             const std::vector<ValueEdit>& edits) {
  RestartValues values = ReadCompleteRecord(file);
  const std::vector<double> as_read = values.values;
  if (const std::optional<EditRefusal> refusal = ApplyEdits(values.values, edits)) {
    throw ToolError(ShownField(file) + ": " + RefusalText(edits[refusal->edit], *refusal) +
                    ", so the file is left as it was");
  }
  // The check is made by the write, on the file it writes; an output that
  // is the file itself (by another name too) is the file edited.
  if (output_file.empty() || output_file == file || SameFile(output_file, file)) {
    ReplaceEditedRecord(output_file.empty() ? file : output_file, as_read, values.values);
  } else {
    ReplaceRecord(output_file, values.values);
  }
}

// Every assignment is checked before any file is read. A file that fails is
// reported and keeps its bytes, the others are still set; the status is
// then kExitError.
int RunSet(const SetOptions& options, CommandOutput& output) {
  const bool option_form = !options.order.empty();
  std::vector<std::string> files = {options.file};
  if (option_form) files.insert(files.end(), options.arguments.begin(), options.arguments.end());
  if (!option_form && options.arguments.empty()) throw UsageError("NAME=VALUE is required");
  if (std::find(files.begin(), files.end(), std::string()) != files.end()) {
    throw UsageError("FILE: empty file name");
  }
  if (!options.output_file.empty() && files.size() > 1) {
    throw UsageError("--output: only with a single FILE");
  }
  std::vector<ValueEdit> edits;
  if (option_form) {
    edits = ParseEdits(options);
  } else {
    for (const Assignment& assignment : ParseAssignments(options.arguments)) {
      edits.push_back({EditKind::kAssign, {assignment.value_index}, assignment.value});
    }
  }
  WrittenFiles written;
  const std::size_t failed = ForEachFile(files, "set", output, [&](const std::string& file) {
    // Edited once, however many of its names are given: --scale twice
    // would square the factor.
    if (const std::optional<std::string> earlier = written.TakenBefore(file)) {
      output.Warn(ShownField(file) + ": same file as " + ShownField(*earlier) + "; skipped");
      return;
    }
    SetFile(file, options.output_file, edits);
    written.Written(file);
  });
  return failed == 0 ? kExitSuccess : kExitError;
}

CommandRun DeclareSet(CLI::App& command) {
  auto options = std::make_shared<SetOptions>();
  AddFile(command, "FILE", options->file, CompleteRecordHelp())->required();
  command.add_option("NAME=VALUE", options->arguments,
                     "Assignments, such as soilw1=0.25; with --assign: more FILEs");
  CLI::Option* assign =
      command
          .add_option("--assign", options->assign,
                      "NAME=VALUE to set in every FILE; once per assignment, and then every "
                      "argument without an option is a FILE")
          ->type_name("NAME=VALUE")
          ->allow_extra_args(false);
  CLI::Option* scale =
      command
          .add_option("--scale", options->scale,
                      "Multiply the values of PATTERN (a name or a pattern such as 'soil?c*') by "
                      "FACTOR in every FILE; as --assign, once per option")
          ->type_name("PATTERN=FACTOR")
          ->allow_extra_args(false);
  CLI::Option* add =
      command
          .add_option("--add", options->add,
                      "Add DELTA to the values of PATTERN in every FILE; as --scale")
          ->type_name("PATTERN=DELTA")
          ->allow_extra_args(false);
  AddFile(command, "-o,--output", options->output_file,
          "Write to OUT instead of FILE (one FILE only)");
  command.footer("--assign, --scale and --add apply in the order given; each changed value is one "
                 "multiplication or addition, rounded to nearest. A pattern that matches no name "
                 "is refused before any file is read. A result that is NaN or infinite, or a "
                 "value other than 0 that a factor other than 0 underflows to 0, leaves its file "
                 "as it was. Each file is replaced in one step or not at all. A file named twice, "
                 "or through a link beside its own name, is set once (\"same file as ...\"). A "
                 "file that fails is reported and keeps its bytes; the other files are still set, "
                 "and the exit status is 2.");
  // The edits in the order of the command line, across the three options.
  return [options, &command, assign, scale, add](CommandOutput& output) {
    options->order.clear();
    for (const CLI::Option* parsed : command.parse_order()) {
      if (parsed == assign) options->order.push_back(EditKind::kAssign);
      if (parsed == scale) options->order.push_back(EditKind::kScale);
      if (parsed == add) options->order.push_back(EditKind::kAdd);
    }
    return RunSet(*options, output);
  };
}

}  // namespace

CommandEntry SetCommand() {
  return {"set", "Set values by name in one or more files; replaces each in one step", DeclareSet};
}

}  // namespace restart::cli
