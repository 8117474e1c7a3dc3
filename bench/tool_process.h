// Running restart-tool as a whole process, for the benchmarks that time it
// as a user's script would, through the tests' one program runner.
#ifndef RESTART_BENCH_TOOL_PROCESS_H_
#define RESTART_BENCH_TOOL_PROCESS_H_

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace restart::bench {

// The tool of the same build: <build>/cli/restart-tool beside <build>/bench.
inline std::string ToolPath() {
  if (const char* path = std::getenv("RESTART_TOOL")) return path;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "cli" /
          "restart-tool")
      .string();
}

// Runs `tool` (or any program) to its end in `folder` (empty: here),
// output and errors to the null device; false when it does not run to an
// exit status of `expected`. The process's peak resident memory in KiB goes
// to `max_rss_kib` when given.
inline bool RunTool(const std::string& tool, const std::vector<std::string>& arguments, int expected,
                    const std::string& folder = "", long* max_rss_kib = nullptr) {
  const restart::testing::ProgramExit exit =
      restart::testing::RunProgram(tool, arguments, folder, restart::testing::ProgramStreams{});
  if (max_rss_kib != nullptr) *max_rss_kib = exit.peak_memory_kib;
  return exit.Exited() && exit.status == expected;
}

}  // namespace restart::bench

#endif  // RESTART_BENCH_TOOL_PROCESS_H_
