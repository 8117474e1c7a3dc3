/*
 * Builds the fixed list of drift entries from the record layout, turns user names and patterns
 * into flags over that list, and measures and judges each entry's change between two records.
 * DriftEntries is built once and is the index space that ChosenDriftEntries' flags refer to.
 * MeasureDrift compares bits first; otherwise it sums an entry under one power-of-two scale taken
 * from both records, and ExceedsDrift judges the result against the limits.
 */
#include "restart/numerics/drift.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "restart/base/shown_field.h"
#include "restart/record/record_layout.h"
#include "restart/record/state_description.h"
#include "restart/record/variable_names.h"

namespace restart {
namespace {

constexpr double kQuietNan = std::numeric_limits<double>::quiet_NaN();

// Walks the value numbers once, taking NameGroups in order. A group is taken whole when its first
// index comes up, and k then jumps to its last index, so its other elements are not listed again.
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
  for (const StateTotal& total : StateTotals()) {
    entries.push_back({total.name, total.indices, false});
  }
  return entries;
}

// True when `name` (a name, or a pattern when `pattern`) stands for `entry`.
bool Chooses(std::string_view name, bool pattern, const DriftEntry& entry) {
  const auto matches = [&](std::string_view candidate) {
    return pattern ? MatchesNamePattern(name, candidate) : name == candidate;
  };
  if (matches(entry.name)) return true;
  // Elements are tried too, so a group is chosen whole by an element's name or by a pattern that
  // matches one element.
  if (!entry.group) return false;
  for (const int index : entry.value_indices) {
    if (matches(kVariableNames[index])) return true;
  }
  return false;
}

// The power of two that the values of a sum over `count` values of at most
// `largest` in magnitude are divided by so that no partial sum overflows:
// 0 (none) unless they come near the doubles' range.
int SumScale(double largest, std::size_t count) {
  // For 10 values bit_width is 4, so headroom is 5, and values up to 2^1018 need no scale. A
  // largest value of 2^1020 gives a scale of 1020 - 1017 = 3: each value is then at most 2^1017,
  // and ten of them stay below 2^1021.
  const int headroom = std::bit_width(count) + 1;  // partial sums grow by count at most
  if (!(largest > std::ldexp(1.0, std::numeric_limits<double>::max_exponent - 1 - headroom))) {
    return 0;
  }
  return std::ilogb(largest) - (std::numeric_limits<double>::max_exponent - 2 - headroom);
}

double ScaledSum(const DriftEntry& entry, std::span<const double> values, int scale) {
  double sum = 0;
  for (const int index : entry.value_indices) {
    const double value = values[static_cast<std::size_t>(index)];
    sum += scale == 0 ? value : std::ldexp(value, -scale);
  }
  return sum;
}

// Any NaN, whatever its sign or payload, becomes the one default quiet NaN.
double Canonical(double value) { return std::isnan(value) ? kQuietNan : value; }

bool SameBits(const DriftEntry& entry, std::span<const double> a, std::span<const double> b) {
  return std::all_of(entry.value_indices.begin(), entry.value_indices.end(), [&](int index) {
    const auto k = static_cast<std::size_t>(index);
    // Compared as bits, so two NaNs with one payload count as alike, while 0 and -0 differ.
    return std::bit_cast<std::uint64_t>(a[k]) == std::bit_cast<std::uint64_t>(b[k]);
  });
}

}  // namespace

std::span<const DriftEntry> DriftEntries() {
  // Built on the first call, once, even with concurrent callers; the span stays valid for the life
  // of the program.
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
      // One name or pattern may choose several entries.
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
  const bool summed = entry.value_indices.size() > 1;
  if (!summed) {
    const auto k = static_cast<std::size_t>(entry.value_indices.front());
    drift.a = a[k];
    drift.b = b[k];
  }
  // When the bits are identical, change and relative stay 0, even for NaN or infinities. A group's
  // shared sum is taken unscaled.
  if (SameBits(entry, a, b)) {
    if (summed) drift.a = drift.b = Canonical(ScaledSum(entry, a, 0));
    return drift;
  }
  // Only finite magnitudes, from both records together, set the scale, so A and B are divided by
  // the same power of two.
  double largest = 0;
  for (const int index : entry.value_indices) {
    for (const double value : {a[static_cast<std::size_t>(index)], b[static_cast<std::size_t>(index)]}) {
      if (std::isfinite(value)) largest = std::max(largest, std::fabs(value));
    }
  }
  const int scale = SumScale(largest, entry.value_indices.size());
  const double scaled_a = ScaledSum(entry, a, scale);
  const double scaled_b = ScaledSum(entry, b, scale);
  if (summed) {
    drift.a = Canonical(std::ldexp(scaled_a, scale));
    drift.b = Canonical(std::ldexp(scaled_b, scale));
  }
  const double scaled_change = scaled_b - scaled_a;
  drift.change = Canonical(std::ldexp(scaled_change, scale));
  // The scale cancels in the ratio. A zero change gives 0 outright, which avoids 0/0 when A's sum
  // is 0; A = 0 and B = 5 gives 5/0 = +inf.
  drift.relative = Canonical(scaled_change == 0 ? 0 : scaled_change / std::fabs(scaled_a));
  if (years) {
    drift.change /= *years;
    drift.relative /= *years;
  }
  return drift;
}

bool ExceedsDrift(const Drift& drift, const DriftLimits& limits) {
  if (!limits.Any()) return false;
  if (std::isnan(drift.change) || std::isnan(drift.relative)) return true;
  const bool relative_ok = limits.max_relative && std::fabs(drift.relative) <= *limits.max_relative;
  const bool absolute_ok = limits.max_absolute && std::fabs(drift.change) <= *limits.max_absolute;
  // With max_relative 0.01 and max_absolute 1e-6, a change of 1e-9 at relative 0.5 passes on the
  // absolute limit. A limit that is absent never passes.
  return !relative_ok && !absolute_ok;
}

}  // namespace restart
