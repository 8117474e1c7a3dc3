#include "restart/numerics/drift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/record/variable_names.h"

namespace restart {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

const DriftEntry& EntryNamed(std::string_view name) {
  for (const DriftEntry& entry : DriftEntries()) {
    if (entry.name == name) return entry;
  }
  ADD_FAILURE() << "no entry " << name;
  return DriftEntries().front();
}

TEST(Drift, EntriesAreGroupsAndVariablesInRecordOrder) {
  const std::span<const DriftEntry> entries = DriftEntries();
  ASSERT_EQ(entries.size(), 172u);  // 361 values, 21 groups of ten
  EXPECT_EQ(entries.front().name, "soilw");
  EXPECT_EQ(entries[1].name, "snoww");
  EXPECT_EQ(entries.back().name, "dz_zoneCAPIL_unsat");
  int next = 0;  // each value once, in order
  for (const DriftEntry& entry : entries) {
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

TEST(Drift, ExceedingTheLimit) {
  EXPECT_FALSE(ExceedsDrift({1, 1.001, 0.001, 0.001}, 0.001));  // at the limit is within
  EXPECT_TRUE(ExceedsDrift({1, 0.998, -0.002, -0.002}, 0.001));  // either sign
  EXPECT_TRUE(ExceedsDrift({0, 2, 2, kInf}, 1e300));
  EXPECT_TRUE(ExceedsDrift({kNan, 1, kNan, kNan}, 1e300));
}

TEST(Drift, ChosenEntries) {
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
  EXPECT_EQ(chosen_names({"soil?c"}), (Names{"soil1c", "soil2c", "soil3c", "soil4c"}));
  EXPECT_EQ(chosen_names({"cpool", "soilw*"}),
            (Names{"soilw", "cpool", "soilw_zoneNORM", "soilw_zoneCAPIL", "soilw_zoneSAT",
                   "soilw_zoneNORM_unsat", "soilw_zoneCAPIL_unsat"}));
  EXPECT_THROW(chosen_names({"soil5c"}), EUnknownName);
  EXPECT_THROW(chosen_names({"nothing*"}), EUnknownName);
}

}  // namespace
}  // namespace restart
