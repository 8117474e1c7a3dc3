// How far a spin-up is from equilibrium: two restart records one or more
// cycles apart, compared per pool. A ten-element group (its layers,
// "soil1c1" to "soil1c10") is compared as the sum of its ten values, every
// other state variable by itself, and the totals users follow (soil and
// litter carbon, the ecosystem's carbon and nitrogen, soil water;
// StateTotals) as the sums of their variables.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace restart {

// A group, named by its stem ("soil1c", "NH4", "soilw"), one variable, or a
// total ("ecosystem_carbon").
struct DriftEntry {
  std::string_view name;
  std::vector<int> value_indices;  // ten for a group, one for a variable
  bool group = false;
};

// Every entry: those of the record, in record order (a group where its
// first element is), 172 of them, "soilw" first, "dz_zoneCAPIL_unsat"
// last; then the five totals of StateTotals.
std::span<const DriftEntry> DriftEntries();

// The entries chosen by `names`: names and shell patterns (IsNamePattern
// tells which), matched against each entry's name and, for a group, each of
// its elements' names too, so that "soil1c3", "soil1c" and "soil1c*" all
// choose the group soil1c; a total by its name. True per entry of
// DriftEntries(). Raises EUnknownName for a name that is neither an
// entry's nor an element's, or a pattern that matches none.
std::vector<bool> ChosenDriftEntries(std::span<const std::string> names);

struct Drift {
  double a = 0;         // the value in A (a group or total: the sum of its values)
  double b = 0;         // the value in B
  double change = 0;    // b - a, per year when `years` is given
  double relative = 0;  // change / |a|: 0 when both are zero, +-inf when
                        // only a is; per year when `years` is given
};

// The drift of `entry` from `a` to `b` (complete records). A sum adds its
// values in record order, each addition rounded to nearest; where the
// values are finite but their sum could overflow, it is taken with the
// values scaled by a power of two, so that the change and the relative
// change stay finite (a sum beyond the doubles' range shows as +-inf).
// Values alike bit for bit in A and B drift by exactly 0 (NaNs and
// infinities too). A NaN that a sum or a change gives is the default quiet
// NaN, never a payload of the file's; a single variable's a and b are its
// values as they are. With `years` the change and the relative change are
// divided by it.
Drift MeasureDrift(const DriftEntry& entry, std::span<const double> a, std::span<const double> b,
                   std::optional<double> years);

// When a change is small enough to count as equilibrium: within
// max_relative relatively or within max_absolute absolutely, either one
// sufficing (so that a near-empty pool with a large relative change but a
// tiny absolute one passes).
struct DriftLimits {
  std::optional<double> max_relative;
  std::optional<double> max_absolute;

  bool Any() const { return max_relative.has_value() || max_absolute.has_value(); }
};

// True when `limits` has a limit and the drift is within none of them, or
// its change is NaN (a NaN in either file is no equilibrium).
bool ExceedsDrift(const Drift& drift, const DriftLimits& limits);

}  // namespace restart
