// Whole restart-tool processes on 361-value files: start, parse, read, print
// and exit, as a shell loop over many files pays for them; one table over an
// ensemble of 10,000 files against cat of the same files and against one get
// process per file; and the bounds on hostile input: a 64 MiB CSV of commas
// and a 16 MiB list of 8 million missing files, by peak memory
// (max_rss_kib).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/record_file.h"
#include "bench/tool_process.h"
#include "restart/record/record_layout.h"

namespace {

namespace fs = std::filesystem;
using restart::bench::RunTool;
using restart::bench::ToolPath;

fs::path WriteRecord(const std::string& name, double offset,
                     const fs::path& folder = fs::temp_directory_path()) {
  const fs::path path = folder / name;
  std::vector<double> values;
  for (int k = 0; k < restart::kValueCount; ++k) {
    // Values of every size, so that the texts are not all short.
    values.push_back((k % 7 == 0 ? offset : 0.0) + (k + 1) / 3.0 * std::ldexp(1.0, k % 60 - 30));
  }
  restart::bench::WriteRecordFile(path, values);
  return path;
}

void RunProcesses(benchmark::State& state, const std::vector<std::string>& arguments, int expected) {
  const std::string tool = ToolPath();
  long max_rss_kib = 0;
  for (auto _ : state) {
    if (!RunTool(tool, arguments, expected, "", &max_rss_kib)) {
      state.SkipWithError(("cannot run " + tool).c_str());
      return;
    }
  }
  state.counters["max_rss_kib"] = static_cast<double>(max_rss_kib);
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

// A sparse file of 2^23 values (64 MiB) is read in chunks and listed as it
// goes: its max_rss_kib should stay near that of one record's show.
void BM_ShowHugeFileProcess(benchmark::State& state) {
  const fs::path path = fs::temp_directory_path() / "restart-bench-huge.rst";
  { std::ofstream create(path, std::ios::binary | std::ios::trunc); }
  fs::resize_file(path, std::uintmax_t{restart::kRecordSize} << 23);
  RunProcesses(state, {"show", path.string(), "--format", "csv"}, 0);
}

void BM_DiffProcess(benchmark::State& state) {
  const std::string a = WriteRecord("restart-bench-a.rst", 0).string();
  const std::string b = WriteRecord("restart-bench-b.rst", 0.5).string();
  RunProcesses(state, {"diff", a, b}, 1);
}

constexpr int kEnsembleFiles = 10000;

// "site00042.rst": file number `i` of the ensemble.
std::string SiteName(int i) {
  const std::string number = std::to_string(i);
  return "site" + std::string(5 - number.size(), '0') + number + ".rst";
}

// The folder of the ensemble, made once.
const fs::path& EnsembleFolder() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() / "restart-bench-ensemble";
    fs::create_directories(path);
    for (int i = 0; i < kEnsembleFiles; ++i) WriteRecord(SiteName(i), i * 0.001, path);
    return path;
  }();
  return folder;
}

// The ensemble's file names, relative to its folder, after `arguments`.
std::vector<std::string> WithEnsemble(std::vector<std::string> arguments) {
  for (int i = 0; i < kEnsembleFiles; ++i) arguments.push_back(SiteName(i));
  return arguments;
}

void RunInEnsemble(benchmark::State& state, const std::string& program,
                   const std::vector<std::string>& arguments) {
  const std::string folder = EnsembleFolder().string();
  for (auto _ : state) {
    if (!RunTool(program, arguments, 0, folder)) {
      state.SkipWithError(("cannot run " + program).c_str());
      return;
    }
  }
  state.counters["files"] = kEnsembleFiles;
}

// The floor: reading the same files with one cat process.
void BM_CatEnsemble(benchmark::State& state) {
  RunInEnsemble(state, "/bin/cat", WithEnsemble({}));
}

void BM_TableEnsembleTwoNames(benchmark::State& state) {
  RunInEnsemble(state, ToolPath(), WithEnsemble({"table", "--names", "soilw1,soilw2"}));
}

void BM_TableEnsembleAllNames(benchmark::State& state) {
  RunInEnsemble(state, ToolPath(), WithEnsemble({"table"}));
}

// What table replaces: one get process per file, as a shell loop runs them.
void BM_GetPerFileEnsemble(benchmark::State& state) {
  const std::string tool = ToolPath();
  const std::string folder = EnsembleFolder().string();
  const std::vector<std::string> files = WithEnsemble({});
  for (auto _ : state) {
    for (const std::string& file : files) {
      if (!RunTool(tool, {"get", file, "soilw1", "soilw2"}, 0, folder)) {
        state.SkipWithError(("cannot run " + tool).c_str());
        return;
      }
    }
  }
  state.counters["files"] = kEnsembleFiles;
}

// A file of `bytes` bytes: `head`, then `fill` repeated; made once.
std::string WriteFilled(const std::string& name, const std::string& head, const std::string& fill,
                        std::size_t bytes) {
  const fs::path path = fs::temp_directory_path() / name;
  if (fs::exists(path) && fs::file_size(path) == bytes) return path.string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << head;
  std::string block;
  while (block.size() < (std::size_t{1} << 20)) block += fill;
  std::size_t left = bytes - head.size();
  while (left > 0) {
    const std::size_t part = std::min(left, block.size() - block.size() % fill.size());
    out.write(block.data(), static_cast<std::streamsize>(part));
    left -= part;
  }
  return path.string();
}

constexpr std::size_t kHostileCsvBytes = std::size_t{64} << 20;

// A header, then one line of 64 Mi fields: refused as a line of the wrong
// number of fields; max_rss_kib should stay a small multiple of 64 MiB.
void BM_ImportCsvOfCommasProcess(benchmark::State& state) {
  const std::string csv =
      WriteFilled("restart-bench-commas.csv", "name,value\n", ",", kHostileCsvBytes);
  const std::string target = (fs::temp_directory_path() / "restart-bench-commas.rst").string();
  RunProcesses(state, {"import", csv, "--output", target}, 2);
}

// A header of 64 Mi fields: refused at its first.
void BM_ImportCsvHeaderOfCommasProcess(benchmark::State& state) {
  const std::string csv =
      WriteFilled("restart-bench-comma-header.csv", "", ",", kHostileCsvBytes);
  const std::string target = (fs::temp_directory_path() / "restart-bench-commas.rst").string();
  RunProcesses(state, {"import", csv, "--output", target}, 2);
}

// 8 Mi lines, each a missing file: each is reported as it fails and
// forgotten, so max_rss_kib should not grow with the list.
void BM_TableLongListProcess(benchmark::State& state) {
  const std::string list =
      WriteFilled("restart-bench-list.txt", "", "x\n", std::size_t{16} << 20);
  RunProcesses(state, {"table", "--files-from", list, "--names", "soilw1"}, 1);
}

// The median of repeated runs is the figure to report.
BENCHMARK(BM_VersionProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShowProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShowJsonBitsProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShowHugeFileProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_DiffProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_CatEnsemble)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_TableEnsembleTwoNames)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_TableEnsembleAllNames)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportCsvOfCommasProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportCsvHeaderOfCommasProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TableLongListProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
// 10,000 processes take 10 s or more: one run.
BENCHMARK(BM_GetPerFileEnsemble)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
