#include "cli/command_table.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

namespace restart::cli {
namespace {

// Refuses an empty file name at once: the file layer would open no file for
// it and read nothing.
CLI::Validator NonEmptyName() {
  return CLI::Validator(
      [](std::string& name) { return name.empty() ? std::string("empty file name") : std::string(); },
      "", "NonEmpty");
}

// The formats of `show`, from their one list.
std::vector<std::string> FormatNames() {
  std::vector<std::string> names;
  for (const ShowFormatName& entry : kShowFormatNames) names.emplace_back(entry.name);
  return names;
}

// "table (default), tsv, csv or json".
std::string FormatHelp(const std::vector<std::string>& names) {
  std::string help = names.front() + " (default)";
  for (std::size_t i = 1; i < names.size(); ++i) {
    help += (i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return help;
}

// The options live as long as the run that reads them.
template <typename Options, typename Run>
CommandRun RunOver(std::shared_ptr<Options> options, Run run) {
  return [options = std::move(options), run](CommandOutput& output) { return run(*options, output); };
}

CommandRun DeclareShow(CLI::App& command) {
  auto options = std::make_shared<ShowOptions>();
  auto format = std::make_shared<std::string>(kShowFormatNames[0].name);
  command.add_option("FILE", options->file, "Restart file")->required()->check(NonEmptyName());
  const std::vector<std::string> formats = FormatNames();
  command.add_option("--format", *format, FormatHelp(formats))->check(CLI::IsMember(formats));
  command.add_flag("--bits", options->bits, "Add the 16 hex digits of each 64-bit pattern");
  return [options, format](CommandOutput& output) {
    options->format = *ShowFormatOfName(*format);  // checked by IsMember above
    return RunShow(*options, output);
  };
}

CommandRun DeclareGet(CLI::App& command) {
  auto options = std::make_shared<GetOptions>();
  command.add_option("FILE", options->file, "Restart file")->required()->check(NonEmptyName());
  command.add_option("NAME", options->names, "State variable names, such as soilw1")->required();
  return RunOver(options, RunGet);
}

CommandRun DeclareSet(CLI::App& command) {
  auto options = std::make_shared<SetOptions>();
  command.add_option("FILE", options->file, "Restart file of 361 values")
      ->required()
      ->check(NonEmptyName());
  command.add_option("NAME=VALUE", options->assignments, "Assignments, such as soilw1=0.25")
      ->required();
  command.add_option("-o,--output", options->output_file, "Write to OUT instead of FILE")
      ->check(NonEmptyName());
  return RunOver(options, [](const SetOptions& o, CommandOutput&) { return RunSet(o); });
}

CommandRun DeclareDiff(CLI::App& command) {
  auto options = std::make_shared<DiffOptions>();
  command.add_option("A", options->a, "First restart file")->required()->check(NonEmptyName());
  command.add_option("B", options->b, "Second restart file")->required()->check(NonEmptyName());
  command.add_option("--rtol", options->rtol, "Relative tolerance (default: compare bit patterns)");
  command.add_option("--atol", options->atol, "Absolute tolerance (default: compare bit patterns)");
  return RunOver(options, RunDiff);
}

CommandRun DeclareExport(CLI::App& command) {
  auto options = std::make_shared<ExportOptions>();
  command.add_option("FILE", options->file, "Restart file of 361 values")
      ->required()
      ->check(NonEmptyName());
  command.add_option("-o,--output", options->output_file, "CSV file (default, or -: standard output)")
      ->check(NonEmptyName());
  return RunOver(options, RunExport);
}

CommandRun DeclareImport(CLI::App& command) {
  auto options = std::make_shared<ImportOptions>();
  command.add_option("IN", options->csv_file, "CSV file, - for standard input")
      ->required()
      ->check(NonEmptyName());
  command.add_option("-o,--output", options->output_file, "Restart file to write")
      ->required()
      ->check(NonEmptyName());
  return RunOver(options, [](const ImportOptions& o, CommandOutput&) { return RunImport(o); });
}

constexpr CommandEntry kCommands[] = {
    {"show", "List every value: row, name, value", DeclareShow},
    {"get", "Print the values of NAMEs, one per line", DeclareGet},
    {"set", "Set values by name; replaces the file in one step", DeclareSet},
    {"diff", "Show the values that differ between A and B", DeclareDiff},
    {"export", "Write the values as CSV name,value", DeclareExport},
    {"import", "Write a restart file from CSV name,value", DeclareImport},
};

}  // namespace

std::span<const CommandEntry> Commands() { return kCommands; }

}  // namespace restart::cli
