/*
 * Checks per-value ensemble statistics. MeasureEnsemble takes a strided view of first value,
 * stride and member count. It gives the count of finite members, their correctly rounded mean and
 * sample standard deviation, and the extremes with the first member holding each.
 * MeasureEnsembleRows does the same for every column of a row-major table. The file also checks
 * GroupTotal, the statistics entry list and its choice by name, and InflatedValue, which moves a
 * value away from a mean by a factor.
 */
#include "restart/numerics/ensemble_stats.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/record/variable_names.h"

namespace restart {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// Compares by bits, so -0 and 0, and different NaNs, are told apart.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

EnsembleFigures Measure(const std::vector<double>& values) {
  // Stride 1 and the vector's size make every element one member.
  return MeasureEnsemble({values.data(), 1, values.size()});
}

TEST(EnsembleStats, MeanIsCorrectlyRoundedFromTheExactSum) {
  struct Case {
    const char* why;
    std::vector<double> values;
    double mean;
  };
  const Case cases[] = {
      // The exact sum 10000000000000004 / 5 = 2000000000000000.8, nearest
      // double 2000000000000000.75; added in double precision the ones
      // vanish and the mean would be 2e15.
      {"a naive sum would round differently", {1e16, 1, 1, 1, 1}, 2000000000000000.75},
      {"hand-worked", {2, 4, 4, 4, 5, 5, 7, 9}, 5},
      {"0.1 + 0.2 + 0.3 over 3", {0.1, 0.2, 0.3}, 0.2},
      {"huge values do not overflow", {1.5e308, 1.5e308}, 1.5e308},
      {"all -0 give -0", {-0.0, -0.0}, -0.0},
      {"-0 and 0 give 0", {-0.0, 0.0}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const EnsembleFigures figures = Measure(c.values);
    EXPECT_EQ(figures.count, c.values.size());
    EXPECT_EQ(Bits(figures.mean), Bits(c.mean)) << figures.mean;
  }
  // The naive sum indeed rounds otherwise: the case above tests something.
  double naive = 0;
  for (const double value : {1e16, 1.0, 1.0, 1.0, 1.0}) naive += value;
  EXPECT_EQ(naive / 5, 2e15);
}

TEST(EnsembleStats, SampleStandardDeviation) {
  struct Case {
    const char* why;
    std::vector<double> values;
    double sd;
  };
  const Case cases[] = {
      // Squares about 5: 9 + 1 + 1 + 1 + 0 + 0 + 4 + 16 = 32, over n - 1 = 7.
      {"hand-worked", {2, 4, 4, 4, 5, 5, 7, 9}, std::sqrt(32.0 / 7.0)},
      {"all equal", {0.1, 0.1, 0.1}, 0},
      // The mean 1 + eps/2 rounds to 1; the deviations are +-eps/2, their
      // squares sum to eps^2/2: sd = eps/sqrt(2). About the rounded mean
      // alone the sum would be eps^2, twice too much.
      {"the mean's rounding is taken out", {1, 1 + kEpsilon}, std::sqrt(kEpsilon * kEpsilon / 2)},
      {"large offset, small spread", {1e15 + 1, 1e15 + 3}, std::sqrt(2.0)},
      {"spread past the largest double", {-1.5e308, 1.5e308}, kInf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Bits(Measure(c.values).sd), Bits(c.sd)) << Measure(c.values).sd;
  }
}

TEST(EnsembleStats, NonFiniteMembersAreLeftOutAndCounted) {
  // Only 1 and 3 are finite: mean 2, and (1 - 2)^2 + (3 - 2)^2 = 2 over 1 gives sqrt(2). Members
  // keep their places in the input, so 3 is member 2.
  const EnsembleFigures mixed = Measure({1, kNan, 3, kInf, -kInf});
  EXPECT_EQ(mixed.count, 2u);
  EXPECT_EQ(mixed.mean, 2);
  EXPECT_EQ(mixed.sd, std::sqrt(2.0));
  EXPECT_EQ(mixed.min, 1);
  EXPECT_EQ(mixed.min_member, 0u);
  EXPECT_EQ(mixed.max, 3);
  EXPECT_EQ(mixed.max_member, 2u);

  // With no finite member, every figure is NaN.
  const EnsembleFigures none = Measure({kNan, kInf});
  EXPECT_EQ(none.count, 0u);
  EXPECT_TRUE(std::isnan(none.mean) && std::isnan(none.sd) && std::isnan(none.min) &&
              std::isnan(none.max));

  const EnsembleFigures one = Measure({kNan, 7});
  EXPECT_EQ(one.count, 1u);
  EXPECT_EQ(one.mean, 7);
  EXPECT_TRUE(std::isnan(one.sd));  // no sample deviation of one value
  // The NaN at member 0 is skipped, so member 1, the only finite one, is also the minimum.
  EXPECT_EQ(one.min_member, 1u);
}

TEST(EnsembleStats, ExtremesNameTheFirstMemberHoldingThem) {
  // 1 sits at members 1 and 3 and 9 at members 2 and 4, so the earlier member wins a tie.
  const EnsembleFigures figures = Measure({5, 1, 9, 1, 9});
  EXPECT_EQ(figures.min_member, 1u);
  EXPECT_EQ(figures.max_member, 2u);
}

TEST(EnsembleStats, ColumnsOfARowMajorTable) {
  // Three members of two values each: the second column is 10, 20, 60.
  const std::vector<double> table = {1, 10, 2, 20, 3, 60};
  // Start at the second value with stride 2 and three members.
  const EnsembleFigures second = MeasureEnsemble({table.data() + 1, 2, 3});
  EXPECT_EQ(second.mean, 30);
  EXPECT_EQ(second.max_member, 2u);

  // Row by row, the same figures as column by column, NaNs and all.
  const std::vector<double> rows = {1, kNan, 1e16, -0.0, 2, 5, 1, -0.0, 4, kInf, 1, 3};
  const std::vector<EnsembleFigures> figures = MeasureEnsembleRows(rows, 4);
  ASSERT_EQ(figures.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const EnsembleFigures column = MeasureEnsemble({rows.data() + k, 4, 3});
    EXPECT_EQ(figures[k].count, column.count);
    EXPECT_EQ(Bits(figures[k].mean), Bits(column.mean));
    EXPECT_EQ(Bits(figures[k].sd), Bits(column.sd));
    EXPECT_EQ(figures[k].min_member, column.min_member);
    EXPECT_EQ(figures[k].max_member, column.max_member);
  }
  EXPECT_EQ(figures[3].mean, 1);  // -0, -0, 3
  EXPECT_EQ(figures[2].mean, 3333333333333334);  // (1e16 + 2) / 3, exactly
}

TEST(EnsembleStats, GroupTotals) {
  const NameGroup& soilw = *FindNameGroup("soilw");
  std::vector<double> record(kValueCount, 0.0);
  // Ten times 0.1, exactly 1.0000000000000000555, is 1; added one by one
  // it would be 0.9999999999999999.
  for (const int index : soilw.indices) record[static_cast<std::size_t>(index)] = 0.1;
  EXPECT_EQ(GroupTotal(record, soilw), 1.0);
  record[static_cast<std::size_t>(soilw.indices[3])] = kInf;
  // Unlike MeasureEnsemble, GroupTotal does not leave non-finite values out: an infinity carries
  // into the total.
  EXPECT_EQ(GroupTotal(record, soilw), kInf);
  record[static_cast<std::size_t>(soilw.indices[4])] = -kInf;
  // +inf and -inf together give NaN, and a single NaN makes the total NaN too.
  EXPECT_TRUE(std::isnan(GroupTotal(record, soilw)));
  record[static_cast<std::size_t>(soilw.indices[3])] = kNan;
  record[static_cast<std::size_t>(soilw.indices[4])] = 0;
  EXPECT_TRUE(std::isnan(GroupTotal(record, soilw)));
}

TEST(EnsembleStats, EntriesAndTheirChoice) {
  const std::span<const StatisticsEntry> entries = StatisticsEntries();
  ASSERT_EQ(entries.size(), 382u);  // 361 variables, 21 group totals
  // Each group's total follows its ten variables: soilw1 to soilw10 sit at 0 to 9, then the soilw
  // total at 10 with a non-null group, then snoww.
  EXPECT_EQ(entries[9].name, "soilw10");
  EXPECT_EQ(entries[10].name, "soilw");
  EXPECT_NE(entries[10].group, nullptr);
  EXPECT_EQ(entries[11].name, "snoww");
  EXPECT_EQ(entries.back().name, "dz_zoneCAPIL_unsat");

  auto chosen_names = [&](std::vector<std::string> names) {
    const std::vector<bool> chosen = ChosenStatisticsEntries(names);
    std::vector<std::string_view> result;
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if (chosen[e]) result.push_back(entries[e].name);
    }
    return result;
  };
  // An empty name list chooses every entry.
  EXPECT_EQ(chosen_names({}).size(), entries.size());
  EXPECT_EQ(chosen_names({"soil1c*"}).size(), 11u);  // ten layers and the total
  // A group's own name chooses only its total, not its ten members.
  EXPECT_EQ(chosen_names({"soil1c"}), std::vector<std::string_view>{"soil1c"});
  // The result follows entry order, not the order the names were given in.
  EXPECT_EQ(chosen_names({"snoww", "soilw1"}), (std::vector<std::string_view>{"soilw1", "snoww"}));
  // soilw has ten members, so soilw11 names nothing and throws, as does a pattern matching
  // nothing.
  EXPECT_THROW(chosen_names({"soilw11"}), EUnknownName);
  EXPECT_THROW(chosen_names({"nothing*"}), EUnknownName);
}

TEST(EnsembleStats, InflationByOneKeepsEveryBit) {
  // Values of every kind against means of every kind; the naive mean + (x -
  // mean) loses 1e-20 against a mean of 1.
  std::mt19937_64 random(7);
  std::vector<double> values = {1e-20, -0.0, 0.0, 5e-324, -1.5e308, 1.5e308, 0.1};
  for (int i = 0; i < 200; ++i) {
    const double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) values.push_back(value);
  }
  // Means of both signs, huge and subnormal, and -0.
  for (const double mean : {1.0, -0.0, 1e300, -3e-310}) {
    for (const double value : values) {
      // A factor of 1 must return the value bit for bit, whatever the mean.
      EXPECT_EQ(Bits(InflatedValue(value, mean, 1.0)), Bits(value)) << value << " about " << mean;
    }
  }
}

