// FormatValue: 15 significant digits by the 64-bit scaling, then laid out in
// fixed or scientific notation.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "restart/base/binary64.h"
#include "restart/text/number_format.h"
#include "restart/text/power_of_ten.h"
#include "restart/text/value_text.h"
#include "restart/text/value_text_detail.h"

namespace restart {
namespace {

using detail::kIntegerPowers;
using detail::RoundsUpToEven;
using detail::UInt128;

using binary64::kDenormalExponent;
using binary64::kFractionBits;
using binary64::kHiddenBit;
using binary64::kIntegerBias;
using binary64::kMaxBiasedExponent;

// Digits kept by each rounding of the digit generation.
constexpr int kExactDigits = 17;
constexpr int kShownDigits = 15;
constexpr std::uint64_t kExactHigh = kIntegerPowers[kExactDigits];  // 10^17

// Fixed notation covers decimal exponents kFixedLow .. kFixedHigh.
constexpr int kFixedLow = -5;
constexpr int kFixedHigh = 14;

// ---------------------------------------------------------------------------
// Digit generation

// A number of significant digits and the decimal exponent of the first one.
struct Digits {
  std::uint64_t digits;
  int exponent;
};

// `count` significant digits, one added when `up`: a carry out of the first
// digit gives 1 followed by zeros and raises the exponent by one.
Digits RoundedUp(Digits kept, int count, bool up) {
  if (up) ++kept.digits;
  if (kept.digits == kIntegerPowers[count]) {
    kept.digits = kIntegerPowers[count - 1];
    ++kept.exponent;
  }
  return kept;
}

// floor(log10(2^n)) for 0 <= n <= 1000.
constexpr int FloorLog10Pow2(int n) { return (n * 78913) >> 18; }

// V * 2^v (with 4 <= V * 2^v < 2^70 or so) rounded to 17 significant
// digits, ties to even.
Digits RoundToExactDigits(std::uint64_t v_significand, int v_exponent) {
  const int bits = std::bit_width(v_significand) + v_exponent;
  int exponent = FloorLog10Pow2(bits - 1);  // the true one, or one less
  if (v_exponent < 0 && exponent <= kExactDigits - 1) {
    // The value has a fraction: multiply by the power of ten that moves the
    // 17th digit to the units, then shift the binary point out.
    const int shift = -v_exponent;
    const UInt128 limit = UInt128{kExactHigh} << shift;
    UInt128 scaled = UInt128{v_significand} * kIntegerPowers[kExactDigits - 1 - exponent];
    if (scaled >= limit) {
      ++exponent;
    }
    if (exponent <= kExactDigits - 1) {
      if (scaled >= limit) scaled = UInt128{v_significand} * kIntegerPowers[kExactDigits - 1 - exponent];
      const std::uint64_t digits = static_cast<std::uint64_t>(scaled >> shift);
      const UInt128 half = UInt128{1} << (shift - 1);
      const UInt128 rest = scaled & ((half << 1) - 1);
      return RoundedUp({digits, exponent}, kExactDigits, RoundsUpToEven(rest, half, digits));
    }
  }
  // 10^17 or more: drop whole decimal digits of the integer part, and decide
  // the rounding with the remainder and the binary fraction together.
  const int shift = v_exponent < 0 ? -v_exponent : 0;
  const UInt128 integer =
      v_exponent < 0 ? UInt128{v_significand >> shift} : UInt128{v_significand} << v_exponent;
  const std::uint64_t fraction = v_exponent < 0 ? v_significand & ((std::uint64_t{1} << shift) - 1) : 0;
  exponent = kExactDigits;
  UInt128 power = UInt128{kExactHigh} * 10;
  while (integer >= power) {
    power *= 10;
    ++exponent;
  }
  const UInt128 divisor = UInt128{kIntegerPowers[exponent - (kExactDigits - 1)]};
  const std::uint64_t digits = static_cast<std::uint64_t>(integer / divisor);
  const UInt128 remainder = integer % divisor;
  const UInt128 twice_rest = ((remainder << shift) + fraction) << 1;
  const UInt128 whole = divisor << shift;
  return RoundedUp({digits, exponent}, kExactDigits, RoundsUpToEven(twice_rest, whole, digits));
}

// The 15 significant digits shown for a finite, non-zero |x| = F * 2^e.
Digits GenerateDigits(std::uint64_t f, int e) {
  // Bring the value near 2^2 .. 2^64 with one of the coarse powers of ten,
  // so that the exact decimal expansion needs only 128-bit arithmetic.
  std::uint64_t v_significand = f;
  int v_exponent = e;
  int scale = 0;
  if (e < -61 || e > 0) {
    constexpr double kLog10Of2 = 0.30102999566398120;
    const double estimate = static_cast<double>(-61 - e) * kLog10Of2;
    int k = static_cast<int>(estimate);
    if (k < estimate) ++k;
    const int index = detail::ScaleIndexAtOrAbove(k);
    scale = detail::kFirstScale + detail::kScaleStep * index;
    if (scale != 0) {
      const detail::PowerOfTen& power = detail::kScalePowers[index];
      v_significand = detail::MultiplyRoundHalfUp(f, power.significand);
      v_exponent = e + power.exponent + 64;
    }
  }
  const Digits exact = RoundToExactDigits(v_significand, v_exponent);
  // Second rounding, half up on the 16th digit whatever follows it.
  constexpr std::uint64_t kDropped = kIntegerPowers[kExactDigits - kShownDigits];
  const Digits shown = RoundedUp({exact.digits / kDropped, exact.exponent}, kShownDigits,
                                 exact.digits % kDropped >= kDropped / 2);
  return {shown.digits, shown.exponent - scale};
}

// ---------------------------------------------------------------------------
// Text layout

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `value` (< 10^count, count even) as exactly `count` digits.
inline void WriteDigitPairs(char* out, std::uint32_t value, int count) {
  for (int i = count - 2; i >= 0; i -= 2) {
    std::memcpy(out + i, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
}

// Writes the 15 digits of `digits`, returns how many are left without
// trailing zeros.
inline int WriteShownDigits(char* out, std::uint64_t digits) {
  const auto high = static_cast<std::uint32_t>(digits / 100000000);  // 7 digits
  const auto low = static_cast<std::uint32_t>(digits % 100000000);   // 8 digits
  out[0] = static_cast<char>('0' + high / 1000000);
  WriteDigitPairs(out + 1, high % 1000000, 6);
  WriteDigitPairs(out + 7, low, 8);
  int count = kShownDigits;
  while (out[count - 1] == '0') --count;
  return count;
}

// Writes 1 to 3 digits of `value` (< 1000).
inline char* WriteSmall(char* out, int value) {
  if (value >= 100) {
    *out++ = static_cast<char>('0' + value / 100);
    value %= 100;
    std::memcpy(out, kDigitPairs + 2 * value, 2);
    return out + 2;
  }
  if (value >= 10) {
    std::memcpy(out, kDigitPairs + 2 * value, 2);
    return out + 2;
  }
  *out++ = static_cast<char>('0' + value);
  return out;
}

inline std::size_t CopyText(char* out, const char* text, std::size_t length) {
  std::memcpy(out, text, length);
  return length;
}

// Writes the text of `value` to `out` (room for kMaxValueTextLength
// characters) and returns its length.
std::size_t WriteValueText(double value, char* const out) {
  const std::uint64_t bits = binary64::BitsOf(value);
  const bool negative = binary64::IsNegative(bits);
  const int biased = binary64::BiasedExponent(bits);
  std::uint64_t fraction = binary64::Fraction(bits);
  if (biased == kMaxBiasedExponent) {
    if (fraction != 0) return CopyText(out, "Nan", 3);
    return CopyText(out, negative ? "-Inf" : "+Inf", 4);
  }
  if (biased == 0 && fraction == 0) return CopyText(out, "0", 1);

  // |x| = F * 2^e with the top bit of F set, subnormal values included.
  std::uint64_t f;
  int e;
  if (biased != 0) {
    f = (fraction | kHiddenBit) << (63 - kFractionBits);
    e = biased - kIntegerBias - (63 - kFractionBits);
  } else {
    const int zeros = std::countl_zero(fraction);
    f = fraction << zeros;
    e = kDenormalExponent - zeros;
  }
  const Digits shown = GenerateDigits(f, e);

  const char separator = NumberFormat().decimal_separator;
  char digits[kShownDigits];
  const int count = WriteShownDigits(digits, shown.digits);
  const int x = shown.exponent;
  char* p = out;
  if (negative) *p++ = '-';
  if (x > kFixedHigh || x < kFixedLow) {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = separator;
      std::memcpy(p, digits + 1, static_cast<std::size_t>(count - 1));
      p += count - 1;
    }
    *p++ = 'E';
    if (x < 0) *p++ = '-';
    p = WriteSmall(p, x < 0 ? -x : x);
  } else if (x >= 0) {
    const int whole = x + 1;
    std::memcpy(p, digits, static_cast<std::size_t>(whole));
    p += whole;
    if (count > whole) {
      *p++ = separator;
      std::memcpy(p, digits + whole, static_cast<std::size_t>(count - whole));
      p += count - whole;
    }
  } else {
    *p++ = '0';
    *p++ = separator;
    for (int i = -x - 1; i > 0; --i) *p++ = '0';
    std::memcpy(p, digits, static_cast<std::size_t>(count));
    p += count;
  }
  return static_cast<std::size_t>(p - out);
}

}  // namespace

std::string FormatValue(double value) {
  char text[kMaxValueTextLength];
  return std::string(text, WriteValueText(value, text));
}

}  // namespace restart
