#include "restart/numerics/restart_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "restart/record/byte_order.h"
#include "restart/record/record_layout.h"
#include "tests/support/real_looking_record.h"

namespace restart {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr auto kComplete = static_cast<std::uint64_t>(kValueCount);

std::vector<Finding> FindingsOf(const std::vector<double>& values, std::uint64_t trailing = 0) {
  RestartCheck check;
  // In two chunks, as a file read in chunks gives them.
  const std::span<const double> all(values);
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

std::vector<double> Swapped(std::vector<double> values) {
  for (double& value : values) value = ByteSwapped(value);
  return values;
}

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
    return static_cast<std::uint64_t>(std::count_if(big_endian.begin(), big_endian.begin() + count,
                                                    [](double v) { return !IsPlausibleValue(v); }));
  };
  const auto non_zero_in = [&](std::size_t count) {
    return static_cast<std::uint64_t>(
        std::count_if(record.begin(), record.begin() + count, [](double v) { return v != 0; }));
  };
  ASSERT_EQ(non_zero_in(kValueCount), 338u);  // 23 transfer and annmax pools are empty

  struct Case {
    const char* what;
    std::vector<double> values;
    std::uint64_t trailing;
    std::vector<Finding> findings;
  };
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
  ASSERT_EQ(FindingsOf(values), (std::vector<Finding>{{FindingKind::kOtherByteOrder, 10, 19}}));
  values[19] = 2;
  EXPECT_EQ(FindingsOf(values), std::vector<Finding>{});
  // A NaN reversed is no plausible value: a file of NaNs is not taken for
  // the other byte order.
  EXPECT_EQ(FindingsOf(std::vector<double>(3, kNan)).size(), 4u);
}

TEST(RestartCheck, PlausibleValues) {
  const double plausible[] = {0, -0.0, 1, -2.5, 1e30, -1e30, 1e-30, 0.31, 5000};
  const double implausible[] = {kNan, kInf, -kInf, 5e-324, 2.2e-308, 1.1e30, 9e-31, -1e31};
  for (const double v : plausible) EXPECT_TRUE(IsPlausibleValue(v)) << v;
  for (const double v : implausible) EXPECT_FALSE(IsPlausibleValue(v)) << v;
}

TEST(RestartCheck, ListsAtMostSoManyValuesAndCountsTheRest) {
  const std::vector<double> nans(kMaxListedValues + 5, kNan);
  const std::vector<Finding> findings = FindingsOf(nans);
  ASSERT_EQ(findings.size(), 1 + kMaxListedValues + 1);
  EXPECT_EQ(findings[1], ValueFinding(FindingKind::kNan, 0, kNan));
  EXPECT_EQ(findings[kMaxListedValues], ValueFinding(FindingKind::kNan, kMaxListedValues - 1, kNan));
  EXPECT_EQ(findings.back(), (Finding{FindingKind::kMoreNotListed, 5}));
}

}  // namespace
}  // namespace restart
