// The value reader's last step, which both of its readers take: a decimal
// significand M and exponent k to the binary64 value M * 10^k, by the
// 64-bit scaling. Internals of ParseValue (value_text.h); not for other
// callers.
#pragma once

#include <bit>
#include <cstdint>

#include "restart/base/binary64.h"
#include "restart/text/power_of_ten.h"
#include "restart/text/value_text_detail.h"

namespace restart::detail {

// At most this many significant digits go into M.
inline constexpr int kSignificandDigits = 19;

inline double SignedZeroOrInfinity(bool negative, bool infinity) {
  return binary64::FromBits((negative ? binary64::kSignMask : 0) |
                            (infinity ? binary64::kInfinityBits : 0));
}

// M * 10^k, with M != 0, by the 64-bit scaling: within one unit in the last
// place of the exact value, though not always the nearest binary64 value.
[[gnu::always_inline]] inline double ScaleToBinary(std::uint64_t m, int k, bool negative) {
  using binary64::kDenormalExponent;
  using binary64::kFractionBits;
  using binary64::kIntegerBias;
  using binary64::kMaxBiasedExponent;
  using binary64::kSignMask;

  // Beyond the scales (and, below, their fine steps) lie only infinities and zeros.
  if (k > kHighestPower) return SignedZeroOrInfinity(negative, true);
  if (k < kLowestPower) return SignedZeroOrInfinity(negative, false);

  const int leading_zeros = std::countl_zero(m);
  std::uint64_t w = m << leading_zeros;
  int w_exponent = -leading_zeros;
  if (k != 0) {
    const PowerOfTen& q = kPowersByExponent[k - kLowestPower];
    w = MultiplyRoundHalfUp(w, q.significand);
    w_exponent += q.exponent + 64;
    const int normalize = static_cast<int>(1 - (w >> 63));  // without a branch: either is common
    w <<= normalize;
    w_exponent -= normalize;
  }

  // To 53 bits, ties to even: adding just under half, plus the last kept
  // bit, carries into that bit exactly when the rounding goes up. A carry
  // out of the top gives 2^53, kept as it is: added to the exponent field
  // below, it raises the exponent by one.
  constexpr int kDropped = 64 - binary64::kSignificandBits;
  constexpr std::uint64_t kJustUnderHalf = (std::uint64_t{1} << (kDropped - 1)) - 1;
  const std::uint64_t rounded = w + (kJustUnderHalf + ((w >> kDropped) & 1));
  const std::uint64_t mantissa =
      (rounded >> kDropped) | (std::uint64_t{rounded < w} << (64 - kDropped));
  const int exponent = w_exponent + kDropped;  // value = mantissa * 2^exponent
  const std::uint64_t sign = negative ? kSignMask : 0;
  if (exponent + kIntegerBias >= kMaxBiasedExponent) return SignedZeroOrInfinity(negative, true);
  if (exponent >= kDenormalExponent) {
    // The hidden bit of the mantissa adds the last one to the biased exponent.
    const auto field = static_cast<std::uint64_t>(exponent - kDenormalExponent) << kFractionBits;
    return binary64::FromBits(sign | (field + mantissa));
  }
  // Below the smallest normal value: round again, to a multiple of 2^-1074.
  const int shift = kDenormalExponent - exponent;
  if (shift > binary64::kSignificandBits) return SignedZeroOrInfinity(negative, false);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  std::uint64_t units = mantissa >> shift;
  if (RoundsUpToEven(mantissa & ((half << 1) - 1), half, units)) ++units;
  return binary64::FromBits(sign | units);  // a carry into 2^52 is the smallest normal
}

}  // namespace restart::detail
