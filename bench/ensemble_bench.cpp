// Whole restart-tool processes over ensembles, each against the command it
// is measured by:
//   check over 10,000 files        vs table of all 361 names over them
//   export --format netcdf of them vs that table (at most 1.5 times)
//   stats over them (csv)          vs that table (at most 1.2 times)
//   check with a description       vs check without one
//   describe, as a file and as csv (a target of 10 ms each)
//   perturb of 1,000 members       vs set over 1,000 existing files
//   set --scale over 10,000 files  vs set --assign of as many values
// Every command that writes replaces each file through the core's replace.
// Run the pairs together (--benchmark_filter=Check, =Perturb, =Scale) and
// compare the medians (Check's table is also export's and stats' measure:
// --benchmark_filter='Check|Export|Stats').
#include <benchmark/benchmark.h>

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

constexpr int kEnsembleFiles = 10000;
constexpr int kMembers = 1000;

// A state of pools of hundreds, fractions and zeros, as a spun-up run
// leaves it; soil1c1 to soil1c10 are 1 (so that scaling them by 1 or
// setting them to 1 leaves every file as it was, run after run).
void WriteState(const fs::path& path, double offset) {
  std::vector<double> values;
  for (int k = 0; k < restart::kValueCount; ++k) {
    const std::string_view name = restart::kVariableNames[k];
    double value = name.ends_with("_transfer") ? 0 : 812.25 * (1 + k / 1000.0) + offset;
    if (name.starts_with("soil1c")) value = 1;
    values.push_back(value);
  }
  restart::bench::WriteRecordFile(path, values);
}

// "m00042.rst".
std::string FileName(int i) {
  const std::string number = std::to_string(i);
  std::string name = "m";  // not "m" + ...: GCC 12 warns of a false overlap there
  name.append(5 - number.size(), '0');
  return name + number + ".rst";
}

// The folder `name` under the temporary folder, with `count` states
// (m00001.rst ...), made once per run of the benchmarks.
fs::path Ensemble(const std::string& name, int count) {
  const fs::path folder = fs::temp_directory_path() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (int i = 1; i <= count; ++i) WriteState(folder / FileName(i), i * 0.001);
  return folder;
}

std::vector<std::string> Files(int count) {
  std::vector<std::string> files;
  for (int i = 1; i <= count; ++i) files.push_back(FileName(i));
  return files;
}

// Runs the tool with `arguments` in `folder`; false unless it exits with
// status 0.
bool RunTool(const fs::path& folder, const std::vector<std::string>& arguments) {
  static const std::string tool = restart::bench::ToolPath();
  return restart::bench::RunTool(tool, arguments, 0, folder.string());
}

void Measure(benchmark::State& state, const fs::path& folder, const std::vector<std::string>& arguments,
             int files) {
  for (auto _ : state) {
    if (!RunTool(folder, arguments)) {
      state.SkipWithError("restart-tool failed");
      return;
    }
  }
  state.counters["files"] = files;
}

template <typename... Words>
std::vector<std::string> With(std::vector<std::string> files, Words... words) {
  files.insert(files.begin(), {words...});
  return files;
}

const fs::path& ReadEnsemble() {
  static const fs::path folder = Ensemble("restart-bench-check", kEnsembleFiles);
  return folder;
}

void BM_CheckTableAllNames(benchmark::State& state) {
  Measure(state, ReadEnsemble(), With(Files(kEnsembleFiles), "table"), kEnsembleFiles);
}

void BM_CheckEnsemble(benchmark::State& state) {
  Measure(state, ReadEnsemble(), With(Files(kEnsembleFiles), "check"), kEnsembleFiles);
}

// The netCDF file is written through the replace (flushed to disk) as any
// save; the table goes to /dev/null.
void BM_ExportNetcdf(benchmark::State& state) {
  Measure(state, ReadEnsemble(),
          With(Files(kEnsembleFiles), "export", "--format", "netcdf", "--output", "ensemble.nc"),
          kEnsembleFiles);
}

void BM_StatsEnsemble(benchmark::State& state) {
  Measure(state, ReadEnsemble(), With(Files(kEnsembleFiles), "stats", "--format", "csv"),
          kEnsembleFiles);
}

