/*
 * Checks drift between two restart records. The entry list has one entry per ungrouped variable,
 * one per group of ten and five totals. MeasureDrift sums an entry's values in each record and
 * gives the change and the change relative to the first sum, both divided by the number of years
 * when one is given. ExceedsDrift compares such a drift with optional relative and absolute
 * limits, and ChosenDriftEntries turns names and wildcard patterns into a mask over the entries.
 */
#include "restart/numerics/drift.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/record/variable_names.h"

namespace restart {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Looks an entry up by name. On a miss it records a failure and returns the first entry, so the
// calling test goes on with a valid reference.
const DriftEntry& EntryNamed(std::string_view name) {
  for (const DriftEntry& entry : DriftEntries()) {
    if (entry.name == name) return entry;
  }
  ADD_FAILURE() << "no entry " << name;
  return DriftEntries().front();
}

TEST(Drift, EntriesAreGroupsAndVariablesInRecordOrder) {
  const std::span<const DriftEntry> entries = DriftEntries();
  // 21 groups hold 210 of the 361 values, leaving 151 single variables; these and the 21 groups
  // make 172 entries before the five totals.
  ASSERT_EQ(entries.size(), 172u + 5);  // 361 values, 21 groups of ten; the totals
  EXPECT_EQ(entries.front().name, "soilw");
  EXPECT_EQ(entries[1].name, "snoww");
  EXPECT_EQ(entries[171].name, "dz_zoneCAPIL_unsat");
  EXPECT_EQ(entries[172].name, "soil_carbon");
  EXPECT_EQ(entries.back().name, "soil_water");
  // Over the first 172 entries the indices must run 0, 1, 2 and on with no gap or repeat, ending
  // at kValueCount.
  int next = 0;  // each value once, in order
  for (const DriftEntry& entry : entries.first(172)) {
    EXPECT_EQ(entry.value_indices.size(), entry.group ? 10u : 1u) << entry.name;
    for (const int index : entry.value_indices) EXPECT_EQ(index, next++) << entry.name;
  }
  EXPECT_EQ(next, kValueCount);
  EXPECT_TRUE(EntryNamed("NH4").group);
  EXPECT_EQ(EntryNamed("NH4").value_indices.front(), 267);  // row 268, "NH41"
  EXPECT_FALSE(EntryNamed("cpool").group);
}

TEST(Drift, SumsChangesAndPerYearScaling) {
  std::vector<double> a(kValueCount, 0.0);
  std::vector<double> b(kValueCount, 0.0);
  const DriftEntry& soil1c = EntryNamed("soil1c");
  for (int n = 0; n < 10; ++n) {
    a[soil1c.value_indices[n]] = 100 * (n + 1);  // 100 + 200 + ... + 1000 = 5500
    b[soil1c.value_indices[n]] = 100 * (n + 1) + 0.5;  // 5505
  }
  const int cpool = EntryNamed("cpool").value_indices.front();
  a[cpool] = 4;
  b[cpool] = 3;
  const int npool = EntryNamed("npool").value_indices.front();
  b[npool] = 2;
  struct Case {
    const char* name;
    std::optional<double> years;
    Drift expected;
  };
  // Each row holds a, b, change and relative. soil1c goes from 5500 to 5505, a change of 5 and a
  // relative 5 / 5500; over 10 years both are divided by 10. cpool falls from 4 to 3, a change of
  // -1 and a relative of -1 / 4. A zero start with a nonzero change gives an infinite relative,
  // and zero in both gives 0, not NaN.
  const Case cases[] = {
      {"soil1c", std::nullopt, {5500, 5505, 5, 5.0 / 5500}},
      {"soil1c", 10, {5500, 5505, 0.5, 5.0 / 5500 / 10}},
      {"cpool", std::nullopt, {4, 3, -1, -0.25}},
      {"cpool", 4, {4, 3, -0.25, -0.0625}},
      {"npool", std::nullopt, {0, 2, 2, kInf}},  // from nothing: no finite ratio
      {"snoww", std::nullopt, {0, 0, 0, 0}},     // nothing in either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.years ? " per year" : ""));
    const Drift drift = MeasureDrift(EntryNamed(c.name), a, b, c.years);
    EXPECT_EQ(drift.a, c.expected.a);
    EXPECT_EQ(drift.b, c.expected.b);
    EXPECT_EQ(drift.change, c.expected.change);
    EXPECT_EQ(drift.relative, c.expected.relative);
  }
}

TEST(Drift, ExceedingTheLimits) {
  // The limits are a relative one and then an absolute one, the latter set against the change
  // itself. An infinite relative change passes any finite relative limit, and a NaN drift exceeds
  // even enormous limits.
  const DriftLimits relative{0.001, std::nullopt};
  EXPECT_FALSE(ExceedsDrift({1, 1.001, 0.001, 0.001}, relative));  // at the limit is within
  EXPECT_TRUE(ExceedsDrift({1, 0.998, -0.002, -0.002}, relative));  // either sign
  EXPECT_TRUE(ExceedsDrift({0, 2, 2, kInf}, {1e300, std::nullopt}));
  EXPECT_TRUE(ExceedsDrift({kNan, 1, kNan, kNan}, {1e300, 1e300}));
  // Either limit suffices: a near-empty pool changes a lot relatively.
  const Drift tiny{1e-12, 3e-12, 2e-12, 2};
  EXPECT_TRUE(ExceedsDrift(tiny, relative));
  EXPECT_FALSE(ExceedsDrift(tiny, {std::nullopt, 1e-9}));
  // Relative 2 is past 0.001, but the change 2e-12 is within 1e-9, so with both limits set the
  // drift stays within. The next case, a change of 100 and a relative of 1, passes both and
  // exceeds.
  EXPECT_FALSE(ExceedsDrift(tiny, {0.001, 1e-9}));
  EXPECT_TRUE(ExceedsDrift({100, 200, 100, 1}, {0.001, 1e-9}));
  EXPECT_FALSE(ExceedsDrift({100, 200, 100, 1}, {}));  // no limit, nothing exceeds
}

// Sums near the doubles' range stay finite, and a file drifts from itself
// by exactly 0 whatever it holds.
TEST(Drift, SumsThatWouldOverflowAndIdenticalFiles) {
  const DriftEntry& soil1c = EntryNamed("soil1c");
  std::vector<double> a(kValueCount, 0.0);
  for (const int index : soil1c.value_indices) a[index] = 0x1p1021;  // sum 1.25 * 2^1024, beyond the largest double
  // The same record on both sides gives a change and relative of exactly 0 even though each sum
  // overflows, so a zero relative limit is met.
  Drift drift = MeasureDrift(soil1c, a, a, std::nullopt);
  EXPECT_EQ(drift.change, 0);
  EXPECT_EQ(drift.relative, 0);
  EXPECT_FALSE(ExceedsDrift(drift, {0.0, std::nullopt}));

  std::vector<double> b = a;
  b[soil1c.value_indices[0]] = 0x1p1022;  // the sum grows by 2^1021, a tenth of it
  drift = MeasureDrift(soil1c, a, b, std::nullopt);
  EXPECT_EQ(drift.a, kInf);  // beyond the range, as a sum
  // The change 2^1022 - 2^1021 = 2^1021 is exact, and the relative 2^1021 / (10 × 2^1021) comes
  // out 0.1 although a as a double is infinite.
  EXPECT_EQ(drift.change, 0x1p1021);
  EXPECT_EQ(drift.relative, 0.1);
  // The same values, far from the range: exactly the plain sums.
  for (const int index : soil1c.value_indices) a[index] = b[index] = 1.5;
  b[soil1c.value_indices[0]] = 2.5;
  // Now a is 10 × 1.5 = 15 and b is 16, so the relative is 1 / 15.
  drift = MeasureDrift(soil1c, a, b, std::nullopt);
  EXPECT_EQ(drift.a, 15);
  EXPECT_EQ(drift.relative, 1.0 / 15);

  // Alike bit for bit: 0, NaNs and infinities included.
  const double payload = std::bit_cast<double>(std::uint64_t{0x7FF4000000000001});
  std::vector<double> odd(kValueCount, 1.0);
  odd[EntryNamed("cpool").value_indices[0]] = payload;
  odd[soil1c.value_indices[3]] = kInf;
  // A single variable, the group holding the infinity and a total are each set against the same
  // record; a span of 10 years still gives exactly 0.
  for (const char* name : {"cpool", "soil1c", "ecosystem_carbon"}) {
    SCOPED_TRACE(name);
    const Drift same = MeasureDrift(EntryNamed(name), odd, odd, 10.0);
    EXPECT_EQ(same.change, 0);
    EXPECT_EQ(same.relative, 0);
  }
  // A variable shows its own NaN; a sum or a change the default one.
  std::vector<double> other = odd;
  other[EntryNamed("cpool").value_indices[0]] = 2;
  const Drift cpool = MeasureDrift(EntryNamed("cpool"), odd, other, std::nullopt);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(cpool.a), 0x7FF4000000000001u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(cpool.change), std::bit_cast<std::uint64_t>(kNan));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(cpool.relative), std::bit_cast<std::uint64_t>(kNan));
  // Only cpool holds a NaN and soil1c's single infinity would sum to infinity, so this total's NaN
  // comes from cpool, and it shows as the default NaN.
  const Drift total = MeasureDrift(EntryNamed("ecosystem_carbon"), odd, other, std::nullopt);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(total.a), std::bit_cast<std::uint64_t>(kNan));
}

