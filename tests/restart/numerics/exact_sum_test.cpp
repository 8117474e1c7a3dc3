#include "restart/numerics/exact_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace restart {
namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();  // 2^-1074
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();  // 2^-52

// Hex bits on failure: a wrong last bit reads as the same decimal.
::testing::AssertionResult SameBits(double actual, double expected) {
  if (std::bit_cast<std::uint64_t>(actual) == std::bit_cast<std::uint64_t>(expected)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << std::hexfloat << actual << " (0x" << std::hex << std::bit_cast<std::uint64_t>(actual)
         << "), expected " << std::hexfloat << expected << " (0x" << std::hex
         << std::bit_cast<std::uint64_t>(expected) << ")";
}

double SumOf(const std::vector<double>& values, std::uint64_t divisor = 1) {
  ExactSum sum;
  for (const double value : values) sum.Add(value);
  return sum.RoundedQuotient(divisor);
}

TEST(ExactSum, RoundsTheExactSumOnce) {
  struct Case {
    const char* why;
    std::vector<double> values;
    std::uint64_t divisor;
    double expected;
  };
  const Case cases[] = {
      {"empty sum is +0", {}, 1, 0.0},
      // 0.1 + 0.2 + 0.3 as doubles is 21617278211378381 * 2^-55, nearest 0.6;
      // added in double precision it gives 0.6000000000000001.
      {"no rounding on the way", {0.1, 0.2, 0.3}, 1, 0.6},
      {"cancellation keeps the small term", {1e308, 1, -1e308}, 1, 1.0},
      {"no overflow on the way", {1e308, 1e308, -1e308}, 1, 1e308},
      {"past the largest double", {kMax, kMax}, 1, std::numeric_limits<double>::infinity()},
      {"mean of two largest", {kMax, kMax}, 2, kMax},
      {"negative sums", {-1, -2}, 2, -1.5},
      {"a third rounds once", {1, 1, 2}, 3, 4.0 / 3.0},
      // 2^53 + 1 lies halfway between 2^53 and 2^53 + 2: the even one.
      {"tie to even, down", {9007199254740992.0, 1}, 1, 9007199254740992.0},
      {"tie to even, up", {9007199254740992.0, 2, 1}, 1, 9007199254740996.0},
      {"just above a tie rounds up", {9007199254740992.0, 1, kTiny}, 1, 9007199254740994.0},
      {"subnormal: 1.5 steps to even", {kTiny, kTiny, kTiny}, 2, 2 * kTiny},
      {"subnormal: half a step to even 0", {kTiny}, 2, 0.0},
      {"subnormal: 0.75 steps up", {kTiny, kTiny, kTiny}, 4, kTiny},
      {"negative underflow keeps its sign", {-kTiny}, 3, -0.0},
      {"mean near 1 over many", {1, 1 + kEpsilon, 1 + 2 * kEpsilon}, 3, 1 + kEpsilon},
      {"divisor past 2^32", {4294967296.0 * 4294967296.0 * 3}, std::uint64_t{3} << 62, 4.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_TRUE(SameBits(SumOf(c.values, c.divisor), c.expected));
  }
}

TEST(ExactSum, ProductsAndMultiplesAreExact) {
  // The rounding error of 0.1 * 0.1 is what fma gives.
  const double product = 0.1 * 0.1;
  ExactSum error;
  error.AddProduct(0.1, 0.1);
  error.Add(-product);
  EXPECT_TRUE(SameBits(error.Rounded(), std::fma(0.1, 0.1, -product)));

  // Ten times the double 0.1 is 1.0000000000000000555..., nearest 1.
  ExactSum ten;
  ten.AddMultiple(0.1, 10);
  EXPECT_TRUE(SameBits(ten.Rounded(), 1.0));

  // A value times n, divided by n, is the value, whatever its size.
  for (const double value : {kTiny, -kTiny * 3, 2.2250738585072014e-308, 0.1, -1e300, kMax}) {
    SCOPED_TRACE(value);
    for (const std::uint64_t n : {std::uint64_t{3}, std::uint64_t{1} << 40, ~std::uint64_t{0}}) {
      ExactSum sum;
      sum.AddMultiple(value, n);
      EXPECT_TRUE(SameBits(sum.RoundedQuotient(n), value));
    }
  }

  // Products at both ends of the range.
  ExactSum extremes;
  extremes.AddProduct(kTiny, kTiny);
  extremes.AddProduct(kMax, kMax);
  extremes.AddProduct(-kMax, kMax);
  EXPECT_FALSE(extremes.IsZero());  // 2^-2148 is held
  EXPECT_TRUE(SameBits(extremes.Rounded(), 0.0));
  extremes.AddProduct(-kTiny, kTiny);
  EXPECT_TRUE(extremes.IsZero());
}

TEST(ExactSum, SubtractLeavesTheDifference) {
  ExactSum a;
  a.Add(1e300);
  a.Add(3);
  ExactSum b;
  b.Add(1e300);
  a.Subtract(b);
  EXPECT_TRUE(SameBits(a.Rounded(), 3.0));
  a.Subtract(a);
  EXPECT_TRUE(a.IsZero());
}

// The sum of values of every magnitude and sign, in any order, is one and
// the same double; and so is the sum with each value's negation added too.
TEST(ExactSum, TheOrderNeverMatters) {
  std::mt19937_64 random(20240611);
  std::vector<double> values;
  for (int i = 0; i < 500; ++i) {
    const double mantissa = std::uniform_real_distribution<double>(-1, 1)(random);
    const int exponent = std::uniform_int_distribution<int>(-1070, 1020)(random);
    values.push_back(std::ldexp(mantissa, exponent));
  }
  const double first = SumOf(values);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(values.begin(), values.end(), random);
    EXPECT_TRUE(SameBits(SumOf(values), first));
  }
  std::vector<double> cancelled = values;
  for (const double value : values) cancelled.push_back(-value);
  std::shuffle(cancelled.begin(), cancelled.end(), random);
  EXPECT_TRUE(SameBits(SumOf(cancelled), 0.0));
}

}  // namespace
}  // namespace restart
