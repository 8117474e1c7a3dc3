/*
 * Feeds vectors of doubles to RestartCheck and compares the findings it returns with the expected
 * list. Every case goes through FindingsOf, which builds a check from a description, adds the
 * values in two spans and asks for the findings with a count of trailing bytes. Findings about the
 * number of values and about trailing bytes come first. Value findings follow in file order, up to
 * a cap. The tests also pin down which values are plausible, which look like two packed floats,
 * and when most values point to the other byte order or to no record.
 */
#include "restart/numerics/restart_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "restart/base/byte_order.h"
#include "restart/record/description_file.h"
#include "restart/record/record_layout.h"
#include "tests/support/check_corpus.h"
#include "tests/support/real_looking_record.h"

namespace restart {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The length of a complete record as the 64-bit count that findings carry; findings about the
// number of values give it as the total.
constexpr auto kComplete = static_cast<std::uint64_t>(kValueCount);

// trailing is the count of bytes left after the last whole value; the built-in description applies
// unless another is passed.
std::vector<Finding> FindingsOf(const std::vector<double>& values, std::uint64_t trailing = 0,
                                const StateDescription& description = BuiltInDescription()) {
  RestartCheck check(description);
  // In two chunks, as a file read in chunks gives them.
  const std::span<const double> all(values);
  // The first span takes the lower half, rounded down: 5 values go in as 2 then 3, and an empty
  // vector as two empty spans. In the long case the NaN at kComplete + 1 lies in the second span,
  // so its index shows that indices run on across Add calls.
  check.Add(all.first(values.size() / 2));
  check.Add(all.subspan(values.size() / 2));
  return check.Findings(trailing);
}

Finding ValueFinding(FindingKind kind, std::uint64_t index, double value) {
  Finding finding{kind};
  finding.value_index = index;
  finding.value = value;
  return finding;
}

// Reverses the bytes of each value, as a reader sees a record written in the other byte order.
std::vector<double> Swapped(std::vector<double> values) {
  for (double& value : values) value = ByteSwapped(value);
  return values;
}

// index must lie inside values, since operator[] checks nothing.
std::vector<double> With(std::vector<double> values, std::size_t index, double value) {
  values[index] = value;
  return values;
}

TEST(RestartCheck, FindingsOfEachKindOfFile) {
  const std::vector<double> record = testing::RealLookingRecord();
  std::vector<double> longer = record;
  longer.push_back(1);
  longer.push_back(kNan);  // beyond the names, still found
  std::vector<double> few_odd = record;
  for (int k = 0; k < 40; ++k) few_odd[k] = 1e-200;  // implausible, yet far from most
  const std::vector<double> big_endian = Swapped(record);
  // Of the copy's non-zero values, those that read implausibly as they are:
  // reversed, each is a value of the record, and plausible.
  const auto odd_in = [&](std::size_t count) {
    // The count the byte-order finding reports: swapped values among the first count that fail
    // IsPlausibleValue.
    return static_cast<std::uint64_t>(std::count_if(big_endian.begin(), big_endian.begin() + count,
                                                    [](double v) { return !IsPlausibleValue(v); }));
  };
  // The total the byte-order finding is out of. Only non-zero values count, since a +0 reads the
  // same in either byte order.
  const auto non_zero_in = [&](std::size_t count) {
    return static_cast<std::uint64_t>(
        std::count_if(record.begin(), record.begin() + count, [](double v) { return v != 0; }));
  };
  // Fixes the total behind the big-endian cases: 338 non-zero values.
  ASSERT_EQ(non_zero_in(kValueCount), 338u);  // 23 transfer and annmax pools are empty

  struct Case {
    const char* what;
    std::vector<double> values;
    std::uint64_t trailing;
    std::vector<Finding> findings;
  };
  // Fewer or more values are reported before trailing bytes, and value findings come after both in
  // index order. In few_odd, 40 implausible values out of 361 are no majority, so no finding is
  // raised.
  const Case cases[] = {
      {"a complete record", record, 0, {}},
      {"zeros only", std::vector<double>(kValueCount, 0.0), 0, {}},
      {"negative zeros only", std::vector<double>(kValueCount, -0.0), 0, {}},
      {"empty", {}, 0, {{FindingKind::kFewerValues, 0, kComplete}}},
      {"short", std::vector<double>(record.begin(), record.end() - 1), 0,
       {{FindingKind::kFewerValues, kComplete - 1, kComplete}}},
      {"long", longer, 0,
       {{FindingKind::kMoreValues, kComplete + 2, kComplete},
        ValueFinding(FindingKind::kNan, kComplete + 1, kNan)}},
      {"trailing bytes", record, 3, {{FindingKind::kTrailingBytes, 3}}},
      {"short with trailing bytes", std::vector<double>(record.begin(), record.begin() + 10), 7,
       {{FindingKind::kFewerValues, 10, kComplete}, {FindingKind::kTrailingBytes, 7}}},
      {"NaN", With(record, 2, kNan), 0, {ValueFinding(FindingKind::kNan, 2, kNan)}},
      {"infinities, in file order", With(With(record, 360, kInf), 11, -kInf), 0,
       {ValueFinding(FindingKind::kInfinite, 11, -kInf), ValueFinding(FindingKind::kInfinite, 360, kInf)}},
      {"a few implausible values", few_odd, 0, {}},
      // Its NaNs and infinities, if any, are the byte order's doing.
      {"big-endian", big_endian, 0,
       {{FindingKind::kOtherByteOrder, odd_in(kValueCount), non_zero_in(kValueCount)}}},
      {"big-endian and short", std::vector<double>(big_endian.begin(), big_endian.begin() + 100), 0,
       {{FindingKind::kFewerValues, 100, kComplete}, {FindingKind::kOtherByteOrder, odd_in(100), non_zero_in(100)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindingsOf(c.values, c.trailing), c.findings);
  }
}

// The byte-order finding needs more than half of the non-zero values; an
// even split is no majority.
TEST(RestartCheck, OtherByteOrderNeedsMostNonZeroValues) {
  std::vector<double> values(kValueCount, 0.0);
  for (int k = 0; k < 10; ++k) values[k] = ByteSwapped(0.25 + k);  // implausible, plausible reversed
  for (int k = 10; k < 19; ++k) values[k] = 0.25 + k;
  // Ten swapped values read as implausible; with the nine plain ones they make 10 of 19 non-zero
  // values, which is more than half.
  ASSERT_EQ(FindingsOf(values), (std::vector<Finding>{{FindingKind::kOtherByteOrder, 10, 19}}));
  // A twentieth plausible value makes the split 10 of 20, so the finding goes.
  values[19] = 2;
  EXPECT_EQ(FindingsOf(values), std::vector<Finding>{});
  // A NaN reversed is no plausible value: a file of NaNs is not taken for
  // the other byte order.
  EXPECT_EQ(FindingsOf(std::vector<double>(3, kNan)).size(), 4u);
}

// 1e30 and 1e-30 pass while 1.1e30 and 9e-31 fail, bracketing the plausible magnitudes. Both zeros
// pass, while NaN, the infinities, subnormals and the smallest normal all fail.
TEST(RestartCheck, PlausibleValues) {
  const double plausible[] = {0, -0.0, 1, -2.5, 1e30, -1e30, 1e-30, 0.31, 5000};
  const double implausible[] = {kNan, kInf, -kInf, 5e-324, 2.2e-308, 1.1e30, 9e-31, -1e31};
  for (const double v : plausible) EXPECT_TRUE(IsPlausibleValue(v)) << v;
  for (const double v : implausible) EXPECT_FALSE(IsPlausibleValue(v)) << v;
}

// One finding comes ahead of the listed NaNs. After it come NaN findings for indices 0 to
// kMaxListedValues - 1, then one kMoreNotListed finding that counts the 5 left out.
TEST(RestartCheck, ListsAtMostSoManyValuesAndCountsTheRest) {
  const std::vector<double> nans(kMaxListedValues + 5, kNan);
  const std::vector<Finding> findings = FindingsOf(nans);
  ASSERT_EQ(findings.size(), 1 + kMaxListedValues + 1);
  EXPECT_EQ(findings[1], ValueFinding(FindingKind::kNan, 0, kNan));
  EXPECT_EQ(findings[kMaxListedValues], ValueFinding(FindingKind::kNan, kMaxListedValues - 1, kNan));
  EXPECT_EQ(findings.back(), (Finding{FindingKind::kMoreNotListed, 5}));
}


// Locates the value by variable name. cannot_be_negative marks the built-in floor of 0 and stays
// false for a bound that comes from the description.
Finding BoundFinding(FindingKind kind, std::string_view name, double value, double bound,
                     bool cannot_be_negative = false) {
  Finding finding = ValueFinding(kind, static_cast<std::uint64_t>(RequireValueIndex(name)), value);
  finding.bound = bound;
  finding.cannot_be_negative = cannot_be_negative;
  return finding;
}

std::vector<double> With(std::vector<double> values, std::string_view name, double value) {
  values[static_cast<std::size_t>(RequireValueIndex(name))] = value;
  return values;
}

TEST(RestartCheck, ValuesOutsideTheirBoundsByName) {
  const std::vector<double> record = testing::RealLookingRecord();
  // The groups.soilw valid_max applies to each soilw value, as soilw1 and soilw10 show. GWDpre and
  // cpool each get their own valid_min.
  const StateDescription description = ParseDescription(
      "[groups.soilw]\nvalid_max = 0.5\n[variables.GWDpre]\nvalid_min = -3\n"
      "[variables.cpool]\nvalid_min = -100\n",
      "bounds.toml");
  struct Case {
    const char* what;
    std::vector<double> values;
    std::vector<Finding> findings;
  };
  // Pools, soil water and NH41 have a floor of 0, reported as bound 0 with cannot_be_negative set.
  // A negative subnormal and -0 pass as zero, but -0x1p-1022 is caught. cpool's valid_min of -100
  // replaces the floor: -50 passes and -500 does not. CFD has no floor at all.
  const Case cases[] = {
      {"a negative soil pool", With(record, "soil1c1", -5),
       {BoundFinding(FindingKind::kBelowMinimum, "soil1c1", -5, 0, true)}},
      {"negative soil water", With(record, "soilw2", -0.01),
       {BoundFinding(FindingKind::kBelowMinimum, "soilw2", -0.01, 0, true)}},
      {"the smallest negative normal", With(record, "NH41", -0x1p-1022),
       {BoundFinding(FindingKind::kBelowMinimum, "NH41", -0x1p-1022, 0, true)}},
      {"a negative subnormal is zero rounded", With(record, "leafc_transfer", -5e-324), {}},
      {"-0", With(record, "leafc", -0.0), {}},
      {"a variable of unknown kind may be negative", With(record, "CFD", -7), {}},
      {"above valid_max", With(record, "soilw10", 0.75),
       {BoundFinding(FindingKind::kAboveMaximum, "soilw10", 0.75, 0.5)}},
      {"valid_max itself is inside", With(record, "soilw10", 0.5), {}},
      {"below valid_min", With(record, "GWDpre", -3.5),
       {BoundFinding(FindingKind::kBelowMinimum, "GWDpre", -3.5, -3)}},
      {"a valid_min below 0 allows a negative pool", With(record, "cpool", -50), {}},
      {"a valid_min below 0 still bounds it", With(record, "cpool", -500),
       {BoundFinding(FindingKind::kBelowMinimum, "cpool", -500, -100)}},
      {"in file order, beside a NaN", With(With(record, "soilw1", 0.6), "snoww", kNan),
       {BoundFinding(FindingKind::kAboveMaximum, "soilw1", 0.6, 0.5),
        ValueFinding(FindingKind::kNan, 10, kNan)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindingsOf(c.values, 0, description), c.findings);
  }
  // The built-in description knows no valid_max.
  EXPECT_EQ(FindingsOf(With(record, "soilw10", 0.75)), std::vector<Finding>{});
}

// pair puts high in the upper 32 bits and low in the lower 32. To pass, the two halves must be
// non-zero, share a sign and have exponents close together: 8 apart passes and 14 apart fails.
TEST(RestartCheck, FloatPairs) {
  const auto pair = [](float low, float high) {
    return std::bit_cast<double>(std::uint64_t{std::bit_cast<std::uint32_t>(high)} << 32 |
                                 std::bit_cast<std::uint32_t>(low));
  };
  EXPECT_TRUE(LooksLikeFloatPair(pair(0.31f, 0.29f)));
  EXPECT_TRUE(LooksLikeFloatPair(pair(812.25f, 3.7f)));  // exponents 8 apart
  EXPECT_FALSE(LooksLikeFloatPair(pair(5000.0f, 0.3f)));  // exponents 14 apart
  EXPECT_FALSE(LooksLikeFloatPair(pair(-0.31f, 0.29f)));  // signs differ
  EXPECT_FALSE(LooksLikeFloatPair(pair(0.0f, 0.29f)));
  EXPECT_FALSE(LooksLikeFloatPair(pair(0.29f, 0.0f)));
  EXPECT_FALSE(LooksLikeFloatPair(pair(2.0f, 1.0f)));  // low bits of a widened float
  for (const double whole_or_widened : {1.0, 5000.0, 123456789.0, double{0.31f}, double{812.25f}}) {
    EXPECT_FALSE(LooksLikeFloatPair(whole_or_widened)) << whole_or_widened;
    EXPECT_TRUE(IsRecordValue(whole_or_widened)) << whole_or_widened;
  }
  // A packed pair is refused as a record value even though each half is plausible. 1e-31 is
  // refused as too small, while zero is accepted.
  EXPECT_FALSE(IsRecordValue(pair(0.31f, 0.29f)));
  EXPECT_FALSE(IsRecordValue(1e-31));
  EXPECT_TRUE(IsRecordValue(0.0));
}

// The table whose false alarms and misses bench/check_rates_bench measures
// over many more seeds: a sane state has no finding, garbage exactly one.
TEST(RestartCheck, TellsSaneStatesFromGarbage) {
  // A sane file must give no finding and a garbage file exactly one, so garbage raises no size or
  // value finding beside it. Big-endian files give the byte-order finding; the other garbage kinds
  // give kNotARecord out of kComplete.
  constexpr std::uint64_t kSeeds = 40;
  for (const testing::CorpusKind kind : testing::kCorpusKinds) {
    SCOPED_TRACE(testing::CorpusKindName(kind));
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
      SCOPED_TRACE(seed);
      const std::vector<Finding> findings = FindingsOf(testing::ValuesOf(testing::CorpusFile(kind, seed)));
      if (testing::IsSane(kind)) {
        EXPECT_EQ(findings, std::vector<Finding>{});
        continue;
      }
      ASSERT_EQ(findings.size(), 1u);
      EXPECT_EQ(findings[0].kind, kind == testing::CorpusKind::kBigEndian
                                      ? FindingKind::kOtherByteOrder
                                      : FindingKind::kNotARecord);
      EXPECT_EQ(findings[0].of, kind == testing::CorpusKind::kBigEndian ? findings[0].of : kComplete);
    }
  }
}

TEST(RestartCheck, NotARecordNeedsMostValues) {
  std::vector<double> values(kValueCount, 0.0);
  for (int k = 0; k < 180; ++k) values[k] = 1e-200;
  // Unlike the byte-order finding, this one counts zeros too: 180 implausible values among 181
  // zeros make 180 of 361, which is not more than half.
  EXPECT_EQ(FindingsOf(values), std::vector<Finding>{});  // 180 of 361: no majority
  // One more implausible value makes 181 of 361, a majority, so kNotARecord is reported.
  values[180] = 1e200;
  EXPECT_EQ(FindingsOf(values), (std::vector<Finding>{{FindingKind::kNotARecord, 181, kComplete}}));
  // NaNs are findings of their own, not evidence of garbage.
  std::vector<double> nans(kValueCount, kNan);
  EXPECT_EQ(FindingsOf(nans).size(), kComplete);
}

}  // namespace
}  // namespace restart
