#include "restart/numerics/drift.h"

#include <cmath>

#include "restart/record/record_layout.h"
#include "restart/text/shown_field.h"
#include "restart/record/variable_names.h"

namespace restart {
namespace {

std::vector<DriftEntry> FindEntries() {
  std::vector<DriftEntry> entries;
  const std::span<const NameGroup> groups = NameGroups();
  auto group = groups.begin();
  for (int k = 0; k < kValueCount; ++k) {
    if (group != groups.end() && group->indices.front() == k) {
      entries.push_back({group->stem, {group->indices.begin(), group->indices.end()}, true});
      k = group->indices.back();
      ++group;
      continue;
    }
    entries.push_back({kVariableNames[k], {k}, false});
  }
  return entries;
}

// True when `name` (a name, or a pattern when `pattern`) stands for `entry`.
bool Chooses(std::string_view name, bool pattern, const DriftEntry& entry) {
  const auto matches = [&](std::string_view candidate) {
    return pattern ? MatchesNamePattern(name, candidate) : name == candidate;
  };
  if (matches(entry.name)) return true;
  if (!entry.group) return false;
  for (const int index : entry.value_indices) {
    if (matches(kVariableNames[index])) return true;
  }
  return false;
}

double Sum(const DriftEntry& entry, std::span<const double> values) {
  double sum = 0;
  for (const int index : entry.value_indices) sum += values[static_cast<std::size_t>(index)];
  return sum;
}

}  // namespace

std::span<const DriftEntry> DriftEntries() {
  static const std::vector<DriftEntry> entries = FindEntries();
  return entries;
}

std::vector<bool> ChosenDriftEntries(std::span<const std::string> names) {
  const std::span<const DriftEntry> entries = DriftEntries();
  std::vector<bool> chosen(entries.size(), false);
  for (const std::string& name : names) {
    const bool pattern = IsNamePattern(name);
    bool any = false;
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if (Chooses(name, pattern, entries[e])) chosen[e] = any = true;
    }
    if (any) continue;
    // Every name of the table chooses its entry: this one is none of them.
    if (!pattern) RequireValueIndex(name);  // raises, with suggestions
    throw EUnknownName("no name matches \"" + ShownField(name) + "\"", name, true);
  }
  return chosen;
}

Drift MeasureDrift(const DriftEntry& entry, std::span<const double> a, std::span<const double> b,
                   std::optional<double> years) {
  Drift drift;
  drift.a = Sum(entry, a);
  drift.b = Sum(entry, b);
  drift.change = drift.b - drift.a;
  drift.relative = drift.change == 0 ? 0 : drift.change / std::fabs(drift.a);
  if (years) {
    drift.change /= *years;
    drift.relative /= *years;
  }
  return drift;
}

bool ExceedsDrift(const Drift& drift, double max_relative) {
  return std::isnan(drift.relative) || std::fabs(drift.relative) > max_relative;
}

}  // namespace restart
