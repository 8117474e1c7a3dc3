/*
 * Keeps an exact sum of doubles, and of products of doubles, as one two's-complement fixed-point
 * integer across limbs_, where limb bit 0 weighs 2^kUnitExponent. Split turns each finite double
 * into an integer significand and an exponent. The Add methods turn the exponent into a bit
 * position for AddWords, which adds or subtracts with carry modulo the whole array, so the bits do
 * not depend on the order of additions. RoundedQuotient takes the sign from the top bit, divides
 * the magnitude and rounds once.
 */
#include "restart/numerics/exact_sum.h"

#include <bit>
#include <cmath>

#include "restart/base/binary64.h"

namespace restart {
namespace {

// The compiler's 128-bit integer holds a 64-by-64-bit product, and a limb sum with its carry.
__extension__ typedef unsigned __int128 Uint128;

constexpr int kLimbBits = 64;

// A finite double as significand * 2^exponent, with its sign.
struct Parts {
  std::uint64_t significand = 0;
  int exponent = 0;
  bool negative = false;
};

// A zero of either sign gives significand 0, which every caller skips. A subnormal has no hidden
// bit and the fixed lowest exponent, so each value is exactly significand * 2^exponent.
Parts Split(double value) noexcept {
  const std::uint64_t bits = binary64::BitsOf(value);
  const int biased = binary64::BiasedExponent(bits);
  Parts parts;
  parts.negative = binary64::IsNegative(bits);
  if (biased == 0) {
    parts.significand = binary64::Fraction(bits);
    parts.exponent = binary64::kDenormalExponent;
  } else {
    parts.significand = binary64::kHiddenBit | binary64::Fraction(bits);
    parts.exponent = biased - binary64::kIntegerBias;
  }
  return parts;
}

// The bit of `words` at `position` (bits below `first_word` read as zero).
bool BitAt(const std::uint64_t* words, int first_word, int position) noexcept {
  const int word = position / kLimbBits;
  // Words below first_word are not computed by the division, so they read as zero.
  if (word < first_word) return false;
  return ((words[word] >> (position % kLimbBits)) & 1) != 0;
}

// True when any bit of `words` below `position` is set, from `first_word` up.
bool AnyBitBelow(const std::uint64_t* words, int first_word, int position) noexcept {
  const int word = position / kLimbBits;
  for (int i = first_word; i < word; ++i) {
    if (words[i] != 0) return true;
  }
  if (word < first_word) return false;
  const int low = position % kLimbBits;
  return low != 0 && (words[word] & ((std::uint64_t{1} << low) - 1)) != 0;
}

// `length` (<= 64) bits of `words` from `position` up, bits above
// `last_word` read as zero.
std::uint64_t BitsFrom(const std::uint64_t* words, int last_word, int position,
                       int length) noexcept {
  const int word = position / kLimbBits;
  const int shift = position % kLimbBits;
  std::uint64_t result = word <= last_word ? words[word] >> shift : 0;
  if (shift != 0 && word + 1 <= last_word) result |= words[word + 1] << (kLimbBits - shift);
  return length < kLimbBits ? result & ((std::uint64_t{1} << length) - 1) : result;
}

}  // namespace

void ExactSum::AddWords(const std::uint64_t* words, int count, int bit, bool negative) noexcept {
  // The words shifted to the limb boundary: one more word for what the
  // shift carries out of the top.
  std::uint64_t shifted[4] = {};
  // Bit 70, for example, lands at limb 1 with shift 6; the top 6 bits of each word spill into the
  // next entry of shifted.
  const int shift = bit % kLimbBits;
  for (int i = 0; i < count; ++i) {
    shifted[i] |= shift == 0 ? words[i] : words[i] << shift;
    if (shift != 0) shifted[i + 1] = words[i] >> (kLimbBits - shift);
  }
  const int first = bit / kLimbBits;
  const int span = count + 1;
  if (!negative) {
    std::uint64_t carry = 0;
    int i = 0;
    // Words past the last limb are dropped, and so is the final carry. The total is kept modulo
    // 2^(64*kLimbs), and two's-complement negatives depend on that.
    for (; i < span && first + i < kLimbs; ++i) {
      std::uint64_t& limb = limbs_[static_cast<std::size_t>(first + i)];
      const Uint128 total = Uint128{limb} + shifted[i] + carry;
      limb = static_cast<std::uint64_t>(total);
      carry = static_cast<std::uint64_t>(total >> kLimbBits);
    }
    for (int at = first + i; carry != 0 && at < kLimbs; ++at) {
      std::uint64_t& limb = limbs_[static_cast<std::size_t>(at)];
      carry = ++limb == 0 ? 1 : 0;
    }
  } else {
    std::uint64_t borrow = 0;
    int i = 0;
    for (; i < span && first + i < kLimbs; ++i) {
      std::uint64_t& limb = limbs_[static_cast<std::size_t>(first + i)];
      const Uint128 taken = Uint128{shifted[i]} + borrow;
      // taken can reach 2^64, hence the 128-bit compare.
      borrow = Uint128{limb} < taken ? 1 : 0;
      limb = static_cast<std::uint64_t>(Uint128{limb} - taken);
    }
    for (int at = first + i; borrow != 0 && at < kLimbs; ++at) {
      std::uint64_t& limb = limbs_[static_cast<std::size_t>(at)];
      borrow = limb-- == 0 ? 1 : 0;
    }
  }
}

void ExactSum::Add(double value) noexcept {
  const Parts parts = Split(value);
  // +0 and -0 add nothing, so the sum keeps no sign of zero.
  if (parts.significand == 0) return;
  AddWords(&parts.significand, 1, parts.exponent - kUnitExponent, parts.negative);
}

void ExactSum::AddProduct(double a, double b) noexcept {
  const Parts pa = Split(a);
  const Parts pb = Split(b);
  if (pa.significand == 0 || pb.significand == 0) return;
  // Two significands of at most 53 bits multiply to at most 106 bits, exact in two words; the sign
  // is the XOR of the two signs.
  const Uint128 product = Uint128{pa.significand} * pb.significand;
  const std::uint64_t words[2] = {static_cast<std::uint64_t>(product),
                                  static_cast<std::uint64_t>(product >> kLimbBits)};
  AddWords(words, 2, pa.exponent + pb.exponent - kUnitExponent, pa.negative != pb.negative);
}

void ExactSum::AddMultiple(double value, std::uint64_t count) noexcept {
  const Parts parts = Split(value);
  if (parts.significand == 0 || count == 0) return;
  // A significand of at most 53 bits times a 64-bit count fits in 117 bits.
  const Uint128 product = Uint128{parts.significand} * count;
  const std::uint64_t words[2] = {static_cast<std::uint64_t>(product),
                                  static_cast<std::uint64_t>(product >> kLimbBits)};
  AddWords(words, 2, parts.exponent - kUnitExponent, parts.negative);
}

void ExactSum::Subtract(const ExactSum& other) noexcept {
  std::uint64_t borrow = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const Uint128 taken = Uint128{other.limbs_[i]} + borrow;
    borrow = Uint128{limbs_[i]} < taken ? 1 : 0;
    limbs_[i] = static_cast<std::uint64_t>(Uint128{limbs_[i]} - taken);
  }
}

