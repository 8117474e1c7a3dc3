/*
 * Derives what the state-variable names tell: kind, place, layer group, zone, companion and
 * counterpart. The StateDescription constructor first describes each value from its name alone. It
 * then links carbon and nitrogen counterparts in both directions, then builds one
 * LayerGroupDescription per NameGroup from that group's first layer. BuiltInDescription keeps one
 * such description for the process, and StateTotals builds its sums from it, choosing only
 * variables flagged as stock.
 */
#include "restart/record/state_description.h"

#include <algorithm>
#include <string>

#include "restart/text/exact_text.h"

namespace restart {
namespace {

// The plant parts whose pools are named part + "c" / "n", with "_storage"
// and "_transfer" companions; the yield's carbon pool is "yield" itself.
constexpr std::string_view kPlantParts[] = {"leaf",     "froot",     "yield",     "softstem",
                                            "livestem", "deadstem",  "livecroot", "deadcroot"};

// The zones as the names end: "_zoneNORM", ..., with "_unsat" after some.
constexpr std::string_view kZones[] = {"NORM", "CAPIL", "SAT"};
// This suffix may follow a zone, and it stays part of the zone that SplitZone returns.
constexpr std::string_view kUnsaturated = "_unsat";

// stock marks a variable counted in StateTotals. Zone quantities, annual maxima, the *_above pools
// and groundwater values are not stocks.
struct Facts {
  VariableKind kind = VariableKind::kUnknown;
  VariablePlace place = VariablePlace::kUnknown;
  bool stock = false;
};

// The kind and place of a ten-layer group, by its stem.
Facts GroupFacts(std::string_view stem) {
  // Accepts prefix, then at most one digit 1-9, then c or n: "soil4n" gives nitrogen and "cwdc"
  // gives carbon, while "litr0c" and "soil12c" give unknown.
  const auto element = [&](std::string_view prefix) {
    // "litr1c", "soil4n", "cwdc": prefix, an optional pool digit, c or n.
    if (!stem.starts_with(prefix)) return VariableKind::kUnknown;
    std::string_view rest = stem.substr(prefix.size());
    if (rest.size() == 2 && rest[0] >= '1' && rest[0] <= '9') rest.remove_prefix(1);
    if (rest == "c") return VariableKind::kCarbon;
    if (rest == "n") return VariableKind::kNitrogen;
    return VariableKind::kUnknown;
  };
  if (stem == "soilw") return {VariableKind::kWater, VariablePlace::kSoil, true};
  if (stem == "NH4" || stem == "NO3") return {VariableKind::kNitrogen, VariablePlace::kSoil, true};
  if (const VariableKind kind = element("cwd"); kind != VariableKind::kUnknown) {
    return {kind, VariablePlace::kCoarseWoodyDebris, true};
  }
  if (const VariableKind kind = element("litr"); kind != VariableKind::kUnknown) {
    return {kind, VariablePlace::kLitter, true};
  }
  if (const VariableKind kind = element("soil"); kind != VariableKind::kUnknown) {
    return {kind, VariablePlace::kSoil, true};
  }
  // An unrecognised stem gives unknown kind and place and no stock.
  return {};
}

// The zone quantity `name` splits into its zone group and zone
// ("SOIL1C_content_zoneNORM_unsat" -> "SOIL1C_content", "NORM_unsat"), or
// gives false.
bool SplitZone(std::string_view name, std::string_view& zone_group, std::string_view& zone) {
  // rfind takes the last "_zone" in the name.
  const std::size_t at = name.rfind("_zone");
  if (at == std::string_view::npos) return false;
  // 5 is the length of "_zone".
  std::string_view tail = name.substr(at + 5);
  const std::string_view bare = tail.ends_with(kUnsaturated)
                                    ? tail.substr(0, tail.size() - kUnsaturated.size())
                                    : tail;
  // Only NORM, CAPIL and SAT count, each with or without "_unsat". Anything else returns false and
  // leaves zone_group and zone untouched.
  if (std::find(std::begin(kZones), std::end(kZones), bare) == std::end(kZones)) return false;
  zone_group = name.substr(0, at);
  zone = tail;
  return true;
}

Facts ZoneFacts(std::string_view zone_group) {
  if (zone_group == "soilw") return {VariableKind::kWater, VariablePlace::kZone, false};
  if (zone_group == "VWC") return {VariableKind::kWaterContent, VariablePlace::kZone, false};
  if (zone_group == "dz") return {VariableKind::kThickness, VariablePlace::kZone, false};
  if (zone_group == "NH4content" || zone_group == "NO3content") {
    return {VariableKind::kNitrogen, VariablePlace::kZone, false};
  }
  // "SOIL1C_content", "SOIL4N_content".
  if (zone_group.size() == 14 && zone_group.starts_with("SOIL") && zone_group.ends_with("_content")) {
    // 14 is the length of "SOIL1C_content", and index 5 is the element letter after the pool
    // digit.
    if (zone_group[5] == 'C') return {VariableKind::kCarbon, VariablePlace::kZone, false};
    if (zone_group[5] == 'N') return {VariableKind::kNitrogen, VariablePlace::kZone, false};
  }
  // Any other zone group keeps the zone place but has unknown kind, which also leaves it not
  // non-negative.
  return {VariableKind::kUnknown, VariablePlace::kZone, false};
}

// A plant part's pool or companion: "leafc", "frootn_storage", "yield",
// "yieldc_transfer". Sets the kind, companion and the pool's name.
bool SplitPlantPool(std::string_view name, VariableKind& kind, Companion& companion,
                    std::string& pool) {
  std::string_view rest = name;
  companion = Companion::kNone;
  // The companion suffix is stripped first, so "frootn_storage" is matched as the pool "frootn"
  // with a storage companion.
  if (rest.ends_with("_storage")) {
    companion = Companion::kStorage;
    rest.remove_suffix(8);
  } else if (rest.ends_with("_transfer")) {
    companion = Companion::kTransfer;
    rest.remove_suffix(9);
  }
  for (const std::string_view part : kPlantParts) {
    if (!rest.starts_with(part)) continue;
    const std::string_view element = rest.substr(part.size());
    // A bare "yield" is the yield carbon pool; with a companion suffix and no element letter it
    // matches nothing.
    if (part == "yield" && element.empty() && companion == Companion::kNone) {
      kind = VariableKind::kCarbon;
      pool = name;
      return true;
    }
    if (element != "c" && element != "n") continue;
    kind = element == "c" ? VariableKind::kCarbon : VariableKind::kNitrogen;
    // The yield carbon pool is called "yield", so "yieldc_transfer" names "yield" as its pool.
    // Every other pool keeps its stripped name, e.g. "frootn".
    pool = part == "yield" && element == "c" ? std::string("yield") : std::string(rest);
    return true;
  }
  // On false, kind and pool are untouched, but companion may already be set from a suffix.
  return false;
}

// The name the nitrogen counterpart of carbon variable `name` would have,
// or empty: the same name with the carbon letter as "n" (soil1c3 ->
// soil1n3, STDBc_leaf -> STDBn_leaf, SOIL1C_content_zoneSAT ->
// SOIL1N_content_zoneSAT), yield -> yieldn, cpool -> npool.
std::string NitrogenName(const VariableDescription& variable) {
  const std::string name(variable.name);
  if (name == "yield") return "yieldn";
  if (name == "cpool") return "npool";
  if (!variable.group.empty()) {
    const std::string stem(variable.group);
    // Only a stem ending in c has a nitrogen group. The name is the stem without its c, then n,
    // then the layer number: "cwdc" layer 5 gives "cwdn5".
    if (!stem.ends_with('c')) return {};
    return stem.substr(0, stem.size() - 1) + "n" + std::to_string(variable.layer);
  }
  if (!variable.zone_group.empty()) {
    const std::size_t at = name.find("C_content");
    // at + 1 skips the C: "SOIL1C_content_zoneSAT" becomes "SOIL1" + "N" + "_content_zoneSAT".
    return at == std::string::npos ? std::string() : name.substr(0, at) + "N" + name.substr(at + 1);
  }
  if (name.starts_with("STDBc_") || name.starts_with("CTDBc_")) {
    // Index 4 holds the element letter in both prefixes.
    return name.substr(0, 4) + "n" + name.substr(5);
  }
  VariableKind kind{};
  Companion companion{};
  std::string pool;
  if (SplitPlantPool(name, kind, companion, pool)) {
    // The yield pool is spelt "yieldc" here so that dropping its last letter and adding n gives
    // "yieldn"; "leafc_storage" gives "leafn_storage".
    const std::string part = pool == "yield" ? "yieldc" : pool;
    const std::string suffix = companion == Companion::kStorage    ? "_storage"
                               : companion == Companion::kTransfer ? "_transfer"
                                                                   : "";
    return part.substr(0, part.size() - 1) + "n" + suffix;
  }
  return {};
}

// Everything that the name of variable `k` tells, counterparts aside.
VariableDescription Describe(int k, const std::vector<int>& group_of_value) {
  // The branches are tried in order, so group membership comes before every name rule, and a zone
  // split comes before the special names below it.
  VariableDescription variable;
  variable.value_index = k;
  variable.name = kVariableNames[static_cast<std::size_t>(k)];
  const std::string_view name = variable.name;
  Facts facts;
  // group_of_value maps a value index to its NameGroup or -1. layer is the 1-based position of k
  // in that group's indices.
  if (const int group = group_of_value[static_cast<std::size_t>(k)]; group >= 0) {
    const NameGroup& found = NameGroups()[static_cast<std::size_t>(group)];
    variable.group = found.stem;
    variable.layer = static_cast<int>(std::find(found.indices.begin(), found.indices.end(), k) -
                                      found.indices.begin()) + 1;
    facts = GroupFacts(found.stem);
  } else if (SplitZone(name, variable.zone_group, variable.zone)) {
    facts = ZoneFacts(variable.zone_group);
  } else if (name == "snoww") {
    facts = {VariableKind::kWater, VariablePlace::kSnow, true};
  } else if (name == "canopyw") {
    facts = {VariableKind::kWater, VariablePlace::kCanopy, true};
  } else if (name == "gresp_storage" || name == "gresp_transfer") {
    facts = {VariableKind::kCarbon, VariablePlace::kPlant, true};
    variable.companion = name == "gresp_storage" ? Companion::kStorage : Companion::kTransfer;
  } else if (name == "cpool") {
    facts = {VariableKind::kCarbon, VariablePlace::kUnknown, true};
  } else if (name == "npool" || name == "retransn") {
    facts = {VariableKind::kNitrogen, VariablePlace::kUnknown, true};
  } else if (name.starts_with("STDB") || name.starts_with("CTDB")) {
    // Any letter other than c at index 4, or a four-letter name, counts as nitrogen.
    const char element = name.size() > 4 ? name[4] : '\0';
    facts = {element == 'c' ? VariableKind::kCarbon : VariableKind::kNitrogen,
             VariablePlace::kUnknown, true};
  } else if (name == "litrc_above") {
    facts = {VariableKind::kCarbon, VariablePlace::kLitter, false};
  } else if (name == "cwdc_above") {
    facts = {VariableKind::kCarbon, VariablePlace::kCoarseWoodyDebris, false};
  } else if (name.starts_with("annmax_")) {
    // An annual maximum takes its kind from the pool it follows but keeps no companion; an annmax_
    // name that matches no pool stays unknown.
    VariableKind kind{};
    Companion companion{};
    std::string pool;
    if (SplitPlantPool(name.substr(7), kind, companion, pool)) {
      facts = {kind, VariablePlace::kPlant, false};
      variable.annual_maximum = true;
    }
  } else if (name == "GWDpre" || name == "CFD" || name == "GWlayer" || name == "CFlayer") {
    facts = {VariableKind::kUnknown, VariablePlace::kGroundwater, false};
  } else {
    VariableKind kind{};
    std::string pool;
    // Here the companion is written straight into the variable and tied to its pool by name:
    // "leafc_storage" gets companion_of leafc, or kNoVariable when no such value exists.
    if (SplitPlantPool(name, kind, variable.companion, pool)) {
      facts = {kind, VariablePlace::kPlant, true};
      if (variable.companion != Companion::kNone) {
        variable.companion_of = ValueIndexOfName(pool).value_or(kNoVariable);
      }
    }
  }
  variable.kind = facts.kind;
  variable.place = facts.place;
  variable.stock = facts.stock;
  // Any recognised kind makes a variable non-negative; groundwater values and unmatched names are
  // not.
  variable.non_negative = facts.kind != VariableKind::kUnknown;
  return variable;
}

}  // namespace

std::string_view KindName(VariableKind kind) noexcept {
  switch (kind) {
    case VariableKind::kUnknown: return "unknown";
    case VariableKind::kWater: return "water";
    case VariableKind::kCarbon: return "carbon";
    case VariableKind::kNitrogen: return "nitrogen";
    case VariableKind::kThickness: return "thickness";
    case VariableKind::kWaterContent: return "water_content";
  }
  // Reached only for a value outside the enum's listed cases.
  return "unknown";
}

std::string_view PlaceName(VariablePlace place) noexcept {
  switch (place) {
    case VariablePlace::kUnknown: return "unknown";
    case VariablePlace::kSoil: return "soil";
    case VariablePlace::kSnow: return "snow";
    case VariablePlace::kCanopy: return "canopy";
    case VariablePlace::kPlant: return "plant";
    case VariablePlace::kCoarseWoodyDebris: return "coarse_woody_debris";
    case VariablePlace::kLitter: return "litter";
    case VariablePlace::kZone: return "zone";
    case VariablePlace::kGroundwater: return "groundwater";
  }
  return "unknown";
}

std::string_view CompanionName(Companion companion) noexcept {
  switch (companion) {
    case Companion::kNone: return "";
    case Companion::kStorage: return "storage";
    case Companion::kTransfer: return "transfer";
  }
  return "";
}

// A description's valid_min wins over the implicit 0, so valid_min = -1 on a water pool gives -1.
std::optional<double> VariableDescription::Minimum() const noexcept {
  if (valid_min) return valid_min;
  if (non_negative) return 0.0;
  return std::nullopt;
}

StateDescription::StateDescription() {
  const std::span<const NameGroup> name_groups = NameGroups();
  // -1 marks a value outside every group.
  std::vector<int> group_of_value(kValueCount, -1);
  for (std::size_t g = 0; g < name_groups.size(); ++g) {
    for (const int index : name_groups[g].indices) {
      group_of_value[static_cast<std::size_t>(index)] = static_cast<int>(g);
    }
  }
  variables_.reserve(kValueCount);
  // Every variable is described before the counterpart pass, which looks up the nitrogen side by
  // index.
  for (int k = 0; k < kValueCount; ++k) variables_.push_back(Describe(k, group_of_value));
  for (VariableDescription& variable : variables_) {
    if (variable.kind != VariableKind::kCarbon) continue;
    const std::string nitrogen = NitrogenName(variable);
    const std::optional<int> found = nitrogen.empty() ? std::nullopt : ValueIndexOfName(nitrogen);
    // Only a name that exists and has nitrogen kind is linked. Both sides are set, so each pair
    // can be found from either end.
    if (!found || Variable(*found).kind != VariableKind::kNitrogen) continue;
    variable.counterpart = *found;
    MutableVariable(*found).counterpart = variable.value_index;
  }
  for (const NameGroup& group : name_groups) {
    const VariableDescription& first = Variable(group.indices.front());
    // A group takes its kind and place from its first layer and starts without depths.
    groups_.push_back({group.stem, group.indices, first.kind, first.place, std::nullopt});
  }
}

const LayerGroupDescription* StateDescription::FindGroup(std::string_view stem) const {
  for (const LayerGroupDescription& group : groups_) {
    if (group.stem == stem) return &group;
  }
  return nullptr;
}

// Indexes the group's depths by layer - 1. A variable outside a group, or in a group without
// depths, gives nothing.
std::optional<double> StateDescription::Depth(int value_index) const {
  const VariableDescription& variable = Variable(value_index);
  if (variable.group.empty()) return std::nullopt;
  const LayerGroupDescription* group = FindGroup(variable.group);
  if (group == nullptr || !group->depths) return std::nullopt;
  return (*group->depths)[static_cast<std::size_t>(variable.layer - 1)];
}

// Returns the facts line, then a "long_name [units]" or "units:" line where either is set, then
// the counterpart line, e.g. "water, soil, layer 3 of soilw at DEPTH UNITS".
std::vector<std::string> VariableSummary(const StateDescription& description, int value_index) {
  const VariableDescription& variable = description.Variable(value_index);
  std::string facts = std::string(KindName(variable.kind));
  facts += ", " + std::string(PlaceName(variable.place));
  if (!variable.group.empty()) {
    facts += ", layer " + std::to_string(variable.layer) + " of " + std::string(variable.group);
    if (const std::optional<double> depth = description.Depth(value_index)) {
      facts += " at " + ExactText(*depth) + " " + std::string(kDepthUnits);
    }
  }
  if (!variable.zone.empty()) facts += ", zone " + std::string(variable.zone);
  if (variable.companion != Companion::kNone) {
    facts += ", " + std::string(CompanionName(variable.companion));
    if (variable.companion_of != kNoVariable) {
      facts += " of " + std::string(description.Variable(variable.companion_of).name);
    }
  }
  if (variable.annual_maximum) facts += ", annual maximum";
  std::vector<std::string> lines = {facts};
  if (!variable.long_name.empty()) {
    lines.push_back(variable.long_name + (variable.units.empty() ? "" : " [" + variable.units + "]"));
  } else if (!variable.units.empty()) {
    lines.push_back("units: " + variable.units);
  }
  if (variable.counterpart != kNoVariable) {
    lines.push_back("counterpart: " + std::string(description.Variable(variable.counterpart).name));
  }
  return lines;
}

const StateDescription& BuiltInDescription() {
  // Built once, on first use; C++ runs this initialisation only once even with concurrent first
  // callers.
  static const StateDescription description;
  return description;
}

std::span<const StateTotal> StateTotals() {
  static const std::vector<StateTotal> totals = [] {
    const StateDescription& description = BuiltInDescription();
    // sum_of keeps, in value order, the stock variables that chooses accepts; is() builds such a
    // chooser from a kind and an optional place.
    const auto sum_of = [&](auto chooses) {
      std::vector<int> indices;
      for (const VariableDescription& variable : description.Variables()) {
        if (variable.stock && chooses(variable)) indices.push_back(variable.value_index);
      }
      return indices;
    };
    const auto is = [](VariableKind kind, std::optional<VariablePlace> place = std::nullopt) {
      return [=](const VariableDescription& variable) {
        return variable.kind == kind && (!place || variable.place == *place);
      };
    };
    // ecosystem_carbon takes carbon stocks of every place, so cpool and the plant pools count
    // there but not in soil_carbon.
    return std::vector<StateTotal>{
        {"soil_carbon", "soil carbon pools of every layer",
         sum_of(is(VariableKind::kCarbon, VariablePlace::kSoil))},
        {"litter_carbon", "litter carbon of every layer",
         sum_of(is(VariableKind::kCarbon, VariablePlace::kLitter))},
        {"ecosystem_carbon", "every carbon stock", sum_of(is(VariableKind::kCarbon))},
        {"ecosystem_nitrogen", "every nitrogen stock, ammonium and nitrate included",
         sum_of(is(VariableKind::kNitrogen))},
        {"soil_water", "soil water of every layer",
         sum_of(is(VariableKind::kWater, VariablePlace::kSoil))},
    };
  }();
  return totals;
}

}  // namespace restart
