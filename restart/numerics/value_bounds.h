// The bounds of a state variable, and whether a value lies outside them:
// the one rule that check reports by, that perturb --bounds keeps members
// in, that inflate refuses a member by, and that the window's name tooltip
// shows.
//
// A variable's lower bound is its description's valid_min, else 0 where it
// cannot be negative (VariableDescription::Minimum); its upper bound is
// valid_max (Maximum). A value is outside when it lies below the lower bound
// or above the upper one; the bounds themselves are inside. Beyond that:
// - a negative subnormal counts as zero, against every bound: it is the
//   model's rounding of zero, not a negative amount (so valid_min = 0 and
//   "cannot be negative" mean the same);
// - -0 is zero, inside a lower bound of 0;
// - NaN is inside every bound: it is no number to compare, and each
//   command treats it on its own (check reports it as NaN, perturb refuses
//   it, inflate keeps it);
// - an infinity is compared as it is: +inf lies above any valid_max, -inf
//   below any lower bound.
#pragma once

#include <optional>
#include <string>

#include "restart/record/state_description.h"

namespace restart {

// Which bound a value lies beyond.
enum class BoundSide {
  kBelowMinimum,  // below valid_min, or below 0 where it cannot be negative
  kAboveMaximum,  // above valid_max
};

// Where a value lies outside its variable's bounds.
struct OutOfBounds {
  BoundSide side = BoundSide::kBelowMinimum;
  double bound = 0;  // the bound it lies beyond
  // kBelowMinimum: the bound is the built-in "cannot be negative" (no
  // valid_min given), not a description's valid_min.
  bool cannot_be_negative = false;

  bool operator==(const OutOfBounds&) const = default;
};

// Where `value` lies outside the bounds of `variable`, by the rule above;
// nothing when it lies inside them (or the variable has none). Never fails.
std::optional<OutOfBounds> FindOutOfBounds(const VariableDescription& variable,
                                           double value) noexcept;

// True when `value` lies inside the bounds of `variable`.
inline bool WithinBounds(const VariableDescription& variable, double value) noexcept {
  return !FindOutOfBounds(variable, value);
}

// The words every command uses for `outside`, of a variable of kind `kind`:
// "below 0: a carbon pool cannot be negative", "below valid_min -3",
// "above valid_max 0.5" (the bound as its exact text).
std::string OutOfBoundsText(VariableKind kind, const OutOfBounds& outside);

// The bounds of `variable` as the name tooltip shows them: "valid: 0 to
// 1000", "valid: from -0.5", "valid: up to 1000", "cannot be negative";
// nothing for a variable without bounds.
std::optional<std::string> BoundsSummary(const VariableDescription& variable);

}  // namespace restart
