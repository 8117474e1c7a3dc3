// restart-tool: scripted work on restart files, by name, exact to the bit.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/command_table.h"
#include "cli/tool_error.h"
#include "restart/base/shown_text.h"
#include "restart/files/console.h"
#include "restart/files/failure_text.h"
#include "restart/files/io_error.h"
#include "restart/record/variable_names.h"

namespace {

using restart::cli::CommandOutput;
using restart::cli::kExitError;

constexpr const char* kToolName = "restart-tool";

void PrintError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kToolName, restart::ShownText(message).c_str());
}

// The command whose --help a usage error points to: the deepest one parsed.
std::string HelpCommand(const CLI::App& app) {
  std::string command = kToolName;
  for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
  return command + " --help";
}

// A first word that names no command: say so, with the closest command.
std::string UnknownCommandMessage(const CLI::App& app, const std::string& word) {
  std::string message = "unknown command \"" + restart::ShownField(word) + "\"";
  const CLI::App* closest = nullptr;
  int best = 3;  // three or more edits away is no likely typo
  for (const CLI::App* sub : app.get_subcommands({})) {
    const int distance = restart::EditDistance(word, sub->get_name());
    if (distance < best) {
      best = distance;
      closest = sub;
    }
  }
  if (closest != nullptr) message += " (did you mean " + closest->get_name() + "?)";
  return message;
}

// `message` with each long argument, and each long value of an
// "--option=value", cut where the message repeats it, as every message
// quotes a field: CLI11's own messages ("Could not convert: --bits = ...")
// repeat what they were given whole.
std::string CutArguments(std::string message, const std::vector<std::string>& arguments) {
  std::vector<std::string_view> long_pieces;
  for (std::string_view argument : arguments) {
    if (argument.size() > restart::kShownFieldBytes) long_pieces.push_back(argument);
    if (const std::size_t equals = argument.find('=');
        argument.starts_with('-') && equals != std::string_view::npos &&
        argument.size() - equals - 1 > restart::kShownFieldBytes) {
      long_pieces.push_back(argument.substr(equals + 1));
    }
  }
  // The whole arguments first: they hold the values.
  std::sort(long_pieces.begin(), long_pieces.end(),
            [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  for (std::string_view piece : long_pieces) {
    const std::string shown = restart::ShownField(piece);
    for (std::size_t at = message.find(piece); at != std::string::npos;
         at = message.find(piece, at + shown.size())) {
      message.replace(at, piece.size(), shown);
    }
  }
  return message;
}

// What is wrong with a command line that CLI11 refused; `arguments` are
// the program's, its name first.
std::string ParseFailure(const CLI::App& app, const CLI::ParseError& error,
                         const std::vector<std::string>& arguments) {
  if (app.get_subcommands().empty() && arguments.size() > 1 && !arguments[1].starts_with('-')) {
    return UnknownCommandMessage(app, arguments[1]);
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    // CLI11's own message would repeat each argument whole.
    std::string extras;
    for (const CLI::App* command : app.get_subcommands()) {
      for (const std::string& extra : command->remaining()) {
        extras += " \"" + restart::ShownField(extra) + "\"";
      }
    }
    if (!extras.empty()) return "unexpected argument" + extras;
  }
  return CutArguments(error.what(), arguments);
}

// 0, or the errno of the failed write.
int WriteStandardOutput(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return 0;
  }
  return errno != 0 ? errno : EIO;
}

// In the core's words, as every file failure: "Disk Full", "Access denied", ...
std::string StandardOutputFailure(int write_error) {
  return "standard output: " + restart::IoFailureReason(restart::IoCodeFromErrno(write_error));
}

// The one way out: the warnings a command kept (none once the warnings go
// out as they happen), then its error or the rest of its output, and the
// exit status.
int Finish(const CommandOutput& output, int status, const std::optional<std::string>& error) {
  for (const std::string& warning : output.warnings) PrintError(warning);
  if (error) {
    PrintError(*error);
    return kExitError;
  }
  if (const int write_error = WriteStandardOutput(output.out); write_error != 0) {
    PrintError(StandardOutputFailure(write_error));
    return kExitError;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  restart::UseUtf8Console();
  restart::IgnoreFileSizeSignal();  // over ulimit -f: "Disk Full", not a killed half-write
  // UTF-8 on every system, so that a file name outside the ANSI code page
  // reaches the core whole.
  const std::vector<std::string> arguments = restart::ProgramArguments(argc, argv);
  std::vector<const char*> words;
  for (const std::string& argument : arguments) words.push_back(argument.c_str());

  CLI::App app{"Reads, compares and edits restart files of the soil-vegetation model by name, "
               "exact to the bit. Values are written with \".\" whatever the locale.",
               kToolName};
  app.set_version_flag("--version",
                       std::string(kToolName) + " " RESTART_VERSION "\n" RESTART_LICENSE_LINE);
  app.require_subcommand(1);
  app.footer("Exit status: 0 on success (diff: no value differs), 1 when diff finds differences, "
             "table, stats or export --format netcdf leaves out a file that failed, check "
             "finds something or drift exceeds --max-rel, 2 on any other error.");

  struct Declared {
    CLI::App* command;
    restart::cli::CommandRun run;
  };
  std::vector<Declared> declared;
  for (const restart::cli::CommandEntry& entry : restart::cli::Commands()) {
    CLI::App* command = app.add_subcommand(std::string(entry.name), std::string(entry.help));
    declared.push_back({command, entry.declare(*command)});
  }

  CommandOutput output;
  output.warn_sink = [](std::string_view warning) { PrintError(std::string(warning)); };
  // A long listing goes out while the command runs.
  output.sink = [](std::string_view text) {
    if (const int write_error = WriteStandardOutput(text); write_error != 0) {
      throw restart::cli::OutputError(StandardOutputFailure(write_error));
    }
  };
  try {
    app.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return Finish(output, kExitError,
                  ParseFailure(app, e, arguments) + "; see " + HelpCommand(app));
  }

  int status = 0;
  std::optional<std::string> error;
  try {
    for (const Declared& each : declared) {
      if (each.command->parsed()) status = each.run(output);
    }
  } catch (const restart::cli::UsageError& e) {
    error = std::string(e.what()) + "; see " + HelpCommand(app);
  } catch (const std::bad_alloc&) {
    error = restart::IoErrorMessage(restart::io_code::kOutOfMemory);
  } catch (const restart::Exception& e) {
    error = restart::FailureReason(e);
  } catch (const std::exception& e) {
    error = e.what();
  }
  return Finish(output, status, error);
}
