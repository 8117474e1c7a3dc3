/*
 * Builds the fixed list of pools from the built-in description and sums a pool's values. MakePools
 * first collects carbon pools: each plant part's own carbon variable with the companions that name
 * it, then every carbon ten-layer group of litter, coarse woody debris and soil. It then derives
 * one nitrogen pool per carbon pool by mapping each index to its counterpart, and appends the
 * water stocks. StatePools builds this once and caches it; PoolTotal and GroupHeading keep no
 * state.
 */
#include "restart/record/state_pools.h"

#include <string>

namespace restart {
namespace {

// "leafc" -> "leaf", "yield" -> "yield", "litr1c" -> "litr1", "cwdn" -> "cwd".
std::string_view PoolName(std::string_view name) {
  // Strips one trailing 'c' or 'n' only, so "soil1c" gives "soil1" and a name without either
  // ending comes back unchanged.
  if (name.ends_with('c') || name.ends_with('n')) name.remove_suffix(1);
  return name;
}

std::vector<StatePool> MakePools() {
  const StateDescription& description = BuiltInDescription();
  std::vector<StatePool> carbon;
  // A plant part's own pool and the companions that belong to it.
  for (const VariableDescription& variable : description.Variables()) {
    // Companions and annual maxima are skipped so each plant part yields one pool, keyed by its
    // own carbon variable; a companion whose companion_of is kNoVariable joins no pool.
    if (variable.place != VariablePlace::kPlant || variable.kind != VariableKind::kCarbon ||
        variable.companion != Companion::kNone || variable.annual_maximum) {
      continue;
    }
    StatePool pool{PoolName(variable.name), PoolElement::kCarbon, {variable.value_index}};
    // Scans every variable, so companions join in record order after the part's own pool.
    for (const VariableDescription& companion : description.Variables()) {
      if (companion.companion_of == variable.value_index) pool.indices.push_back(companion.value_index);
    }
    carbon.push_back(std::move(pool));
  }
  // Within one place, groups are taken in description order; the three calls below fix litter,
  // then coarse woody debris, then soil.
  const auto add_group = [&](VariablePlace place) {
    for (const LayerGroupDescription& group : description.Groups()) {
      if (group.place != place || group.kind != VariableKind::kCarbon) continue;
      carbon.push_back({PoolName(group.stem), PoolElement::kCarbon,
                        std::vector<int>(group.indices.begin(), group.indices.end())});
    }
  };
  add_group(VariablePlace::kLitter);
  add_group(VariablePlace::kCoarseWoodyDebris);
  add_group(VariablePlace::kSoil);

  // Copying the carbon pools first makes the nitrogen pools follow with the same names in the same
  // order.
  std::vector<StatePool> pools = carbon;
  for (const StatePool& pool : carbon) {
    StatePool nitrogen{pool.name, PoolElement::kNitrogen, {}};
    for (const int index : pool.indices) {
      // A carbon index without a counterpart is dropped, so a nitrogen pool can be shorter than
      // its carbon pool; it is added even when empty.
      const int counterpart = description.Variable(index).counterpart;
      if (counterpart != kNoVariable) nitrogen.indices.push_back(counterpart);
    }
    pools.push_back(std::move(nitrogen));
  }
  for (const VariableDescription& variable : description.Variables()) {
    if (variable.kind != VariableKind::kWater || !variable.stock) continue;
    // A grouped water stock is taken once, at layer 1, as its whole group found by stem; other
    // layers are skipped.
    if (!variable.group.empty()) {
      if (variable.layer != 1) continue;
      const LayerGroupDescription* group = description.FindGroup(variable.group);
      pools.push_back({variable.group, PoolElement::kWater,
                       std::vector<int>(group->indices.begin(), group->indices.end())});
    } else {
      // An ungrouped water stock such as snoww is a pool of its one value.
      pools.push_back({variable.name, PoolElement::kWater, {variable.value_index}});
    }
  }
  return pools;
}

}  // namespace

std::span<const StatePool> StatePools() {
  static const std::vector<StatePool> pools = MakePools();
  return pools;
}

double PoolTotal(const StatePool& pool, std::span<const double> values) {
  double total = 0;
  // Indexes values directly, so the caller must pass at least kValueCount values.
  for (const int index : pool.indices) total += values[static_cast<std::size_t>(index)];
  return total;
}

std::string_view GroupHeading(const LayerGroupDescription& group,
                              const StateDescription& description) {
  switch (group.kind) {
    case VariableKind::kWater:
      return "water";
    case VariableKind::kCarbon:
      return "carbon";
    case VariableKind::kNitrogen:
      // A nitrogen group is organic when its first layer has a carbon counterpart, e.g. soil1n1
      // paired with soil1c1 gives "nitrogen"; ammonium and nitrate have none.
      return description.Variable(group.indices.front()).counterpart == kNoVariable
                 ? "mineral nitrogen"
                 : "nitrogen";
    // Every other kind, kUnknown included, uses its KindName.
    default:
      return KindName(group.kind);
  }
}

}  // namespace restart
