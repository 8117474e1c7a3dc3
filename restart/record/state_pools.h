// The pools a modeller compares between runs as totals: each plant part
// with its storage and transfer companions, litter 1 to 4, coarse woody
// debris and soil 1 to 4 summed over their ten layers, in carbon and in
// nitrogen; and the water stores (the soil's ten layers, snow, canopy).
// Also the headings under which the ten-layer groups are listed.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "restart/record/state_description.h"

namespace restart {

// The element a pool's total is an amount of.
enum class PoolElement { kCarbon, kNitrogen, kWater };

struct StatePool {
  std::string_view name;     // "leaf", "litr1", "cwd", "soil3", "soilw", "snoww"
  PoolElement element;
  std::vector<int> indices;  // value numbers summed, in record order
};

// The pools in this order: the carbon pools (the plant parts leaf, froot,
// yield, softstem, livestem, deadstem, livecroot, deadcroot, then litr1 to
// litr4, cwd, soil1 to soil4), the nitrogen pools of the same names in the
// same order, then the water stores soilw, snoww, canopyw. Growth
// respiration's companions, annual maxima, cpool and npool are in none.
std::span<const StatePool> StatePools();

// The total of `pool` over `values` (kValueCount values in record order),
// added in the order of its indices; NaN or infinite where an addend is.
// Precondition: values.size() >= kValueCount.
double PoolTotal(const StatePool& pool, std::span<const double> values);

// The heading a ten-layer group is listed under: "water", "carbon",
// "nitrogen" (organic pools, which have a carbon counterpart) or "mineral
// nitrogen" (ammonium and nitrate).
std::string_view GroupHeading(const LayerGroupDescription& group,
                              const StateDescription& description);

}  // namespace restart
