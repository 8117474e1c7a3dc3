// Powers of ten for value text: the exact ones that fit 64 bits, and 64-bit
// significands for scaling values to and from text.
//
// All are computed at compile time; the significands with exact big-integer
// arithmetic, so that each is correctly rounded (to nearest).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace restart::detail {

__extension__ using UInt128 = unsigned __int128;

// kIntegerPowers[n] is 10^n exactly, for n = 0 .. 19: every power of ten
// that 64 bits hold.
inline constexpr auto kIntegerPowers = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t n = 1; n < powers.size(); ++n) powers[n] = powers[n - 1] * 10;
  return powers;
}();
static_assert(kIntegerPowers[19] == 10000000000000000000u);

// 10^n is about `significand` times 2^`exponent`; the top bit of
// `significand` is set.
struct PowerOfTen {
  std::uint64_t significand;
  int exponent;
};

// The scaling steps: 10^(kFirstScale + kScaleStep * j) for j = 0 .. kScaleCount-1.
inline constexpr int kFirstScale = -450;
inline constexpr int kScaleStep = 18;
inline constexpr int kScaleCount = 50;
inline constexpr int kLastScale = kFirstScale + kScaleStep * (kScaleCount - 1);  // 432

// The small factors 10^-d, d = 1 .. kMaxFineStep, that bridge a scale to any
// decimal exponent below it.
inline constexpr int kMaxFineStep = kScaleStep - 1;

namespace power_table {

// Little-endian 32-bit words; wide enough for 2^kShift and 10^432.
struct BigInt {
  static constexpr int kWords = 56;
  std::array<std::uint32_t, kWords> word{};

