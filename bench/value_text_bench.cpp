// FormatValue and ParseValue against the standard library's conversions, and
// ParseValue's full reader alone, on the same 100,000 values: random bit patterns over all exponents, and values
// typical of a restart file (1e-6 to 1e4).
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "restart/base/binary64.h"
#include "restart/text/number_format.h"
#include "restart/text/value_text.h"
#include "restart/text/value_text_detail.h"

namespace {

constexpr int kValueCount = 100000;

enum Mix { kRandomBits = 0, kTypical = 1 };

const std::vector<double>& Values(Mix mix) {
  static const std::array<std::vector<double>, 2> mixes = [] {
    std::vector<double> random_bits;
    std::vector<double> typical;
    std::mt19937_64 random(42);
    while (random_bits.size() < kValueCount) {
      const double x = restart::binary64::FromBits(random());
      if (std::isfinite(x)) random_bits.push_back(x);
    }
    // Log-uniform between 1e-6 and 1e4, either sign.
    std::uniform_real_distribution<double> exponent(-6.0, 4.0);
    while (typical.size() < kValueCount) {
      const double x = std::pow(10.0, exponent(random));
      typical.push_back((random() & 1) != 0 ? x : -x);
    }
    return std::array<std::vector<double>, 2>{random_bits, typical};
  }();
  return mixes[mix];
}

const std::vector<std::string>& Texts(Mix mix) {
  static const std::array<std::vector<std::string>, 2> texts = [] {
    restart::NumberFormat() = restart::NumberFormatSettings{'.', ','};
    std::array<std::vector<std::string>, 2> made;
    for (int m = 0; m < 2; ++m) {
      for (double x : Values(static_cast<Mix>(m))) made[m].push_back(restart::FormatValue(x));
    }
    return made;
  }();
  return texts[mix];
}

void SetUp(benchmark::State& state) {
  restart::NumberFormat() = restart::NumberFormatSettings{'.', ','};
  state.SetItemsProcessed(state.iterations() * kValueCount);
}

Mix MixOf(const benchmark::State& state) { return static_cast<Mix>(state.range(0)); }

void BM_FormatValue(benchmark::State& state) {
  const auto& values = Values(MixOf(state));
  restart::NumberFormat() = restart::NumberFormatSettings{'.', ','};
  for (auto _ : state) {
    for (double x : values) {
      std::string text = restart::FormatValue(x);
      benchmark::DoNotOptimize(text);
    }
  }
  SetUp(state);
}

void BM_ToChars(benchmark::State& state) {
  const auto& values = Values(MixOf(state));
  char buffer[32];
  for (auto _ : state) {
    for (double x : values) {
      auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 15);
      benchmark::DoNotOptimize(result.ptr);
      benchmark::ClobberMemory();
    }
  }
  SetUp(state);
}

// ParseValue and from_chars run through this one loop: the same texts in the
// same order, each result kept the same way, so that only the call differs.
template <class Read>
void ReadEachText(benchmark::State& state, Read read) {
  const auto& texts = Texts(MixOf(state));
  restart::NumberFormat() = restart::NumberFormatSettings{'.', ','};
  for (auto _ : state) {
    for (const std::string& text : texts) {
      const double x = read(std::string_view(text));
      benchmark::DoNotOptimize(x);
    }
  }
  SetUp(state);
}

void BM_ParseValue(benchmark::State& state) {
  ReadEachText(state, [](std::string_view text) { return restart::ParseValue(text); });
}

// What ParseValue would cost without its one-pass reader: the one-pass
// reader stays only while this is slower than from_chars.
void BM_FullReaderAlone(benchmark::State& state) {
  ReadEachText(state, [](std::string_view text) {
    return restart::detail::ReadAnyShape(text, restart::NumberFormat()).value_or(0);
  });
}

void BM_FromChars(benchmark::State& state) {
  ReadEachText(state, [](std::string_view text) {
    double x = 0;
    std::from_chars(text.data(), text.data() + text.size(), x);
    return x;
  });
}

void Mixes(benchmark::internal::Benchmark* b) {
  b->ArgName("mix")->Arg(kRandomBits)->Arg(kTypical)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FormatValue)->Apply(Mixes);
BENCHMARK(BM_ToChars)->Apply(Mixes);
BENCHMARK(BM_ParseValue)->Apply(Mixes);
BENCHMARK(BM_FullReaderAlone)->Apply(Mixes);
BENCHMARK(BM_FromChars)->Apply(Mixes);

}  // namespace

BENCHMARK_MAIN();
