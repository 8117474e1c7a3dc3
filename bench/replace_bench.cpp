// The replace over many files, as `set` over an ensemble runs it: 10,000
// files in one folder against the same files in 100 folders, on the disk and
// in memory (where no flush costs anything and only the replace's own work
// shows). Each run is a process of its own, as a command is.
//
// And what a kill leaves: a child replaces one file over and over (in place,
// by rename, through a link) until it is killed at a random moment; every
// file must then hold the old bytes or one of the new ones. The counters
// "runs" and "torn" are the figures (torn must be 0), and "torn_reads"
// counts reads of a file written in place that met a write half-done.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/files/safe_write.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;

std::vector<double> Values(double value) {
  return std::vector<double>(restart::kValueCount, value);
}

std::string Bytes(const std::vector<double>& values) {
  std::string bytes;
  for (const double value : values) {
    const auto encoded = restart::EncodeValue(value);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  }
  return bytes;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A fresh folder under `root` (empty: the system's temporary folder).
fs::path FreshFolder(const std::string& root, const std::string& name) {
  const fs::path base = root.empty() ? fs::temp_directory_path() : fs::path(root);
  const fs::path folder = base / ("restart-bench-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Runs `action` in a child process to its end; false when it failed.
bool InChild(const std::function<bool()>& action) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(action() ? 0 : 1);
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The ensemble: kFiles restart files in `folders` folders, named as sites.
std::vector<std::string> MakeEnsemble(const fs::path& root, int folders) {
  const std::string record = Bytes(Values(0.25));
  std::vector<std::string> paths;
  for (int k = 0; k < kFiles; ++k) {
    const fs::path folder = root / ("folder" + std::to_string(k % folders));
    fs::create_directories(folder);
    const fs::path path = folder / ("site" + std::to_string(k) + ".rst");
    WriteAll(path, record);
    paths.push_back(path.string());
  }
  return paths;
}

// One run of `set` over the ensemble: every file replaced once.
void ReplaceEnsemble(benchmark::State& state, int folders, const std::string& root) {
  const fs::path top = FreshFolder(root, "ensemble");
  const std::vector<std::string> paths = MakeEnsemble(top, folders);
  const std::vector<double> values = Values(-4.5);
  for (auto _ : state) {
    const bool done = InChild([&] {
      for (const std::string& path : paths) restart::ReplaceRestartFile(path, values);
      return true;
    });
    if (!done) state.SkipWithError("a replace failed");
  }
  state.counters["files"] = kFiles;
  state.counters["folders"] = folders;
  fs::remove_all(top);
}

void BM_EnsembleOnDisk(benchmark::State& state) {
  ReplaceEnsemble(state, static_cast<int>(state.range(0)), "");
}

void BM_EnsembleInMemory(benchmark::State& state) {
  ReplaceEnsemble(state, static_cast<int>(state.range(0)), "/dev/shm");
}

// The ways a file is reached: the path written, made beside the file
// "run.rst" in `folder`.
enum class Way { kRename, kInPlace, kLink };

std::string MakeWay(const fs::path& folder, Way way) {
  switch (way) {
    case Way::kRename:
      return (folder / "run.rst").string();
    case Way::kInPlace:
      fs::create_hard_link(folder / "run.rst", folder / "other.rst");
      return (folder / "run.rst").string();
    case Way::kLink:
      fs::create_symlink("run.rst", folder / "link.rst");
      return (folder / "link.rst").string();
  }
  return {};
}

// Kills a child that replaces one file again and again (values 1, 2, 1,
// ...) after a random delay, `runs` times; counts the files left with
// anything but the old bytes or one of the new ones.
void BM_KilledReplaces(benchmark::State& state) {
  const auto way = static_cast<Way>(state.range(0));
  const std::string old_bytes = Bytes(Values(0.25));
  const std::vector<double> first = Values(1.0);
  const std::vector<double> second = Values(2.0);
  const std::string first_bytes = Bytes(first);
  const std::string second_bytes = Bytes(second);
  std::mt19937 random(42);
  std::uniform_int_distribution<int> delay_us(0, 20000);
  int runs = 0;
  int torn = 0;
  for (auto _ : state) {
    const fs::path folder = FreshFolder("", "kill");
    WriteAll(folder / "run.rst", old_bytes);
    const std::string path = MakeWay(folder, way);
    const pid_t child = ::fork();
    if (child == 0) {
      for (int k = 0;; ++k) restart::ReplaceRestartFile(path, k % 2 == 0 ? first : second);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string bytes = ReadAll(folder / "run.rst");
    ++runs;
    if (bytes != old_bytes && bytes != first_bytes && bytes != second_bytes) ++torn;
    fs::remove_all(folder);
  }
  state.counters["runs"] = runs;
  state.counters["torn"] = torn;
}

// Reads a file written in place over and over by a child, as another
// program might read it meanwhile; counts reads that met neither the old
// nor a whole new content (the rename ways never show one).
void BM_ReadsDuringReplaces(benchmark::State& state) {
  const auto way = static_cast<Way>(state.range(0));
  const fs::path folder = FreshFolder("", "reads");
  const std::string old_bytes = Bytes(Values(0.25));
  WriteAll(folder / "run.rst", old_bytes);
  const std::string path = MakeWay(folder, way);
  const std::vector<double> first = Values(1.0);
  const std::vector<double> second = Values(2.0);
  const std::string first_bytes = Bytes(first);
  const std::string second_bytes = Bytes(second);
  const pid_t child = ::fork();
  if (child == 0) {
    for (int k = 0;; ++k) restart::ReplaceRestartFile(path, k % 2 == 0 ? first : second);
  }
  int reads = 0;
  int torn = 0;
  for (auto _ : state) {
    const std::string bytes = ReadAll(folder / "run.rst");
    ++reads;
    if (bytes != old_bytes && bytes != first_bytes && bytes != second_bytes) ++torn;
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  state.counters["reads"] = reads;
  state.counters["torn_reads"] = torn;
  fs::remove_all(folder);
}

// One run each: a run of 10,000 replaces on the disk takes a minute.
BENCHMARK(BM_EnsembleOnDisk)->Arg(1)->Arg(100)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_EnsembleInMemory)->Arg(1)->Arg(100)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_KilledReplaces)
    ->Arg(static_cast<int>(Way::kRename))
    ->Arg(static_cast<int>(Way::kInPlace))
    ->Arg(static_cast<int>(Way::kLink))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(500);
BENCHMARK(BM_ReadsDuringReplaces)
    ->Arg(static_cast<int>(Way::kRename))
    ->Arg(static_cast<int>(Way::kInPlace))
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
