// restart-tool inflate: multiplicative inflation of an ensemble, as
// assimilation systems apply it: each member's deviation from the ensemble
// mean scaled by a factor, every member replaced whole.
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/description_option.h"
#include "cli/each_file.h"
#include "cli/file_arguments.h"
#include "cli/restart_io.h"
#include "restart/base/shown_field.h"
#include "restart/numerics/ensemble_stats.h"
#include "restart/numerics/value_bounds.h"
#include "restart/record/record_layout.h"
#include "restart/record/state_description.h"
#include "restart/text/exact_text.h"

namespace restart::cli {
namespace {

struct InflateOptions {
  FileArguments files;
  std::string factor;
  std::optional<std::string> description;
};

double ParseFactor(const std::string& text) {
  const ParsedValue parsed = ParseExactText(text);
  if (parsed.problem || !std::isfinite(parsed.value) || parsed.value <= 0) {
    throw UsageError("--factor: \"" + ShownField(text) + "\" is not a number > 0");
  }
  return parsed.value;
}

struct Member {
  std::string path;
  std::vector<double> values;
};

// The member's values inflated, or why it is refused: a value that would
// leave the doubles, or leave the bounds it lies within (value_bounds.h: a
// pool below 0, or beyond the valid_min or valid_max a description gives).
std::vector<double> Inflated(const Member& member, const std::vector<double>& means,
                             double factor, const StateDescription& description) {
  std::vector<double> values(member.values.size());
  for (int k = 0; k < kValueCount; ++k) {
    const auto at = static_cast<std::size_t>(k);
    const double before = member.values[at];
    const double after = InflatedValue(before, means[at], factor);
    const std::string name(kVariableNames[at]);
    if (std::isfinite(before) && !std::isfinite(after)) {
      throw ToolError(ShownField(member.path) + ": " + name + " would become " + ExactText(after) +
                      "; not inflated");
    }
    const VariableDescription& variable = description.Variable(k);
    if (const std::optional<OutOfBounds> outside = FindOutOfBounds(variable, after);
        outside && WithinBounds(variable, before)) {
      throw ToolError(ShownField(member.path) + ": " + name + " would become " + ExactText(after) +
                      ", " + OutOfBoundsText(variable.kind, *outside) + "; not inflated");
    }
    values[at] = after;
  }
  return values;
}

// Every member is read before any is written: the mean needs them all, so
// one that cannot be read ends the command with no file changed. A member
// refused (or failing to write) keeps its bytes and is reported; the others
// are still inflated, and the exit status is then 2.
int RunInflate(const InflateOptions& options, CommandOutput& output) {
  FileSource files = FilesOf(options.files);
  const double factor = ParseFactor(options.factor);
  const StateDescription description = ChosenDescription(options.description);
  std::vector<Member> members;
  const std::size_t unread = ForEachFile(files, "inflate", output, [&](const std::string& path) {
    members.push_back({path, ReadCompleteRecord(path).values});
  });
  if (unread > 0) {
    throw ToolError(std::to_string(unread) + " of " + std::to_string(unread + members.size()) +
                    " members could not be read; no member inflated");
  }
  if (members.size() < 2) throw UsageError("an ensemble needs at least 2 members");

  std::vector<double> table;
  table.reserve(members.size() * kValueCount);
  for (const Member& member : members) table.insert(table.end(), member.values.begin(), member.values.end());
  std::vector<double> means;
  for (const EnsembleFigures& figures : MeasureEnsembleRows(table, kValueCount)) {
    means.push_back(figures.mean);
  }
  table = {};

  std::size_t next = 0;
  std::vector<std::string> paths;
  for (const Member& member : members) paths.push_back(member.path);
  const std::size_t failed = ForEachFile(paths, "inflate", output, [&](const std::string& path) {
    const Member& member = members[next++];
    const std::vector<double> values = Inflated(member, means, factor, description);
    // A factor of 1, or a member at the mean, changes nothing: no write.
    if (std::memcmp(values.data(), member.values.data(), values.size() * sizeof(double)) != 0) {
      ReplaceEditedRecord(path, member.values, values);
    }
  });
  return failed == 0 ? kExitSuccess : kExitError;
}

CommandRun DeclareInflate(CLI::App& command) {
  auto options = std::make_shared<InflateOptions>();
  AddFileArguments(command, options->files, CompleteRecordHelp("the members, each replaced"),
                   "Also the members");
  command.add_option("--factor", options->factor, "F > 0: each deviation from the mean times F")
      ->type_name("F")
      ->required();
  AddDescription(command, options->description);
  command.footer(
      "Each value becomes mean + F * (value - mean), the mean that stats --mean writes (over "
      "the members' finite values), computed exactly and rounded once: F = 1 leaves every byte, "
      "F = 2 doubles each deviation exactly wherever the result is a double. NaN and infinite "
      "values, and variables with no finite value, are kept as they are. A member whose value "
      "would become infinite, or leave its bounds (below 0 for a pool, below the description's "
      "valid_min or above its valid_max), is refused with the variable's name and keeps its "
      "bytes; the others are still replaced, each only while it still holds what was read. Every "
      "member is read first: one that cannot be read changes no file. Exit status 0 when every "
      "member is inflated, 2 otherwise.");
  return RunOver(options, RunInflate);
}

}  // namespace

CommandEntry InflateCommand() {
  return {"inflate", "Scale each member's deviation from the ensemble mean by a factor",
          DeclareInflate};
}

}  // namespace restart::cli