bool ExactSum::IsZero() const noexcept {
  for (const std::uint64_t limb : limbs_) {
    if (limb != 0) return false;
  }
  return true;
}

double ExactSum::RoundedQuotient(std::uint64_t divisor) const noexcept {
  std::array<std::uint64_t, kLimbs> magnitude = limbs_;
  // The total is negated (inverted, plus one) so that its magnitude can be divided.
  const bool negative = (magnitude.back() >> (kLimbBits - 1)) != 0;
  if (negative) {
    std::uint64_t carry = 1;
    for (std::uint64_t& limb : magnitude) {
      limb = ~limb + carry;
      carry = carry != 0 && limb == 0 ? 1 : 0;
    }
  }
  int top = kLimbs - 1;
  while (top >= 0 && magnitude[static_cast<std::size_t>(top)] == 0) --top;
  if (top < 0) return 0.0;

  // The result's last bit is at 2^-1074 at the least (the subnormals' step),
  // bit 1074 from the unit; so quotient bits below 1073 (the rounding bit)
  // only ever count as "something below", and the division stops at the
  // limb of the rounding bit.
  constexpr int kFinestStep = binary64::kDenormalExponent - kUnitExponent;  // 1074
  std::array<std::uint64_t, kLimbs> quotient{};
  // Until the leading quotient bit is found, the division runs down to the limb of bit 1073, the
  // rounding bit of the finest step.
  int stop = (kFinestStep - 1) / kLimbBits;
  int drop = kFinestStep;  // quotient bits below the result's last bit
  bool found = false;
  std::uint64_t remainder = 0;
  int i = top;
  for (; i >= 0; --i) {
    const Uint128 current = (Uint128{remainder} << kLimbBits) | magnitude[static_cast<std::size_t>(i)];
    // remainder is below divisor, so the quotient word fits 64 bits. divisor must not be 0.
    const auto q = static_cast<std::uint64_t>(current / divisor);
    remainder = static_cast<std::uint64_t>(current % divisor);
    quotient[static_cast<std::size_t>(i)] = q;
    if (!found && q != 0) {
      found = true;
      const int length = i * kLimbBits + std::bit_width(q);
      // A quotient 1200 bits long raises drop to 1200 - kSignificandBits, keeping its top bits. A
      // shorter quotient leaves drop at 1074, so the last bit stays at the subnormal step.
      if (length - binary64::kSignificandBits > drop) drop = length - binary64::kSignificandBits;
      stop = (drop - 1) / kLimbBits;
    }
    if (i <= stop) break;
  }
  const int low = i < 0 ? 0 : i;
  // The limbs left undivided count only as sticky bits. If the remainder is 0, the rest of the
  // quotient is those limbs over divisor, which is nonzero exactly when one of them is.
  bool below = remainder != 0;
  for (int k = 0; k < low && !below; ++k) below = magnitude[static_cast<std::size_t>(k)] != 0;

  const std::uint64_t* q = quotient.data();
  std::uint64_t kept = BitsFrom(q, top, drop, binary64::kSignificandBits + 1);
  const bool half = BitAt(q, low, drop - 1);
  below = below || AnyBitBelow(q, low, drop - 1);
  // Round to nearest, ties to even: with the half bit set and nothing below, an odd kept rounds up
  // and an even one stays. A carry into the next power of two stays exact.
  if (half && (below || (kept & 1) != 0)) ++kept;
  // ldexp places kept at 2^(drop + kUnitExponent), giving infinity past the largest double.
  const double result = std::ldexp(static_cast<double>(kept), drop + kUnitExponent);
  return negative ? -result : result;
}

}  // namespace restart
