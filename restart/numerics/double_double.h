// Internal to the numerics: the error-free sums that the portable functions
// and the ensemble figures share.
#pragma once

namespace restart::detail {

// A double-double: the unevaluated sum hi + lo with |lo| at most half a
// unit in the last place of hi, about 106 bits. The operations are the
// classic error-free ones (Dekker, Knuth), from +, -, * and / alone, so
// that they give the same bits everywhere; constexpr, so that tables can be
// made by the same arithmetic at compile time.
struct DoubleDouble {
  double hi = 0;
  double lo = 0;
};

// a + b exactly, when |a| >= |b| or a is 0.
constexpr DoubleDouble FastTwoSum(double a, double b) {
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

// a + b exactly (finite inputs whose sum does not overflow): the rounded
// sum and its error.
constexpr DoubleDouble TwoSum(double a, double b) {
  const double sum = a + b;
  const double b_part = sum - a;
  return {sum, (a - (sum - b_part)) + (b - b_part)};
}

}  // namespace restart::detail
