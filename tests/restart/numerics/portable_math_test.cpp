#include "restart/numerics/portable_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace restart {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Signed distance of `got` from `exact` in units in the last place of the
// double nearest to `exact` (long double carries 11 more bits).
double UlpsFrom(double got, long double exact) {
  const double nearest = static_cast<double>(exact);
  const double ulp = std::nextafter(std::fabs(nearest), kInf) - std::fabs(nearest);
  return static_cast<double>((static_cast<long double>(got) - exact) / ulp);
}

TEST(PortableMath, SpecialAndExactResults) {
  struct Case {
    const char* what;
    double got;
    double expected;
  };
  const Case cases[] = {
      {"exp 0", PortableExp(0), 1},
      {"exp -0", PortableExp(-0.0), 1},
      {"exp +inf", PortableExp(kInf), kInf},
      {"exp -inf", PortableExp(-kInf), 0},
      {"exp beyond the largest double", PortableExp(709.8), kInf},
      {"exp below half the smallest subnormal", PortableExp(-745.2), 0},
      {"exp to the smallest subnormal", PortableExp(-745), 0x1p-1074},
      {"exp of ln 2", PortableExp(0x1.62e42fefa39efp-1), 2},
      {"ln 1", PortableLog(1), 0},
      {"ln 2, rounded to nearest", PortableLog(2), 0x1.62e42fefa39efp-1},
      {"ln 10, rounded to nearest", PortableLog(10), 0x1.26bb1bbb55516p+1},
      {"ln 0", PortableLog(0), -kInf},
      {"ln -0", PortableLog(-0.0), -kInf},
      {"ln +inf", PortableLog(kInf), kInf},
      {"ln 2^-1074 = -1074 ln 2", PortableLog(0x1p-1074), -0x1.74385446d71c3p+9},
      {"ln(1 + 1e-20) where 1 + y is 1", PortableLog1p(1e-20), 1e-20},
      {"ln(1 + 0)", PortableLog1p(0), 0},
      {"ln(1 - 1)", PortableLog1p(-1), -kInf},
      {"sqrt 4", PortableSqrt(4), 2},
      {"sqrt 2, rounded to nearest", PortableSqrt(2), 0x1.6a09e667f3bcdp0},
      {"sqrt of the smallest subnormal", PortableSqrt(0x1p-1074), 0x1p-537},
      {"sqrt of the largest double", PortableSqrt(0x1.fffffffffffffp1023), 0x1.fffffffffffffp511},
      {"sqrt -0", PortableSqrt(-0.0), -0.0},
      {"sqrt +inf", PortableSqrt(kInf), kInf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Bits(c.got), Bits(c.expected)) << std::hexfloat << c.got << " " << c.expected;
  }
  for (const double x : {kNan, -1.0, -kInf}) {
    EXPECT_TRUE(std::isnan(PortableLog(x))) << x;
    EXPECT_TRUE(std::isnan(PortableSqrt(x))) << x;
  }
  EXPECT_TRUE(std::isnan(PortableExp(kNan)));
  EXPECT_TRUE(std::isnan(PortableLog1p(-2)));
}

// Correctly rounded on a seeded sweep: exp over its whole range of normal
// results and near 0, ln over random bit patterns of every positive double
// and near 1, the square root too. The reference, long double, carries 11
// bits more: within half a unit and a little is as close as it can tell.
TEST(PortableMath, CorrectlyRounded) {
  std::mt19937_64 random(20);
  std::uniform_real_distribution<double> wide(-708, 709);
  std::uniform_real_distribution<double> narrow(-1, 1);
  double worst_exp = 0, worst_log = 0;
  for (int i = 0; i < 200000; ++i) {
    const double x = i % 2 == 0 ? wide(random) : narrow(random) * std::ldexp(1.0, -(i % 40));
    worst_exp = std::max(worst_exp, std::fabs(UlpsFrom(PortableExp(x), std::exp(static_cast<long double>(x)))));
    const double y = i % 2 == 0 ? std::bit_cast<double>(random() >> 1)  // positive
                                : 1 + narrow(random) * std::ldexp(1.0, -(i % 50));
    if (!std::isfinite(y) || y == 0) continue;
    worst_log = std::max(worst_log, std::fabs(UlpsFrom(PortableLog(y), std::log(static_cast<long double>(y)))));
    const long double root = std::sqrt(static_cast<long double>(y));
    ASSERT_LE(std::fabs(UlpsFrom(PortableSqrt(y), root)), 0.5) << std::hexfloat << y;
  }
  EXPECT_LT(worst_exp, 0.51);
  EXPECT_LT(worst_log, 0.51);
}

// The same bits on every system: a digest of many results, which the
// Windows build's run of this test checks against the same figure.
TEST(PortableMath, SameResultsOnEverySystem) {
  std::uint64_t digest = 0;
  double x = 0.001;
  for (int i = 0; i < 10000; ++i) {
    x = x * 1.0013 + 0.0007;
    digest = digest * 31 + Bits(PortableExp(x - 5)) + 3 * Bits(PortableLog(x)) +
             5 * Bits(PortableLog1p(x * 1e-9)) + 7 * Bits(PortableSqrt(x));
  }
  EXPECT_EQ(digest, 0x66F681D298E8BD31u) << std::hex << digest;
}

}  // namespace
}  // namespace restart
