// What every subcommand of restart-tool shares: its output, its exit
// statuses, and its entry in the one table of commands (command_table.h).
//
// A command appends what it prints to `out` (standard output), hands its
// warnings to Warn (one line each, for standard error), and returns the
// exit status. Failures are raised as ToolError (exit status
// kExitError), UsageError for arguments that cannot be run as given; a
// command that fails has replaced no file. The commands over many files
// (table, diff of several files, set of several files) instead report a file
// that fails as a warning, leave it as it was and go on with the others.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/tool_error.h"

namespace CLI {
class App;
}

namespace restart::cli {

inline constexpr int kExitSuccess = 0;
// diff: some values differ; table: some files failed.
inline constexpr int kExitSome = 1;
inline constexpr int kExitError = 2;

class Progress;

// Standard output that cannot be written: the end of the whole command, not
// the failure of the file at hand.
class OutputError : public ToolError {
 public:
  using ToolError::ToolError;
};

struct CommandOutput {
  std::string out;
  // The warnings, when there is no warning sink.
  std::vector<std::string> warnings;

  // Where each warning goes as it happens (standard error), so that the
  // user sees a failure while a long run goes on, and a run of many
  // failures keeps none of them. Without a sink they are kept in
  // `warnings`.
  std::function<void(std::string_view warning)> warn_sink;

  // Where `out` goes while the command runs, once it has grown large; it
  // raises OutputError when the text cannot be written. Without a sink
  // `out` is kept whole.
  std::function<void(std::string_view text)> sink;

  // The progress line of the running command, if any: cleared before
  // output goes to the sink, which may be the same terminal.
  Progress* progress = nullptr;

  // Hands `warning` to the warning sink (clearing the progress line first,
  // which may be on the same terminal) or keeps it; nothing when empty.
  void Warn(std::string warning);

  // Hands `out` to the sink when it holds more than kOutputChunkBytes, so a
  // long listing costs no more memory than that.
  void FlushLarge();

  static constexpr std::size_t kOutputChunkBytes = std::size_t{1} << 20;
};

// Runs a command over the options it was declared with; the exit status.
using CommandRun = std::function<int(CommandOutput& output)>;

struct CommandEntry {
  std::string_view name;
  std::string_view help;
  // Declares the command's options on `command` (bound to an options struct
  // of its own) and returns the run that reads them once the command line
  // has been parsed.
  CommandRun (*declare)(CLI::App& command);
};

}  // namespace restart::cli
