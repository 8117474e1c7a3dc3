#include "restart/portable_math.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "restart/binary64.h"

namespace restart {
namespace {

using binary64::BitsOf;
using binary64::FromBits;

__extension__ using UInt128 = unsigned __int128;

// ln 2 in two parts: kLn2Hi keeps only the top 32 bits of the significand,
// so that k * kLn2Hi is exact for every exponent k of a double.
constexpr double kLn2Hi = 0x1.62e42feep-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 0x1.71547652b82fep0;  // 1 / ln 2, rounded
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp0;

// Beyond these e^x is certainly +inf or 0 (ln of the largest double is
// 709.78..., of half the smallest subnormal -745.13...).
constexpr double kExpOverflow = 709.79;
constexpr double kExpUnderflow = -745.14;

// 2^n for a normal power: -1022 <= n <= 1023.
double PowerOfTwo(int n) {
  return FromBits(static_cast<std::uint64_t>(n + binary64::kExponentBias) << binary64::kFractionBits);
}

// y * 2^n for y in [0.5, 2], rounded once: the intermediate step is exact.
double Scaled(double y, int n) {
  constexpr int kStep = 200;
  if (n > 1023) return y * PowerOfTwo(1023) * PowerOfTwo(n - 1023);
  if (n < -1022) return y * PowerOfTwo(n + kStep) * PowerOfTwo(-kStep);
  return y * PowerOfTwo(n);
}

// r (e^r + 1) / (e^r - 1) = 2 + r^2 (P1 + r^2 (P2 + ...)), its Taylor
// coefficients 2 B(2n) / (2n)! from the Bernoulli numbers; for |r| < 0.35
// the terms after P8 stay below 2^-64.
constexpr double kExpSeries[] = {
    1.0 / 6,
    -1.0 / 360,
    1.0 / 15120,
    -1.0 / 604800,
    1.0 / 23950080,
    -691.0 / 653837184000,
    1.0 / 37362124800,
    -3617.0 / 5335311421440000,
};

// 2 / (2j + 1) for j = 1 .. kLogTerms: ln((1+s)/(1-s)) = 2s + s * sum_j
// 2 s^(2j) / (2j + 1).
constexpr int kLogTerms = 12;
constexpr std::array<double, kLogTerms + 1> kLogCoefficients = [] {
  std::array<double, kLogTerms + 1> terms{};
  for (int j = 1; j <= kLogTerms; ++j) terms[j] = 2.0 / (2 * j + 1);
  return terms;
}();

constexpr double kQuietNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

double PortableExp(double x) noexcept {
  if (std::isnan(x)) return x;
  if (x > kExpOverflow) return kInfinity;
  if (x < kExpUnderflow) return 0;
  // x = k ln 2 + r with |r| <= ln 2 / 2 (a little more where k rounds).
  const double scaled = x * kInvLn2;
  const int k = static_cast<int>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  const double hi = x - k * kLn2Hi;  // exact
  const double lo = k * kLn2Lo;
  const double r = hi - lo;
  // e^r = 1 + r + r c / (2 - c) with c = r - r^2 (P1 + r^2 (P2 + ...)),
  // summed so that hi and lo, not their rounded difference r, give the
  // large terms.
  const double t = r * r;
  double p = 0;
  for (auto coefficient = std::rbegin(kExpSeries); coefficient != std::rend(kExpSeries);
       ++coefficient) {
    p = p * t + *coefficient;
  }
  const double c = r - t * p;
  return Scaled(1 - ((lo - (r * c) / (2 - c)) - hi), k);
}

double PortableLog(double x) noexcept {
  if (std::isnan(x) || x < 0) return kQuietNan;
  if (x == 0) return -kInfinity;
  if (std::isinf(x)) return x;
  int exponent = 0;
  if (binary64::BiasedExponent(BitsOf(x)) == 0) {  // subnormal: make it normal
    constexpr int kNormalizing = 54;
    x *= PowerOfTwo(kNormalizing);
    exponent = -kNormalizing;
  }
  const std::uint64_t bits = BitsOf(x);
  exponent += binary64::BiasedExponent(bits) - binary64::kExponentBias;
  // x = m 2^exponent with m in [sqrt(1/2), sqrt(2)].
  double m = FromBits(binary64::Fraction(bits) | BitsOf(1.0));
  if (m > kSqrt2) {
    m *= 0.5;
    ++exponent;
  }
  // ln m = ln(1 + f) = f - f^2/2 + s (f^2/2 + R), with s = f / (2 + f) and
  // R = sum_j 2 s^(2j) / (2j + 1): the large terms f and f^2/2 stay exact or
  // nearly so, and R, below s^2, carries the rest.
  const double f = m - 1;  // exact
  const double s = f / (2 + f);
  const double z = s * s;
  double r = kLogCoefficients[kLogTerms];
  for (int j = kLogTerms - 1; j >= 1; --j) r = r * z + kLogCoefficients[j];
  r *= z;
  const double half_square = 0.5 * f * f;
  const double k = exponent;
  return k * kLn2Hi - ((half_square - (s * (half_square + r) + k * kLn2Lo)) - f);
}

double PortableLog1p(double y) noexcept {
  const double u = 1 + y;
  if (u == 1) return y;  // ln(1 + y) = y - y^2/2 ..., and y^2/2 is lost in y
  if (std::isinf(u)) return u;
  // u is 1 + y rounded; scaling ln u by y / (u - 1) undoes that rounding
  // (Goldberg's correction).
  return PortableLog(u) * (y / (u - 1));
}

double PortableSqrt(double x) noexcept {
  if (std::isnan(x) || x < 0) return kQuietNan;
  if (x == 0 || std::isinf(x)) return x;
  const std::uint64_t bits = BitsOf(x);
  // x = significand * 2^exponent, the significand a whole number.
  std::uint64_t significand = binary64::Fraction(bits);
  int exponent = binary64::kDenormalExponent;
  if (const int biased = binary64::BiasedExponent(bits); biased != 0) {
    significand |= binary64::kHiddenBit;
    exponent = biased - binary64::kIntegerBias;
  }
  // Normalized to [2^52, 2^53), then with an even exponent: [2^52, 2^54).
  while (significand < binary64::kHiddenBit) {
    significand <<= 1;
    --exponent;
  }
  if (exponent % 2 != 0) {
    significand <<= 1;
    --exponent;
  }
  // sqrt(significand * 2^52) lies in [2^52, 2^53): its whole part q, found
  // from any close estimate and corrected in exact integers, then rounded
  // to nearest (the remainder decides; a tie cannot happen).
  const UInt128 n = UInt128{significand} << binary64::kFractionBits;
  auto q = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  while (UInt128{q} * q > n) --q;
  while (UInt128{q + 1} * (q + 1) <= n) ++q;
  if (n - UInt128{q} * q > q) ++q;
  return static_cast<double>(q) * PowerOfTwo((exponent - binary64::kFractionBits) / 2);
}

}  // namespace restart
