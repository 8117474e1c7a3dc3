// The fields of an IEEE 754 binary64 value, the form of every restart value.
//
//   bit 63       sign
//   bits 62..52  biased exponent: 0 for zeros and subnormals, all ones
//                (kMaxBiasedExponent) for infinities and NaNs
//   bits 51..0   fraction; a normal value has a hidden bit above it
//
// A finite value is S * 2^E with the integer significand S = kHiddenBit |
// fraction and E = biased exponent - kIntegerBias; a subnormal has S =
// fraction and E = kDenormalExponent.
#pragma once

#include <bit>
#include <cstdint>

namespace restart::binary64 {

// Bytes of one value.
inline constexpr int kBytes = 8;
static_assert(sizeof(double) == kBytes && sizeof(std::uint64_t) == kBytes);

inline constexpr int kFractionBits = 52;
inline constexpr int kSignificandBits = kFractionBits + 1;  // with the hidden bit
inline constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
inline constexpr std::uint64_t kFractionMask = kHiddenBit - 1;

inline constexpr int kExponentBits = 11;
inline constexpr int kMaxBiasedExponent = (1 << kExponentBits) - 1;  // infinities and NaNs
inline constexpr std::uint64_t kExponentMask = std::uint64_t{kMaxBiasedExponent} << kFractionBits;
inline constexpr int kExponentBias = 1023;  // biased exponent of 1.0
inline constexpr int kIntegerBias = kExponentBias + kFractionBits;
inline constexpr int kDenormalExponent = 1 - kIntegerBias;  // of the smallest subnormal, 2^-1074

inline constexpr std::uint64_t kSignMask = std::uint64_t{1} << 63;

inline constexpr std::uint64_t kInfinityBits = kExponentMask;
// The top fraction bit: set, the NaN is quiet.
inline constexpr std::uint64_t kQuietNanBit = kHiddenBit >> 1;
// The quiet NaN that arithmetic gives: no sign, no payload.
inline constexpr std::uint64_t kDefaultNanBits = kExponentMask | kQuietNanBit;

static_assert(kExponentMask == 0x7FF0000000000000 && kFractionMask == 0x000FFFFFFFFFFFFF);
static_assert((kSignMask | kExponentMask | kFractionMask) == ~std::uint64_t{0});

constexpr std::uint64_t BitsOf(double value) noexcept { return std::bit_cast<std::uint64_t>(value); }
constexpr double FromBits(std::uint64_t bits) noexcept { return std::bit_cast<double>(bits); }

constexpr bool IsNegative(std::uint64_t bits) noexcept { return (bits & kSignMask) != 0; }
constexpr int BiasedExponent(std::uint64_t bits) noexcept {
  return static_cast<int>((bits & kExponentMask) >> kFractionBits);
}
constexpr std::uint64_t Fraction(std::uint64_t bits) noexcept { return bits & kFractionMask; }
constexpr bool IsSpecial(std::uint64_t bits) noexcept { return (bits & kExponentMask) == kExponentMask; }
constexpr bool IsNan(std::uint64_t bits) noexcept { return IsSpecial(bits) && Fraction(bits) != 0; }
constexpr bool IsInfinite(std::uint64_t bits) noexcept { return (bits & ~kSignMask) == kInfinityBits; }

}  // namespace restart::binary64
