// The state as the model knows it: for each of the 361 variables what it is
// an amount of (its kind), where in the ecosystem it sits (its place), its
// ten-layer group and layer or its zone, its carbon/nitrogen counterpart,
// and whether it can be negative; with what a description file adds (long
// names, units, bounds, layer depths; description_file.h).
//
// The built-in description says only what the names make plain: a kind or
// place that the names leave open is kUnknown, and units, long names and
// depths are unknown until a description file gives them. Everything that
// check, perturb, drift, the Python module and the window know about a
// variable beyond its name and position comes from here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/record/variable_names.h"

namespace restart {

// What a variable is an amount of.
enum class VariableKind : std::uint8_t {
  kUnknown,       // the name leaves it open (GWDpre, CFD, GWlayer, CFlayer)
  kWater,         // soil water per layer, snow, canopy water, a zone's soil water
  kCarbon,        // a carbon pool: plant parts and their storage and transfer
                  // companions, litter, coarse woody debris, soil, zone contents
  kNitrogen,      // a nitrogen pool, ammonium and nitrate included
  kThickness,     // a zone's thickness (dz_zoneNORM, ...)
  kWaterContent,  // a zone's volumetric water content (VWC_zoneNORM, ...)
};

// Where a variable sits.
enum class VariablePlace : std::uint8_t {
  kUnknown,            // the name leaves it open (cpool, npool, retransn, STDB/CTDB pools)
  kSoil,               // a soil layer's water, organic pools, ammonium, nitrate
  kSnow,               // snoww
  kCanopy,             // canopyw
  kPlant,              // a plant part (leaf, fine root, yield, stems, coarse
                       // roots), growth respiration, the annual maxima of parts
  kCoarseWoodyDebris,  // cwdc1..10, cwdn1..10, cwdc_above
  kLitter,             // litr1c1..litr4n10, litrc_above
  kZone,               // the zones' contents, soil water, thickness and water content
  kGroundwater,        // GWDpre, CFD, GWlayer, CFlayer
};

// A plant part's pool (none), or its storage or transfer companion.
enum class Companion : std::uint8_t { kNone, kStorage, kTransfer };

// No variable: a counterpart or companion that a variable does not have.
inline constexpr int kNoVariable = -1;

// "water", "carbon", "nitrogen", "thickness", "water_content", "unknown".
std::string_view KindName(VariableKind kind) noexcept;
// "soil", "snow", "canopy", "plant", "coarse_woody_debris", "litter",
// "zone", "groundwater", "unknown".
std::string_view PlaceName(VariablePlace place) noexcept;
// "storage", "transfer", or "" for none.
std::string_view CompanionName(Companion companion) noexcept;

struct VariableDescription {
  int value_index = 0;  // 0 for soilw1 to kValueCount - 1
  std::string_view name;

  // What the names tell (the built-in description).
  VariableKind kind = VariableKind::kUnknown;
  VariablePlace place = VariablePlace::kUnknown;
  std::string_view group;  // stem of its ten-layer group ("soilw"), or empty
  int layer = 0;           // 1 to kGroupSize within its group, 0 outside one
  std::string_view zone_group;  // "NH4content", "SOIL1C_content", "soilw",
                                // "VWC", "dz" for a zone quantity, or empty
  std::string_view zone;        // "NORM", "CAPIL", "SAT", "NORM_unsat",
                                // "CAPIL_unsat", or empty
  int counterpart = kNoVariable;  // the nitrogen pool of a carbon pool and back:
                                  // leafc <-> leafn, yield <-> yieldn,
                                  // soil1c3 <-> soil1n3, cpool <-> npool
  Companion companion = Companion::kNone;
  int companion_of = kNoVariable;  // the pool a companion belongs to:
                                   // leafc_storage -> leafc (none for gresp_*)
  // A mass, thickness or water content, which cannot be negative: every
  // variable of a known kind.
  bool non_negative = false;
  // An amount held in a store of its own, counted once in the totals: not
  // an annual maximum, a zone's share of what the layers hold, or
  // litrc_above / cwdc_above, which may sum other pools.
  bool stock = false;
  bool annual_maximum = false;  // annmax_leafc, ...

  // What a description file adds: empty or unset where it says nothing.
  std::string long_name;
  std::string units;
  std::optional<double> valid_min;
  std::optional<double> valid_max;

  // The smallest value that is no finding: valid_min where the file gives
  // one, else 0 for a non-negative variable, else none.
  std::optional<double> Minimum() const noexcept;
  // valid_max where the file gives one, else none.
  std::optional<double> Maximum() const noexcept { return valid_max; }
};

// A ten-layer group with what a description file adds: the depth of each
// layer, in metres below the surface, increasing downwards.
struct LayerGroupDescription {
  std::string_view stem;
  std::array<int, kGroupSize> indices{};  // layer n + 1 at indices[n]
  VariableKind kind = VariableKind::kUnknown;
  VariablePlace place = VariablePlace::kUnknown;
  std::optional<std::array<double, kGroupSize>> depths;
};

// The unit of every layer depth.
inline constexpr std::string_view kDepthUnits = "m";

// A sum over variables that a user follows through a spin-up: soil
// carbon, litter carbon, the ecosystem's carbon and nitrogen, soil water.
struct StateTotal {
  std::string_view name;      // "soil_carbon", ...
  std::string_view summary;   // what it sums, in words
  std::vector<int> indices;   // value numbers, in record order
};

// The description of every variable, in record order, and of every
// ten-layer group. A default-constructed one is the built-in description;
// a description file changes a copy (description_file.h).
class StateDescription {
 public:
  StateDescription();

  const VariableDescription& Variable(int value_index) const {
    return variables_[static_cast<std::size_t>(value_index)];
  }
  std::span<const VariableDescription> Variables() const { return variables_; }
  std::span<const LayerGroupDescription> Groups() const { return groups_; }
  // The group of stem `stem`, or null.
  const LayerGroupDescription* FindGroup(std::string_view stem) const;

  VariableDescription& MutableVariable(int value_index) {
    return variables_[static_cast<std::size_t>(value_index)];
  }
  LayerGroupDescription& MutableGroup(std::size_t group) { return groups_[group]; }

  // The depth of layer `layer` of the group `value_index` belongs to, when
  // a description gives the group's depths.
  std::optional<double> Depth(int value_index) const;

 private:
  std::vector<VariableDescription> variables_;
  std::vector<LayerGroupDescription> groups_;
};

// The built-in description, made once.
const StateDescription& BuiltInDescription();

// What `description` knows of variable `value_index`, in lines for a
// tooltip beside its name: its kind and place with its layer or zone
// ("carbon, soil, layer 3 of soil1c at 0.3 m"), its long name and units
// where known ("soil carbon [kgC m-2]", "units: kg m-2") and its
// counterpart ("counterpart: soil1n3"). Its bounds are the bounds rule's
// (BoundsSummary, numerics/value_bounds.h).
std::vector<std::string> VariableSummary(const StateDescription& description, int value_index);

// The totals, in this order: soil_carbon (the soil carbon pools of every
// layer), litter_carbon (litter carbon of every layer), ecosystem_carbon
// and ecosystem_nitrogen (every stock of that kind: plant parts with their
// companions, cpool or npool and retransn, dead plant pools, coarse woody
// debris, litter, soil, ammonium and nitrate), soil_water (soilw1 to
// soilw10). Zone quantities, annual maxima, litrc_above and cwdc_above
// are in none of them.
std::span<const StateTotal> StateTotals();

}  // namespace restart
