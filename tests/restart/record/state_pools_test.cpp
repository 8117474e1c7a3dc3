/*
 * Tests StatePools, which groups value indices into named pools per element, either a part with
 * its storage and transfer companions or ten layers. It also tests PoolTotal, which sums a pool's
 * values, and GroupHeading, which files the 21 layer groups under headings. NamesOf and MembersOf
 * read the pools in the order StatePools gives them.
 */
#include "restart/record/state_pools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace restart {
namespace {

// Pool names of one element, in StatePools order.
std::vector<std::string> NamesOf(PoolElement element) {
  std::vector<std::string> names;
  for (const StatePool& pool : StatePools()) {
    if (pool.element == element) names.emplace_back(pool.name);
  }
  return names;
}

// Member names of the first pool with this name and element. If there is none, the empty list
// fails any comparison with expected members.
std::vector<std::string_view> MembersOf(std::string_view name, PoolElement element) {
  for (const StatePool& pool : StatePools()) {
    if (pool.name != name || pool.element != element) continue;
    std::vector<std::string_view> members;
    for (const int index : pool.indices) members.push_back(kVariableNames[static_cast<std::size_t>(index)]);
    return members;
  }
  return {};
}

// Equal name lists for carbon and nitrogen mean the i-th carbon pool lines up with the i-th
// nitrogen pool.
TEST(StatePoolsTest, CarbonAndNitrogenPoolsPairUpInTheSameOrder) {
  const std::vector<std::string> expected = {
      "leaf",  "froot", "yield", "softstem", "livestem", "deadstem", "livecroot", "deadcroot",
      "litr1", "litr2", "litr3", "litr4",    "cwd",      "soil1",    "soil2",     "soil3",
      "soil4"};
  EXPECT_EQ(NamesOf(PoolElement::kCarbon), expected);
  EXPECT_EQ(NamesOf(PoolElement::kNitrogen), expected);
  EXPECT_EQ(NamesOf(PoolElement::kWater), (std::vector<std::string>{"soilw", "snoww", "canopyw"}));
}

TEST(StatePoolsTest, APoolSumsItsPartWithCompanionsOrItsTenLayers) {
  using Members = std::vector<std::string_view>;
  EXPECT_EQ(MembersOf("leaf", PoolElement::kCarbon),
            (Members{"leafc", "leafc_storage", "leafc_transfer"}));
  // The yield's carbon pool is "yield", its companions "yieldc_...".
  EXPECT_EQ(MembersOf("yield", PoolElement::kCarbon),
            (Members{"yield", "yieldc_storage", "yieldc_transfer"}));
  EXPECT_EQ(MembersOf("yield", PoolElement::kNitrogen),
            (Members{"yieldn", "yieldn_storage", "yieldn_transfer"}));
  EXPECT_EQ(MembersOf("deadcroot", PoolElement::kNitrogen),
            (Members{"deadcrootn", "deadcrootn_storage", "deadcrootn_transfer"}));
  const Members soil3n = MembersOf("soil3", PoolElement::kNitrogen);
  ASSERT_EQ(soil3n.size(), 10u);
  EXPECT_EQ(soil3n.front(), "soil3n1");
  EXPECT_EQ(soil3n.back(), "soil3n10");
  EXPECT_EQ(MembersOf("cwd", PoolElement::kCarbon).back(), "cwdc10");
  EXPECT_EQ(MembersOf("snoww", PoolElement::kWater), (Members{"snoww"}));
  // Growth respiration has no part of its own; nothing counts twice.
  std::map<int, int> times;
  for (const StatePool& pool : StatePools()) {
    for (const int index : pool.indices) ++times[index];
  }
  for (const auto& [index, count] : times) EXPECT_EQ(count, 1) << kVariableNames[static_cast<std::size_t>(index)];
  EXPECT_EQ(times.count(RequireValueIndex("gresp_storage")), 0u);
  EXPECT_EQ(times.count(RequireValueIndex("annmax_leafc")), 0u);
}

TEST(StatePoolsTest, TotalsAddTheMembersAndKeepNonFiniteValues) {
  // The sums below assume the first pool's members are leafc and its two companions.
  const StatePool& leaf = StatePools().front();
  // Every other value is 1000, so a stray index in the pool would show in the total. 0.5 + 0.25 +
  // 2 = 2.75 is exact in binary.
  std::vector<double> values(kValueCount, 1000.0);
  values[static_cast<std::size_t>(RequireValueIndex("leafc"))] = 0.5;
  values[static_cast<std::size_t>(RequireValueIndex("leafc_storage"))] = 0.25;
  values[static_cast<std::size_t>(RequireValueIndex("leafc_transfer"))] = 2;
  EXPECT_EQ(PoolTotal(leaf, values), 2.75);
  values[static_cast<std::size_t>(RequireValueIndex("leafc_storage"))] =
      std::numeric_limits<double>::quiet_NaN();
  // NaN and infinities are carried into the total, not skipped.
  EXPECT_TRUE(std::isnan(PoolTotal(leaf, values)));
  values[static_cast<std::size_t>(RequireValueIndex("leafc_storage"))] =
      -std::numeric_limits<double>::infinity();
  EXPECT_EQ(PoolTotal(leaf, values), -std::numeric_limits<double>::infinity());
}

// 1 + 2 + 9 + 9 = 21 groups. operator[] adds any heading it reads, so the final size check also
// rules out a fifth heading.
TEST(StatePoolsTest, TheTwentyOneGroupsFallUnderFourHeadings) {
  const StateDescription& description = BuiltInDescription();
  std::map<std::string, std::vector<std::string>> by_heading;
  for (const LayerGroupDescription& group : description.Groups()) {
    by_heading[std::string(GroupHeading(group, description))].emplace_back(group.stem);
  }
  EXPECT_EQ(by_heading["water"], (std::vector<std::string>{"soilw"}));
  EXPECT_EQ(by_heading["mineral nitrogen"], (std::vector<std::string>{"NH4", "NO3"}));
  EXPECT_EQ(by_heading["carbon"].size(), 9u);
  EXPECT_EQ(by_heading["nitrogen"].size(), 9u);
  EXPECT_EQ(by_heading["nitrogen"].front(), "cwdn");
  EXPECT_EQ(by_heading.size(), 4u);
}

}  // namespace
}  // namespace restart
