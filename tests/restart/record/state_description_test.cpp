/*
 * Tests BuiltInDescription, the classification of every record variable worked out from its name
 * alone. For each variable it covers kind, place, ten-layer group and layer, and whether it is a
 * stock. It also covers the pairing of carbon with nitrogen pools, storage and transfer
 * companions, the split of zone names, the layer groups, and StateTotals. Many checks pin exact
 * counts over the whole table, so adding or reclassifying a name means updating them.
 */
#include "restart/record/state_description.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace restart {
namespace {

// Exact-name lookup in the built-in description. An unknown name throws.
const VariableDescription& Of(std::string_view name) {
  return BuiltInDescription().Variable(RequireValueIndex(name));
}

// Expected classification of one name. why only appears in the failure trace.
struct KindCase {
  std::string_view name;
  VariableKind kind;
  VariablePlace place;
  std::string_view group;
  int layer;
  bool stock;
  std::string_view why;
};

TEST(StateDescriptionTest, KindAndPlaceOfEachSortOfName) {
  using K = VariableKind;
  using P = VariablePlace;
  // One case for each sort of name, including the ones whose names mislead, such as yield and the
  // four unknown kinds.
  const KindCase cases[] = {
      {"soilw1", K::kWater, P::kSoil, "soilw", 1, true, "first value of the record"},
      {"soilw10", K::kWater, P::kSoil, "soilw", 10, true, "last layer, two digits"},
      {"snoww", K::kWater, P::kSnow, "", 0, true, ""},
      {"canopyw", K::kWater, P::kCanopy, "", 0, true, ""},
      {"leafc", K::kCarbon, P::kPlant, "", 0, true, ""},
      {"yield", K::kCarbon, P::kPlant, "", 0, true, "the yield's carbon pool has no c"},
      {"yieldc_transfer", K::kCarbon, P::kPlant, "", 0, true, ""},
      {"deadcrootn_storage", K::kNitrogen, P::kPlant, "", 0, true, ""},
      {"gresp_storage", K::kCarbon, P::kPlant, "", 0, true, "no nitrogen side"},
      {"cwdc4", K::kCarbon, P::kCoarseWoodyDebris, "cwdc", 4, true, ""},
      {"litr3n10", K::kNitrogen, P::kLitter, "litr3n", 10, true, ""},
      {"soil2c7", K::kCarbon, P::kSoil, "soil2c", 7, true, ""},
      {"NH45", K::kNitrogen, P::kSoil, "NH4", 5, true, "ammonium, stem ends in a digit"},
      {"NO310", K::kNitrogen, P::kSoil, "NO3", 10, true, "nitrate"},
      {"STDBc_softstem", K::kCarbon, P::kUnknown, "", 0, true, "the names leave the place open"},
      {"CTDBn_croot", K::kNitrogen, P::kUnknown, "", 0, true, ""},
      {"cpool", K::kCarbon, P::kUnknown, "", 0, true, ""},
      {"retransn", K::kNitrogen, P::kUnknown, "", 0, true, ""},
      {"litrc_above", K::kCarbon, P::kLitter, "", 0, false, "may sum other pools"},
      {"cwdc_above", K::kCarbon, P::kCoarseWoodyDebris, "", 0, false, ""},
      {"annmax_livecrootc", K::kCarbon, P::kPlant, "", 0, false, "a maximum, not a store"},
      {"NH4content_zoneSAT", K::kNitrogen, P::kZone, "", 0, false, "the layers hold it too"},
      {"SOIL3C_content_zoneCAPIL_unsat", K::kCarbon, P::kZone, "", 0, false, ""},
      {"SOIL4N_content_zoneNORM", K::kNitrogen, P::kZone, "", 0, false, ""},
      {"soilw_zoneSAT", K::kWater, P::kZone, "", 0, false, "not a soil layer's water"},
      {"VWC_zoneNORM_unsat", K::kWaterContent, P::kZone, "", 0, false, ""},
      {"dz_zoneCAPIL_unsat", K::kThickness, P::kZone, "", 0, false, "last value of the record"},
      {"GWDpre", K::kUnknown, P::kGroundwater, "", 0, false, "the name leaves the kind open"},
      {"CFlayer", K::kUnknown, P::kGroundwater, "", 0, false, ""},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(c.why));
    const VariableDescription& variable = Of(c.name);
    EXPECT_EQ(variable.name, c.name);
    // Kinds and places are compared through their names, so a failure prints readable text rather
    // than enum numbers.
    EXPECT_EQ(KindName(variable.kind), KindName(c.kind));
    EXPECT_EQ(PlaceName(variable.place), PlaceName(c.place));
    EXPECT_EQ(variable.group, c.group);
    EXPECT_EQ(variable.layer, c.layer);
    EXPECT_EQ(variable.stock, c.stock);
    // Every variable of a known kind gets the cannot-be-negative rule. Only unknown kinds, such as
    // GWDpre, may hold negatives.
    EXPECT_EQ(variable.non_negative, c.kind != VariableKind::kUnknown);
    // The built-in description sets no maximum for any of these.
    EXPECT_FALSE(variable.Maximum());
    EXPECT_EQ(variable.Minimum().has_value(), variable.non_negative);
  }
}