TEST(Drift, TotalsSumTheirStocks) {
  std::vector<double> a(kValueCount, 0.0);
  std::vector<double> b(kValueCount, 0.0);
  a[RequireValueIndex("soil1c1")] = 100;
  a[RequireValueIndex("leafc")] = 20;
  a[RequireValueIndex("annmax_leafc")] = 25;           // no stock: in no total
  a[RequireValueIndex("SOIL1C_content_zoneNORM")] = 90;  // held by the layers too
  b = a;
  b[RequireValueIndex("soil1c1")] = 110;
  b[RequireValueIndex("annmax_leafc")] = 30;
  // soil_carbon gets 100 from soil1c1 alone. ecosystem_carbon gets 100 + 20 = 120, rising to 130
  // when soil1c1 becomes 110, while annmax_leafc and the zone content stay out.
  const Drift soil = MeasureDrift(EntryNamed("soil_carbon"), a, b, std::nullopt);
  EXPECT_EQ(soil.a, 100);
  EXPECT_EQ(soil.change, 10);
  const Drift ecosystem = MeasureDrift(EntryNamed("ecosystem_carbon"), a, b, std::nullopt);
  EXPECT_EQ(ecosystem.a, 120);
  EXPECT_EQ(ecosystem.b, 130);
  // No litter value was set, so that total changes by 0.
  EXPECT_EQ(MeasureDrift(EntryNamed("litter_carbon"), a, b, std::nullopt).change, 0);
}