TEST(EnsembleStats, InflationScalesTheDeviation) {
  const std::uint64_t payload_nan = 0x7FF4000000000001;
  struct Case {
    const char* why;
    double value, mean, factor, expected;
  };
  const Case cases[] = {
      {"twice below", 1, 2, 2, 0},
      {"twice above", 3, 2, 2, 4},
      {"twice the last bit", 1 + kEpsilon, 1, 2, 1 + 2 * kEpsilon},
      {"half, rounded once", 1 + kEpsilon, 1, 0.5, 1},  // 1 + eps/2: tie to even
      {"deflation to the mean", 7, 3, 0, 3},
      {"the mean itself stays", 0.1, 0.1, 3, 0.1},
      {"past the largest double", 1.5e308, 0, 2, kInf},
      {"NaN mean keeps the value", 4, kNan, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Bits(InflatedValue(c.value, c.mean, c.factor)), Bits(c.expected));
  }
  const double nan = std::bit_cast<double>(payload_nan);
  // A NaN value comes back with its own bits, and -inf stays -inf.
  EXPECT_EQ(Bits(InflatedValue(nan, 1, 2)), payload_nan);
  EXPECT_EQ(InflatedValue(-kInf, 1, 2), -kInf);
}

}  // namespace
}  // namespace restart
