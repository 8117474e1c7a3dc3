#include "cli/command_table.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

#include "cli/table_format.h"
#include "cli/tool_error.h"

namespace restart::cli {
namespace {

// Refuses an empty file name at once: the file layer would open no file for
// it and read nothing.
CLI::Validator NonEmptyName() {
  return CLI::Validator(
      [](std::string& name) { return name.empty() ? std::string("empty file name") : std::string(); },
      "", "NonEmpty");
}

// "table (default), tsv, csv or json".
std::string FormatHelp(std::span<const ShowFormatName> formats) {
  std::string help = std::string(formats.front().name) + " (default)";
  for (std::size_t i = 1; i < formats.size(); ++i) {
    help += i + 1 == formats.size() ? " or " : ", ";
    help += formats[i].name;
  }
  return help;
}

// Declares --format over one of the lists of formats, into
// `options->format`; the list's first is the default. A name not in the
// list is quoted cut, as every message quotes a field.
template <typename Options>
void DeclareFormat(CLI::App& command, std::span<const ShowFormatName> formats,
                   const std::shared_ptr<Options>& options) {
  options->format = formats.front().format;
  command
      .add_option_function<std::string>(
          "--format",
          [options, formats](const std::string& name) {
            for (const ShowFormatName& entry : formats) {
              if (entry.name == name) options->format = entry.format;
            }
          },
          FormatHelp(formats))
      ->check(CLI::Validator(
          [formats](std::string& name) {
            std::string names;
            for (const ShowFormatName& entry : formats) {
              if (entry.name == name) return std::string();
              names += names.empty() ? "{" : ",";
              names += entry.name;
            }
            return ShownField(name) + " not in " + names + "}";
          },
          "", "Format"));
}

// The options live as long as the run that reads them.
template <typename Options, typename Run>
CommandRun RunOver(std::shared_ptr<Options> options, Run run) {
  return [options = std::move(options), run](CommandOutput& output) { return run(*options, output); };
}

CommandRun DeclareShow(CLI::App& command) {
  auto options = std::make_shared<ShowOptions>();
  command.add_option("FILE", options->file, "Restart file")->required()->check(NonEmptyName());
  DeclareFormat(command, kShowFormatNames, options);
  command.add_flag("--bits", options->bits, "Add the 16 hex digits of each 64-bit pattern");
  return RunOver(options, RunShow);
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
  command.add_option("NAME=VALUE", options->arguments,
                     "Assignments, such as soilw1=0.25; with --assign: more FILEs");
  command
      .add_option("--assign", options->assign,
                  "NAME=VALUE to set in every FILE; once per assignment, and then every "
                  "argument without an option is a FILE")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  command
      .add_option("-o,--output", options->output_file, "Write to OUT instead of FILE (one FILE only)")
      ->check(NonEmptyName());
  command.footer("Each file is replaced in one step or not at all. A file that fails is reported "
                 "and keeps its bytes; the other files are still set, and the exit status is 2.");
  return RunOver(options, RunSet);
}

CommandRun DeclareDiff(CLI::App& command) {
  auto options = std::make_shared<DiffOptions>();
  command.add_option("BASE", options->base, "Restart file to compare with")
      ->required()
      ->check(NonEmptyName());
  command.add_option("FILE", options->files, "Restart files, each compared with BASE")
      ->required()
      ->check(NonEmptyName());
  command.add_option("--rtol", options->rtol, "Relative tolerance (default: compare bit patterns)");
  command.add_option("--atol", options->atol, "Absolute tolerance (default: compare bit patterns)");
  command.add_flag("-v,--verbose", options->verbose,
                   "With several FILEs, list the differing values of each, not just its summary");
  command.footer("With one FILE: the differing values and \"N of M values differ\". With several: "
                 "a line \"FILE: N of M values differ\" for each. Exit status 0 when no value "
                 "differs, 1 when some do, 2 when a file cannot be read (the others are still "
                 "compared).");
  return RunOver(options, RunDiff);
}

CommandRun DeclareExport(CLI::App& command) {
  auto options = std::make_shared<ExportOptions>();
  command.add_option("FILE", options->file, "Restart file of 361 values")
      ->required()
      ->check(NonEmptyName());
  command.add_option("-o,--output", options->output_file, "CSV file (default, or -: standard output)")
      ->check(NonEmptyName());
  command.add_flag("--force", options->force,
                   "Replace --output even when it is no CSV of this tool (header name,value)");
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

CommandRun DeclareTable(CLI::App& command) {
  auto options = std::make_shared<TableOptions>();
  command.add_option("FILE", options->files, "Restart files, one row each")->check(NonEmptyName());
  command
      .add_option("--files-from", options->files_from,
                  "Also the files listed in LIST, one path per line (-: standard input)")
      ->type_name("LIST")
      ->check(NonEmptyName());
  command
      .add_option("--names", options->names,
                  "Columns: names or patterns such as soilw* (* ? [a-z]), comma-separated, "
                  "in file order whatever the order given (default: all 361)")
      ->type_name("NAMES")
      ->delimiter(',')
      ->allow_extra_args(false);
  DeclareFormat(command, kTableFormatNames, options);
  command.footer("The first column is the file's path as given. A file that cannot be read, or "
                 "that holds fewer values than a chosen column needs, is reported on stderr and "
                 "its row left out; the others go on. Exit status 0 when every file is listed, 1 "
                 "when some failed, 2 on a usage error.");
  return RunOver(options, RunTable);
}

constexpr CommandEntry kCommands[] = {
    {"show", "List every value: row, name, value", DeclareShow},
    {"get", "Print the values of NAMEs, one per line", DeclareGet},
    {"set", "Set values by name in one or more files; replaces each in one step", DeclareSet},
    {"diff", "Show the values that differ between BASE and each FILE", DeclareDiff},
    {"export", "Write the values as CSV name,value", DeclareExport},
    {"import", "Write a restart file from CSV name,value", DeclareImport},
    {"table", "One row per file, one column per chosen value: csv, tsv or json", DeclareTable},
};

}  // namespace

std::span<const CommandEntry> Commands() { return kCommands; }

}  // namespace restart::cli