TEST(Drift, ChosenEntries) {
  // Turns the mask from ChosenDriftEntries back into entry names, in entry order.
  const auto chosen_names = [](std::vector<std::string> names) {
    const std::vector<bool> chosen = ChosenDriftEntries(names);
    std::vector<std::string_view> found;
    for (std::size_t e = 0; e < chosen.size(); ++e) {
      if (chosen[e]) found.push_back(DriftEntries()[e].name);
    }
    return found;
  };
  using Names = std::vector<std::string_view>;
  EXPECT_EQ(chosen_names({"soil1c"}), Names{"soil1c"});
  EXPECT_EQ(chosen_names({"soil1c3"}), Names{"soil1c"});  // an element chooses its group
  // The ? matches one character, choosing the four groups soil1c to soil4c.
  EXPECT_EQ(chosen_names({"soil?c"}), (Names{"soil1c", "soil2c", "soil3c", "soil4c"}));
  // The result follows entry order, not the order of the patterns: soilw is the record's first
  // group, so it comes before cpool, and the zone variables come after it.
  EXPECT_EQ(chosen_names({"cpool", "soilw*"}),
            (Names{"soilw", "cpool", "soilw_zoneNORM", "soilw_zoneCAPIL", "soilw_zoneSAT",
                   "soilw_zoneNORM_unsat", "soilw_zoneCAPIL_unsat"}));
  EXPECT_EQ(chosen_names({"ecosystem_*"}), (Names{"ecosystem_carbon", "ecosystem_nitrogen"}));
  // A name that matches no entry, or a pattern that matches none, throws EUnknownName.
  EXPECT_THROW(chosen_names({"soil5c"}), EUnknownName);
  EXPECT_THROW(chosen_names({"nothing*"}), EUnknownName);
}

}  // namespace
}  // namespace restart