// 155 + 176 + 17 + 5 + 4 + 4 = 361, so each variable falls under exactly one kind.
TEST(StateDescriptionTest, CountsByKindAddUpToTheRecord) {
  std::map<VariableKind, int> counts;
  for (const VariableDescription& variable : BuiltInDescription().Variables()) {
    ++counts[variable.kind];
  }
  EXPECT_EQ(counts[VariableKind::kCarbon], 155);
  EXPECT_EQ(counts[VariableKind::kNitrogen], 176);
  EXPECT_EQ(counts[VariableKind::kWater], 17);
  EXPECT_EQ(counts[VariableKind::kThickness], 5);
  EXPECT_EQ(counts[VariableKind::kWaterContent], 4);
  EXPECT_EQ(counts[VariableKind::kUnknown], 4);
}

TEST(StateDescriptionTest, CounterpartsPairACarbonPoolWithItsNitrogenPool) {
  const std::pair<std::string_view, std::string_view> pairs[] = {
      {"leafc", "leafn"},
      {"yield", "yieldn"},
      {"yieldc_storage", "yieldn_storage"},
      {"deadcrootc_transfer", "deadcrootn_transfer"},
      {"cwdc1", "cwdn1"},
      {"litr4c10", "litr4n10"},
      {"soil1c3", "soil1n3"},
      {"STDBc_leaf", "STDBn_leaf"},
      {"CTDBc_cstem", "CTDBn_cstem"},
      {"SOIL2C_content_zoneSAT", "SOIL2N_content_zoneSAT"},
      {"cpool", "npool"},
  };
  for (const auto& [carbon, nitrogen] : pairs) {
    SCOPED_TRACE(std::string(carbon));
    // The pairing must hold in both directions, by value index.
    EXPECT_EQ(Of(carbon).counterpart, RequireValueIndex(nitrogen));
    EXPECT_EQ(Of(nitrogen).counterpart, RequireValueIndex(carbon));
  }
  // Names with no pool of the other element on the other side.
  for (const std::string_view alone :
       {"gresp_storage", "litrc_above", "annmax_leafc", "retransn", "NH41", "NO3content_zoneSAT",
        "soilw1", "dz_zoneSAT"}) {
    SCOPED_TRACE(std::string(alone));
    EXPECT_EQ(Of(alone).counterpart, kNoVariable);
  }
  // Every pairing goes both ways, from carbon to nitrogen.
  int pairs_found = 0;
  for (const VariableDescription& variable : BuiltInDescription().Variables()) {
    if (variable.counterpart == kNoVariable) continue;
    const VariableDescription& other = BuiltInDescription().Variable(variable.counterpart);
    EXPECT_EQ(other.counterpart, variable.value_index) << variable.name;
    EXPECT_NE(variable.kind, other.kind) << variable.name;
    pairs_found += variable.kind == VariableKind::kCarbon ? 1 : 0;
  }
  EXPECT_EQ(pairs_found, 145);
}

