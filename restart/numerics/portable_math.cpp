#include "restart/numerics/portable_math.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "restart/base/binary64.h"
#include "restart/numerics/double_double.h"

namespace restart {
namespace {

using binary64::BitsOf;
using binary64::FromBits;
using detail::DoubleDouble;
using detail::FastTwoSum;
using detail::TwoSum;

__extension__ using UInt128 = unsigned __int128;

// a * b exactly (for |a|, |b| below 2^995), by Veltkamp's split of each
// factor into two halves of 26 bits.
constexpr DoubleDouble TwoProduct(double a, double b) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const auto split = [](double x) {
    const double scaled = kSplitter * x;
    const double high = scaled - (scaled - x);
    return DoubleDouble{high, x - high};
  };
  const DoubleDouble x = split(a);
  const DoubleDouble y = split(b);
  const double product = a * b;
  return {product, ((x.hi * y.hi - product) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

constexpr DoubleDouble Add(DoubleDouble x, DoubleDouble y) {
  const DoubleDouble high = TwoSum(x.hi, y.hi);
  const DoubleDouble low = TwoSum(x.lo, y.lo);
  DoubleDouble sum = FastTwoSum(high.hi, high.lo + low.hi);
  return FastTwoSum(sum.hi, sum.lo + low.lo);
}

constexpr DoubleDouble Negated(DoubleDouble x) { return {-x.hi, -x.lo}; }

constexpr DoubleDouble Multiply(DoubleDouble x, DoubleDouble y) {
  const DoubleDouble product = TwoProduct(x.hi, y.hi);
  return FastTwoSum(product.hi, product.lo + (x.hi * y.lo + x.lo * y.hi));
}

constexpr DoubleDouble Divide(DoubleDouble x, DoubleDouble y) {
  const double q1 = x.hi / y.hi;
  DoubleDouble rest = Add(x, Negated(Multiply(y, {q1, 0})));
  const double q2 = rest.hi / y.hi;
  rest = Add(rest, Negated(Multiply(y, {q2, 0})));
  const double q3 = rest.hi / y.hi;
  return Add(FastTwoSum(q1, q2), {q3, 0});
}

// ln 2 = kLn2[0] + kLn2[1] + kLn2[2] to within 2^-140: its binary
// expansion cut after 32, 85 and 138 significant bits. The first part is
// short so that k * kLn2[0] is exact for every exponent k of a double.
constexpr double kLn2[] = {0x1.62e42feep-1, 0x1.a39ef35793c76p-33, 0x1.cc01f97b57a07p-87};
constexpr double kInvLn2 = 0x1.71547652b82fep0;  // 1 / ln 2, rounded
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp0;

// k ln 2 as a double-double, for |k| < 2^11.
constexpr DoubleDouble MultipleOfLn2(double k) {
  return Add(Add({k * kLn2[0], 0}, TwoProduct(k, kLn2[1])), {k * kLn2[2], 0});
}

// Beyond these e^x is certainly +inf or 0 (ln of the largest double is
// 709.78..., of half the smallest subnormal -745.13...).
constexpr double kExpOverflow = 709.79;
constexpr double kExpUnderflow = -745.14;

// 1/n! for n = 0 .. kExpTerms: for |r| <= 0.35 the first term left out,
// r^28 / 28!, is below 2^-125.
constexpr int kExpTerms = 27;
constexpr std::array<DoubleDouble, kExpTerms + 1> kInverseFactorials = [] {
  std::array<DoubleDouble, kExpTerms + 1> terms{};
  terms[0] = {1, 0};
  for (int n = 1; n <= kExpTerms; ++n) terms[n] = Divide(terms[n - 1], {static_cast<double>(n), 0});
  return terms;
}();

// 1/(2j + 1) for j = 0 .. kLogTerms: for s^2 <= 0.0295 the first term left
// out, s^44 / 45, is below 2^-117.
constexpr int kLogTerms = 21;
constexpr std::array<DoubleDouble, kLogTerms + 1> kOddInverses = [] {
  std::array<DoubleDouble, kLogTerms + 1> terms{};
  for (int j = 0; j <= kLogTerms; ++j) terms[j] = Divide({1, 0}, {2.0 * j + 1, 0});
  return terms;
}();

// 2^n for a normal power: -1022 <= n <= 1023.
double PowerOfTwo(int n) {
  return FromBits(static_cast<std::uint64_t>(n + binary64::kExponentBias) << binary64::kFractionBits);
}

// y * 2^n for y in [0.5, 2]; exact but for results below the smallest
// normal, which are rounded once more.
double Scaled(double y, int n) {
  constexpr int kStep = 200;
  if (n > 1023) return y * PowerOfTwo(1023) * PowerOfTwo(n - 1023);
  if (n < -1022) return y * PowerOfTwo(n + kStep) * PowerOfTwo(-kStep);
  return y * PowerOfTwo(n);
}

constexpr double kQuietNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

double PortableExp(double x) noexcept {
  if (std::isnan(x)) return x;
  if (x > kExpOverflow) return kInfinity;
  if (x < kExpUnderflow) return 0;
  // x = k ln 2 + r with |r| <= ln 2 / 2 (a little more where k rounds),
  // r in double-double: e^x = 2^k e^r.
  const double scaled = x * kInvLn2;
  const int k = static_cast<int>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  const DoubleDouble r = Add({x, 0}, Negated(MultipleOfLn2(k)));
  DoubleDouble series = kInverseFactorials[kExpTerms];
  for (int n = kExpTerms - 1; n >= 0; --n) series = Add(Multiply(series, r), kInverseFactorials[n]);
  return Scaled(series.hi, k);  // hi is hi + lo rounded to nearest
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
  // ln m = 2 atanh(s) = 2 s (1 + s^2/3 + s^4/5 + ...) with s = (m - 1) /
  // (m + 1), |s| < 0.172; m - 1 and m + 1 are exact.
  const DoubleDouble s = Divide({m - 1, 0}, TwoSum(m, 1));
  const DoubleDouble z = Multiply(s, s);
  DoubleDouble series = kOddInverses[kLogTerms];
  for (int j = kLogTerms - 1; j >= 0; --j) series = Add(Multiply(series, z), kOddInverses[j]);
  const DoubleDouble ln_m = Multiply(s, {2 * series.hi, 2 * series.lo});
  return Add(MultipleOfLn2(exponent), ln_m).hi;  // hi is hi + lo rounded to nearest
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
