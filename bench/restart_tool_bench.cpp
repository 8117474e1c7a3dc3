// Whole restart-tool processes on 361-value files: start, parse, read, print
// and exit, as a shell loop over many files pays for them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "restart/record_layout.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The tool of the same build: <build>/cli/restart-tool beside <build>/bench.
std::string ToolPath() {
  if (const char* path = std::getenv("RESTART_TOOL")) return path;
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "cli" / "restart-tool")
      .string();
}

fs::path WriteRecord(const std::string& name, double offset) {
  const fs::path path = fs::temp_directory_path() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int k = 0; k < restart::kValueCount; ++k) {
    // Values of every size, so that the texts are not all short.
    const double value = (k % 7 == 0 ? offset : 0.0) + (k + 1) / 3.0 * std::ldexp(1.0, k % 60 - 30);
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < restart::kRecordSize; ++i) out.put(static_cast<char>(bits >> (8 * i)));
  }
  return path;
}

// Runs the tool to completion, output to /dev/null; false when it fails to
// start or exits with a status other than `expected`.
bool RunTool(const std::string& tool, std::vector<std::string> arguments, int expected) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  arguments.insert(arguments.begin(), tool);
  std::vector<char*> argv;
  for (std::string& word : arguments) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == expected;
}

void RunProcesses(benchmark::State& state, const std::vector<std::string>& arguments, int expected) {
  const std::string tool = ToolPath();
  for (auto _ : state) {
    if (!RunTool(tool, arguments, expected)) {
      state.SkipWithError(("cannot run " + tool).c_str());
      return;
    }
  }
}

// Start-up and exit alone, as the floor under the figures below.
void BM_VersionProcess(benchmark::State& state) { RunProcesses(state, {"--version"}, 0); }

void BM_ShowProcess(benchmark::State& state) {
  RunProcesses(state, {"show", WriteRecord("restart-bench-a.rst", 0).string()}, 0);
}

void BM_ShowJsonBitsProcess(benchmark::State& state) {
  RunProcesses(state,
               {"show", WriteRecord("restart-bench-a.rst", 0).string(), "--format", "json", "--bits"},
               0);
}

void BM_DiffProcess(benchmark::State& state) {
  const std::string a = WriteRecord("restart-bench-a.rst", 0).string();
  const std::string b = WriteRecord("restart-bench-b.rst", 0.5).string();
  RunProcesses(state, {"diff", a, b}, 1);
}

// The median of repeated runs is the figure to report.
BENCHMARK(BM_VersionProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShowProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShowJsonBitsProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_DiffProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
