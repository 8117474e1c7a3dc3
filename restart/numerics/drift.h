// How far a spin-up is from equilibrium: two restart records one or more
// cycles apart, compared per pool. A ten-element group (its layers,
// "soil1c1" to "soil1c10") is compared as the sum of its ten values, every
// other state variable by itself.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace restart {

// A group, named by its stem ("soil1c", "NH4", "soilw"), or one variable.
struct DriftEntry {
  std::string_view name;
  std::vector<int> value_indices;  // ten for a group, one otherwise
  bool group = false;
};

// Every entry of the record, in record order (a group where its first
// element is): 172 of them, "soilw" first, "dz_zoneCAPIL_unsat" last.
std::span<const DriftEntry> DriftEntries();

// The entries chosen by `names`: names and shell patterns (IsNamePattern
// tells which), matched against each entry's name and, for a group, each of
// its elements' names too, so that "soil1c3", "soil1c" and "soil1c*" all
// choose the group soil1c. True per entry of DriftEntries(). Raises
// EUnknownName for a name that is neither an entry's nor an element's, or a
// pattern that matches none.
std::vector<bool> ChosenDriftEntries(std::span<const std::string> names);

struct Drift {
  double a = 0;         // the value in A (a group: the sum of its values)
  double b = 0;         // the value in B
  double change = 0;    // b - a, per year when `years` is given
  double relative = 0;  // change / |a|: 0 when both are zero, +-inf when
                        // only a is; per year when `years` is given
};

// The drift of `entry` from `a` to `b` (complete records). A group's sum
// adds its values in element order, each addition rounded to nearest; with
// `years` the change and the relative change are divided by it.
Drift MeasureDrift(const DriftEntry& entry, std::span<const double> a, std::span<const double> b,
                   std::optional<double> years);

// True when |drift.relative| exceeds `max_relative`, or is NaN (a NaN in
// either file is no equilibrium).
bool ExceedsDrift(const Drift& drift, double max_relative);

}  // namespace restart
