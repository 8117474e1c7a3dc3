// restart-tool: scripted work on restart files, by name, exact to the bit.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/names.h"
#include "cli/text_file.h"
#include "cli/tool_error.h"

namespace {

using restart::cli::CommandOutput;

constexpr int kExitError = 2;
constexpr const char* kToolName = "restart-tool";

void PrintError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kToolName, restart::cli::ShownText(message).c_str());
}

// The command whose --help a usage error points to: the deepest one parsed.
std::string HelpCommand(const CLI::App& app) {
  std::string command = kToolName;
  for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
  return command + " --help";
}

// Refuses an empty file name at once: the file layer would open no file for
// it and read nothing.
CLI::Validator NonEmptyName() {
  return CLI::Validator(
      [](std::string& name) { return name.empty() ? std::string("empty file name") : std::string(); },
      "", "NonEmpty");
}

// A first word that names no command: say so, with the closest command.
std::string UnknownCommandMessage(const CLI::App& app, const std::string& word) {
  std::string message = "unknown command \"" + word + "\"";
  const CLI::App* closest = nullptr;
  int best = 3;  // three or more edits away is no likely typo
  for (const CLI::App* sub : app.get_subcommands({})) {
    const int distance = restart::cli::EditDistance(word, sub->get_name());
    if (distance < best) {
      best = distance;
      closest = sub;
    }
  }
  if (closest != nullptr) message += " (did you mean " + closest->get_name() + "?)";
  return message;
}

// 0, or the errno of the failed write.
int WriteStandardOutput(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return 0;
  }
  return errno != 0 ? errno : EIO;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Reads, compares and edits restart files of the soil-vegetation model by name, "
               "exact to the bit. Values are written with \".\" whatever the locale.",
               kToolName};
  app.set_version_flag("--version", std::string(kToolName) + " " RESTART_TOOL_VERSION);
  app.require_subcommand(1);
  app.footer("Exit status: 0 on success (diff: no value differs), 1 when diff finds differences, "
             "2 on any error.");

  std::string file, other, target, format = "table", rtol, atol;
  std::vector<std::string> names, assignments;
  bool bits = false;

  CLI::App* show = app.add_subcommand("show", "List every value: row, name, value");
  show->add_option("FILE", file, "Restart file")->required()->check(NonEmptyName());
  show->add_option("--format", format, "table (default), tsv, csv or json")
      ->check(CLI::IsMember({"table", "tsv", "csv", "json"}));
  show->add_flag("--bits", bits, "Add the 16 hex digits of each 64-bit pattern");

  CLI::App* get = app.add_subcommand("get", "Print the values of NAMEs, one per line");
  get->add_option("FILE", file, "Restart file")->required()->check(NonEmptyName());
  get->add_option("NAME", names, "State variable names, such as soilw1")->required();

  CLI::App* set = app.add_subcommand("set", "Set values by name; replaces the file in one step");
  set->add_option("FILE", file, "Restart file of 361 values")->required()->check(NonEmptyName());
  set->add_option("NAME=VALUE", assignments, "Assignments, such as soilw1=0.25")->required();
  set->add_option("-o,--output", target, "Write to OUT instead of FILE")->check(NonEmptyName());

  CLI::App* diff = app.add_subcommand("diff", "Show the values that differ between A and B");
  diff->add_option("A", file, "First restart file")->required()->check(NonEmptyName());
  diff->add_option("B", other, "Second restart file")->required()->check(NonEmptyName());
  CLI::Option* rtol_option = diff->add_option("--rtol", rtol, "Relative tolerance (default: compare bit patterns)");
  CLI::Option* atol_option = diff->add_option("--atol", atol, "Absolute tolerance (default: compare bit patterns)");

  CLI::App* export_command = app.add_subcommand("export", "Write the values as CSV name,value");
  export_command->add_option("FILE", file, "Restart file of 361 values")
      ->required()
      ->check(NonEmptyName());
  export_command->add_option("-o,--output", target, "CSV file (default, or -: standard output)")
      ->check(NonEmptyName());

  CLI::App* import = app.add_subcommand("import", "Write a restart file from CSV name,value");
  import->add_option("IN", other, "CSV file, - for standard input")->required()->check(NonEmptyName());
  import->add_option("-o,--output", target, "Restart file to write")->required()->check(NonEmptyName());

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-') {
      PrintError(UnknownCommandMessage(app, argv[1]) + "; see " + HelpCommand(app));
      return kExitError;
    }
    PrintError(std::string(e.what()) + "; see " + HelpCommand(app));
    return kExitError;
  }

  CommandOutput output;
  int status = 0;
  try {
    if (*show) {
      status = restart::cli::RunShow(file, *restart::cli::ShowFormatOfName(format), bits, output);
    } else if (*get) {
      status = restart::cli::RunGet(file, names, output);
    } else if (*set) {
      status = restart::cli::RunSet(file, assignments, target, output);
    } else if (*diff) {
      std::optional<restart::cli::Tolerance> tolerance;
      if (*rtol_option || *atol_option) {
        tolerance.emplace();
        if (*rtol_option) tolerance->rtol = restart::cli::ParseToleranceArgument("--rtol", rtol);
        if (*atol_option) tolerance->atol = restart::cli::ParseToleranceArgument("--atol", atol);
      }
      status = restart::cli::RunDiff(file, other, tolerance, output);
    } else if (*export_command) {
      status = restart::cli::RunExport(file, target, output);
    } else if (*import) {
      status = restart::cli::RunImport(other, target, output);
    }
  } catch (const restart::cli::UsageError& e) {
    for (const std::string& warning : output.warnings) PrintError(warning);
    PrintError(std::string(e.what()) + "; see " + HelpCommand(app));
    return kExitError;
  } catch (const restart::cli::ToolError& e) {
    for (const std::string& warning : output.warnings) PrintError(warning);
    PrintError(e.what());
    return kExitError;
  } catch (const std::exception& e) {
    PrintError(e.what());
    return kExitError;
  }
  for (const std::string& warning : output.warnings) PrintError(warning);
  if (const int error = WriteStandardOutput(output.out); error != 0) {
    PrintError("standard output: " + restart::cli::SystemErrorReason(error, ""));
    return kExitError;
  }
  return status;
}
