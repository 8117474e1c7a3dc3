// check's false alarms and misses over a table of files of a record's
// length: sane states of four sorts (computed, typed decimals, whole
// numbers, tiny and subnormal pools) and garbage of four (random bytes,
// text, single-precision values, the other byte order), kFilesPerKind
// seeds each. A false alarm is a finding in a sane state; a miss is garbage
// without its finding (the other byte order for big-endian files, "does
// not look like a restart record" for the others). The counters give the
// rates per kind; the time is that of checking one kind's files.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "restart/numerics/restart_check.h"
#include "tests/support/check_corpus.h"

namespace {

using restart::testing::CorpusKind;

constexpr std::uint64_t kFilesPerKind = 10000;

void BM_CheckRates(benchmark::State& state) {
  const auto kind = static_cast<CorpusKind>(state.range(0));
  std::vector<std::vector<double>> files;
  for (std::uint64_t seed = 1; seed <= kFilesPerKind; ++seed) {
    files.push_back(restart::testing::ValuesOf(restart::testing::CorpusFile(kind, seed)));
  }
  const restart::FindingKind expected = kind == CorpusKind::kBigEndian
                                            ? restart::FindingKind::kOtherByteOrder
                                            : restart::FindingKind::kNotARecord;
  std::uint64_t wrong = 0;
  for (auto _ : state) {
    wrong = 0;
    for (const std::vector<double>& values : files) {
      restart::RestartCheck check;
      check.Add(values);
      const std::vector<restart::Finding> findings = check.Findings(0);
      if (restart::testing::IsSane(kind)) {
        wrong += findings.empty() ? 0 : 1;
      } else {
        wrong += findings.size() == 1 && findings[0].kind == expected ? 0 : 1;
      }
    }
    benchmark::DoNotOptimize(wrong);
  }
  state.SetLabel(restart::testing::CorpusKindName(kind));
  state.counters[restart::testing::IsSane(kind) ? "false_alarms" : "misses"] =
      static_cast<double>(wrong);
  state.counters["files"] = static_cast<double>(kFilesPerKind);
}

BENCHMARK(BM_CheckRates)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
