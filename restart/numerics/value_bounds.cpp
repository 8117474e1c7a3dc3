/*
 * Checks a value against a variable's lower bound, then its upper one, and turns the result or the
 * bounds themselves into the words commands and tooltips show. BoundsSummary reads the bounds on
 * its own.
 */
#include "restart/numerics/value_bounds.h"

#include <cmath>
#include <string_view>

#include "restart/text/exact_text.h"

namespace restart {
namespace {

// What cannot be negative, by kind: "a carbon pool".
std::string_view AmountOf(VariableKind kind) {
  // Only kUnknown breaks out of the switch, and it gets the generic words below.
  switch (kind) {
    case VariableKind::kWater:
      return "an amount of water";
    case VariableKind::kCarbon:
      return "a carbon pool";
    case VariableKind::kNitrogen:
      return "a nitrogen pool";
    case VariableKind::kThickness:
      return "a thickness";
    case VariableKind::kWaterContent:
      return "a water content";
    case VariableKind::kUnknown:
      break;
  }
  return "this variable";
}

}  // namespace

std::optional<OutOfBounds> FindOutOfBounds(const VariableDescription& variable,
                                           double value) noexcept {
  // A negative subnormal is the model's rounding of zero, not a negative amount.
  const double compared = std::fpclassify(value) == FP_SUBNORMAL && value < 0 ? 0.0 : value;
  if (const std::optional<double> minimum = variable.Minimum(); minimum && compared < *minimum) {
    // With no valid_min, the minimum can only be the built-in 0, so cannot_be_negative is set.
    return OutOfBounds{BoundSide::kBelowMinimum, *minimum, !variable.valid_min};
  }
  if (const std::optional<double> maximum = variable.Maximum(); maximum && compared > *maximum) {
    return OutOfBounds{BoundSide::kAboveMaximum, *maximum, false};
  }
  return std::nullopt;
}

std::string OutOfBoundsText(VariableKind kind, const OutOfBounds& outside) {
  if (outside.side == BoundSide::kAboveMaximum)
    return "above valid_max " + ExactText(outside.bound);
  if (outside.cannot_be_negative) {
    return "below 0: " + std::string(AmountOf(kind)) + " cannot be negative";
  }
  return "below valid_min " + ExactText(outside.bound);
}

std::optional<std::string> BoundsSummary(const VariableDescription& variable) {
  const std::optional<double> minimum = variable.Minimum();
  const std::optional<double> maximum = variable.Maximum();
  if (minimum && maximum) return "valid: " + ExactText(*minimum) + " to " + ExactText(*maximum);
  // With valid_min set, Minimum returns it, so the dereference holds.
  if (variable.valid_min) return "valid: from " + ExactText(*minimum);
  // A minimum without valid_min is the built-in 0.
  if (minimum) return "cannot be negative";
  if (maximum) return "valid: up to " + ExactText(*maximum);
  return std::nullopt;
}

}  // namespace restart