// A companion points at its base pool. yield's companions are named yieldc_ but point at yield.
// gresp_transfer is a transfer companion with no base pool.
TEST(StateDescriptionTest, CompanionsBelongToTheirPools) {
  EXPECT_EQ(Of("leafc_storage").companion, Companion::kStorage);
  EXPECT_EQ(Of("leafc_storage").companion_of, RequireValueIndex("leafc"));
  EXPECT_EQ(Of("yieldc_transfer").companion_of, RequireValueIndex("yield"));
  EXPECT_EQ(Of("yieldn_storage").companion_of, RequireValueIndex("yieldn"));
  EXPECT_EQ(Of("gresp_transfer").companion, Companion::kTransfer);
  EXPECT_EQ(Of("gresp_transfer").companion_of, kNoVariable);
  EXPECT_EQ(Of("leafc").companion, Companion::kNone);
  EXPECT_EQ(Of("annmax_leafc").companion, Companion::kNone);
}

// Zone names split at "_zone" into the group before it and the zone after it. The zone is
// non-empty exactly for variables placed in a zone.
TEST(StateDescriptionTest, ZonesSplitIntoGroupAndZone) {
  const VariableDescription& unsat = Of("NO3content_zoneCAPIL_unsat");
  EXPECT_EQ(unsat.zone_group, "NO3content");
  EXPECT_EQ(unsat.zone, "CAPIL_unsat");
  EXPECT_EQ(Of("soilw_zoneNORM").zone_group, "soilw");
  EXPECT_EQ(Of("soilw_zoneNORM").zone, "NORM");
  std::set<std::string_view> zone_groups;
  for (const VariableDescription& variable : BuiltInDescription().Variables()) {
    if (variable.place == VariablePlace::kZone) zone_groups.insert(variable.zone_group);
    EXPECT_EQ(variable.place == VariablePlace::kZone, !variable.zone.empty()) << variable.name;
  }
  EXPECT_EQ(zone_groups.size(), 13u);  // ten contents, soilw, VWC, dz
}

// The built-in groups carry kind and place but no depths, so Depth stays empty until a file sets
// them. Zone variables form no layer group, so soilw_zone is not found.
TEST(StateDescriptionTest, GroupsCarryTheirElementsKindAndNoDepths) {
  const StateDescription& description = BuiltInDescription();
  ASSERT_EQ(description.Groups().size(), 21u);
  const LayerGroupDescription* nh4 = description.FindGroup("NH4");
  ASSERT_NE(nh4, nullptr);
  EXPECT_EQ(nh4->kind, VariableKind::kNitrogen);
  EXPECT_EQ(nh4->place, VariablePlace::kSoil);
  EXPECT_EQ(nh4->indices.front(), RequireValueIndex("NH41"));
  EXPECT_FALSE(nh4->depths);
  EXPECT_FALSE(description.Depth(RequireValueIndex("NH43")));
  EXPECT_EQ(description.FindGroup("soilw_zone"), nullptr);
}

// Only stocks enter a total, and each at most once. In ecosystem_nitrogen, NH4 and NO3 add ten
// layers each, giving 146. A name missing from sizes reads as 0.
TEST(StateDescriptionTest, TotalsSumStocksOnceEach) {
  std::map<std::string_view, std::size_t> sizes;
  for (const StateTotal& total : StateTotals()) sizes[total.name] = total.indices.size();
  EXPECT_EQ(sizes["soil_carbon"], 40u);
  EXPECT_EQ(sizes["litter_carbon"], 40u);
  EXPECT_EQ(sizes["soil_water"], 10u);
  // Plant 26, cwd 10, litter 40, STDB and CTDB 10, soil 40, cpool.
  EXPECT_EQ(sizes["ecosystem_carbon"], 127u);
  // Plant 24, cwd 10, litter 40, STDB and CTDB 10, soil 40, retransn, npool, NH4, NO3.
  EXPECT_EQ(sizes["ecosystem_nitrogen"], 146u);
  // The third total is checked to leave out a maximum, a sum of other pools and a zone content.
  const StateTotal& carbon = StateTotals()[2];
  for (const std::string_view left_out : {"annmax_leafc", "litrc_above", "SOIL1C_content_zoneNORM"}) {
    EXPECT_EQ(std::count(carbon.indices.begin(), carbon.indices.end(), RequireValueIndex(left_out)),
              0)
        << left_out;
  }
}

}  // namespace
}  // namespace restart