// A description that bounds every variable: a pattern for all, a group's
// layers, and names one by one.
const fs::path& DescribedEnsemble() {
  static const fs::path folder = [] {
    const fs::path& path = ReadEnsemble();
    std::ofstream out(path / "model.toml", std::ios::trunc);
    out << "[variables.\"*\"]\nvalid_min = -1e6\nvalid_max = 1e6\nunits = \"kg m-2\"\n"
           "[groups.\"*\"]\ndepths = [0.05, 0.15, 0.3, 0.5, 0.75, 1, 1.3, 1.6, 2, 2.5]\n";
    for (int k = 0; k < restart::kValueCount; ++k) {
      out << "[variables." << restart::kVariableNames[k] << "]\nlong_name = \"value "
          << k << "\"\nvalid_max = 1e7\n";
    }
    return path;
  }();
  return folder;
}

void BM_CheckEnsembleWithDescription(benchmark::State& state) {
  Measure(state, DescribedEnsemble(),
          With(Files(kEnsembleFiles), "check", "--description", "model.toml"), kEnsembleFiles);
}

void BM_DescribeAsFile(benchmark::State& state) {
  Measure(state, DescribedEnsemble(), {"describe", "--description", "model.toml"}, 1);
}

void BM_DescribeAsCsv(benchmark::State& state) {
  Measure(state, DescribedEnsemble(), {"describe", "--description", "model.toml", "--format", "csv"},
          1);
}

void BM_DescribeBuiltIn(benchmark::State& state) { Measure(state, ReadEnsemble(), {"describe"}, 1); }

const fs::path& WriteEnsemble() {
  static const fs::path folder = Ensemble("restart-bench-scale", kEnsembleFiles);
  return folder;
}

void BM_ScaleByAssign(benchmark::State& state) {
  std::vector<std::string> arguments = With(Files(kEnsembleFiles), "set");
  for (int n = 1; n <= 10; ++n) {
    arguments.push_back("--assign");
    arguments.push_back("soil1c" + std::to_string(n) + "=1");
  }
  Measure(state, WriteEnsemble(), arguments, kEnsembleFiles);
}

void BM_ScaleByScale(benchmark::State& state) {
  Measure(state, WriteEnsemble(), With(Files(kEnsembleFiles), "set", "--scale", "soil1c*=1"),
          kEnsembleFiles);
}

// The members that perturb replaces (with --force) and set sets.
const fs::path& MemberFolder() {
  static const fs::path folder = [] {
    const fs::path path = Ensemble("restart-bench-members", kMembers);
    WriteState(path / "base.rst", 0);
    return path;
  }();
  return folder;
}

void BM_PerturbBySet(benchmark::State& state) {
  Measure(state, MemberFolder(), With(Files(kMembers), "set", "--assign", "soil1c1=1"), kMembers);
}

std::vector<std::string> PerturbArguments() {
  return {"perturb", "base.rst", "--members", std::to_string(kMembers), "--names", "soil1c*",
          "--sd", "0.05", "--seed", "7", "--output", "m%05d.rst", "--force"};
}

void BM_PerturbReplacingMembers(benchmark::State& state) {
  Measure(state, MemberFolder(), PerturbArguments(), kMembers);
}

// Into an empty folder, as a first run writes its ensemble.
void BM_PerturbNewMembers(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / "restart-bench-new-members";
  fs::remove_all(folder);
  fs::create_directories(folder);
  WriteState(folder / "base.rst", 0);
  std::vector<std::string> arguments = PerturbArguments();
  arguments.pop_back();  // no --force: nothing is there
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& file : Files(kMembers)) fs::remove(folder / file);
    state.ResumeTiming();
    if (!RunTool(folder, arguments)) {
      state.SkipWithError("restart-tool failed");
      return;
    }
  }
  state.counters["files"] = kMembers;
}

// Whole processes, the median of repeated runs the figure to report.
void Settings(benchmark::internal::Benchmark* benchmark) {
  benchmark->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_CheckTableAllNames)->Apply(Settings);
BENCHMARK(BM_CheckEnsemble)->Apply(Settings);
BENCHMARK(BM_ExportNetcdf)->Apply(Settings);
BENCHMARK(BM_StatsEnsemble)->Apply(Settings);
BENCHMARK(BM_CheckEnsembleWithDescription)->Apply(Settings);
BENCHMARK(BM_DescribeBuiltIn)->Apply(Settings);
BENCHMARK(BM_DescribeAsFile)->Apply(Settings);
BENCHMARK(BM_DescribeAsCsv)->Apply(Settings);
BENCHMARK(BM_PerturbBySet)->Apply(Settings);
BENCHMARK(BM_PerturbReplacingMembers)->Apply(Settings);
BENCHMARK(BM_PerturbNewMembers)->Apply(Settings);
BENCHMARK(BM_ScaleByAssign)->Apply(Settings);
BENCHMARK(BM_ScaleByScale)->Apply(Settings);

}  // namespace

BENCHMARK_MAIN();
