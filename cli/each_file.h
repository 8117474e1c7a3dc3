// The loop of the commands over many files (table, diff, set).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/progress.h"
#include "cli/tool_error.h"

namespace restart::cli {

// Runs `work(path)` on each of `files` in turn under a progress line. A
// file whose work fails (ToolError, memory running out) is reported as a
// warning and the next one goes on; OutputError ends the loop. Gives how
// many failed.
template <typename Work>
std::size_t ForEachFile(const std::vector<std::string>& files, std::string_view command,
                        CommandOutput& output, Work work) {
  Progress progress(command, files.size());
  output.progress = &progress;
  struct Detach {
    CommandOutput& output;
    ~Detach() { output.progress = nullptr; }
  } detach{output};
  std::size_t failed = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    progress.Step(i);
    try {
      NamingMemoryFailure(files[i], [&] { work(files[i]); });
    } catch (const OutputError&) {
      throw;
    } catch (const ToolError& error) {
      output.warnings.emplace_back(error.what());
      ++failed;
    }
    output.FlushLarge();
  }
  progress.Step(files.size());
  return failed;
}

}  // namespace restart::cli