  constexpr void MultiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& w : word) {
      const std::uint64_t product = std::uint64_t{w} * factor + carry;
      w = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
  }
  // Floor division; returns whether the remainder was not zero.
  constexpr bool DivideSmall(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = kWords - 1; i >= 0; --i) {
      const std::uint64_t part = (remainder << 32) | word[i];
      word[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    return remainder != 0;
  }
  constexpr int BitLength() const {
    for (int i = kWords - 1; i >= 0; --i) {
      if (word[i] != 0) return i * 32 + std::bit_width(word[i]);
    }
    return 0;
  }
  constexpr bool Bit(int index) const {
    return index >= 0 && ((word[index / 32] >> (index % 32)) & 1u) != 0;
  }
  constexpr bool AnyBitBelow(int index) const {
    for (int i = 0; i < index; ++i) {
      if (Bit(i)) return true;
    }
    return false;
  }
};

// Rounds `value` times 2^`scale` to a 64-bit significand, to nearest, ties to
// even; `inexact` says the value already lost a non-zero fraction.
constexpr PowerOfTen RoundToSignificand(const BigInt& value, int scale, bool inexact) {
  const int length = value.BitLength();
  std::uint64_t significand = 0;
  for (int i = 0; i < 64; ++i) {
    significand = (significand << 1) | (value.Bit(length - 1 - i) ? 1u : 0u);
  }
  int exponent = length - 64 + scale;
  const int round_bit = length - 65;
  const bool sticky = inexact || value.AnyBitBelow(round_bit);
  if (value.Bit(round_bit) && (sticky || (significand & 1u) != 0)) {
    ++significand;
    if (significand == 0) {
      significand = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return {significand, exponent};
}

// floor(2^kShift / 10^450) still keeps more than 65 bits.
inline constexpr int kShift = 1700;

constexpr BigInt PowerOfTwo(int n) {
  BigInt value;
  value.word[n / 32] = 1u << (n % 32);
  return value;
}

// 10^-d for small d, one division by ten at a time.
constexpr PowerOfTen ComputeNegative(int d) {
  BigInt value = PowerOfTwo(kShift);
  bool inexact = false;
  for (int i = 0; i < d; ++i) inexact = value.DivideSmall(10) || inexact;
  return RoundToSignificand(value, -kShift, inexact);
}

// Walks outwards from 10^0 in steps of 10^18 (two factors of 10^9 each), so
// that the whole table costs about a hundred big-integer operations.
constexpr std::array<PowerOfTen, kScaleCount> ComputeScales() {
  std::array<PowerOfTen, kScaleCount> table{};
  constexpr int kZero = -kFirstScale / kScaleStep;
  constexpr std::uint32_t kBillion = 1000000000;
  BigInt up = PowerOfTwo(0);
  for (int j = kZero; j < kScaleCount; ++j) {
    table[j] = RoundToSignificand(up, 0, false);
    up.MultiplySmall(kBillion);
    up.MultiplySmall(kBillion);
  }
  BigInt down = PowerOfTwo(kShift);
  bool inexact = false;
  for (int j = kZero - 1; j >= 0; --j) {
    inexact = down.DivideSmall(kBillion) || inexact;
    inexact = down.DivideSmall(kBillion) || inexact;
    table[j] = RoundToSignificand(down, -kShift, inexact);
  }
  return table;
}

constexpr std::array<PowerOfTen, kMaxFineStep + 1> ComputeFineSteps() {
  std::array<PowerOfTen, kMaxFineStep + 1> table{};
  for (int d = 0; d <= kMaxFineStep; ++d) table[d] = ComputeNegative(d);
  return table;
}

}  // namespace power_table

// kScalePowers[j] is 10^(kFirstScale + kScaleStep * j).
inline constexpr std::array<PowerOfTen, kScaleCount> kScalePowers = power_table::ComputeScales();

// kFineStepPowers[d] is 10^-d.
inline constexpr std::array<PowerOfTen, kMaxFineStep + 1> kFineStepPowers =
    power_table::ComputeFineSteps();

// Entries checked by hand: 10^0 and 10^18 are exact, 2^67/10 = ...292.8 and
// 2^70/100 = ...034.24 round up and down.
static_assert(kScalePowers[25].significand == 0x8000000000000000 && kScalePowers[25].exponent == -63);
static_assert(kScalePowers[26].significand == 0xDE0B6B3A76400000 && kScalePowers[26].exponent == -4);
static_assert(kFineStepPowers[1].significand == 0xCCCCCCCCCCCCCCCD && kFineStepPowers[1].exponent == -67);
static_assert(kFineStepPowers[2].significand == 0xA3D70A3D70A3D70A && kFineStepPowers[2].exponent == -70);

// Index of the smallest scale not below `exponent`; `exponent` must lie in
// kFirstScale - kMaxFineStep .. kLastScale.
constexpr int ScaleIndexAtOrAbove(int exponent) {
  const int from_first = exponent - kFirstScale;
  return from_first <= 0 ? 0 : (from_first + kScaleStep - 1) / kScaleStep;
}

// The upper 64 bits of a * b, rounded half up.
constexpr std::uint64_t MultiplyRoundHalfUp(std::uint64_t a, std::uint64_t b) {
  const UInt128 product = UInt128{a} * b + (UInt128{1} << 63);
  return static_cast<std::uint64_t>(product >> 64);
}

// 10^(scale - d) for a scale and a fine step d: the scale's entry when d is
// 0, the fine step's when the scale is 10^0, otherwise the product of both
// rounded half up to 64 bits, shifted left by one when its top bit is clear
// (so that bit is lost, not computed).
constexpr PowerOfTen CombinedPower(int index, int d) {
  const PowerOfTen& coarse = kScalePowers[index];
  const PowerOfTen& step = kFineStepPowers[d];
  if (d == 0) return coarse;
  if (kFirstScale + kScaleStep * index == 0) return step;
  PowerOfTen q{MultiplyRoundHalfUp(coarse.significand, step.significand),
               coarse.exponent + step.exponent + 64};
  if ((q.significand >> 63) == 0) {
    q.significand <<= 1;
    --q.exponent;
  }
  return q;
}

// Decimal exponents that a scale and a fine step reach: kFirstScale -
// kMaxFineStep to kLastScale, each by exactly one pair.
inline constexpr int kLowestPower = kFirstScale - kMaxFineStep;  // -467
inline constexpr int kHighestPower = kLastScale;                 // 432

// kPowersByExponent[k - kLowestPower] is the CombinedPower that gives 10^k,
// looked up instead of multiplied when reading text.
inline constexpr auto kPowersByExponent = [] {
  std::array<PowerOfTen, kHighestPower - kLowestPower + 1> table{};
  for (int k = kLowestPower; k <= kHighestPower; ++k) {
    const int index = ScaleIndexAtOrAbove(k);
    table[k - kLowestPower] = CombinedPower(index, kFirstScale + kScaleStep * index - k);
  }
  return table;
}();

}  // namespace restart::detail
