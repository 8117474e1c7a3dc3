// An exact sum of doubles, rounded once.
//
// Every finite double is an integer multiple of 2^-1074, and every product
// of two of them a multiple of 2^-2148. ExactSum keeps its sum as one
// two's-complement fixed-point integer in units of 2^-2148, wide enough for
// any such product (up to 2^2048) and for 2^64 terms of it: no addition ever
// rounds, whatever the order, the magnitudes or the signs (1e308 + 1 - 1e308
// is 1). Only the final Rounded or RoundedQuotient rounds, once, to nearest
// with ties to even, as IEEE 754 arithmetic would round the exact result.
//
// Costs: an addition touches two or three 64-bit limbs (a carry may run
// further); the object holds 560 bytes.
#pragma once

#include <array>
#include <cstdint>

namespace restart {

class ExactSum {
 public:
  // Adds `value`; a NaN or an infinity is the caller's to keep out
  // (precondition: `value` is finite).
  void Add(double value) noexcept;

  // Adds the exact product a * b of two finite doubles (no rounding: the
  // product's 106 bits are kept whole).
  void AddProduct(double a, double b) noexcept;

  // Adds `value` * `count` exactly (a finite value, any count).
  void AddMultiple(double value, std::uint64_t count) noexcept;

  // Subtracts everything `other` holds.
  void Subtract(const ExactSum& other) noexcept;

  bool IsZero() const noexcept;

  // The sum rounded to the nearest double (ties to even); +0 for a zero sum,
  // +-inf past the largest double.
  double Rounded() const noexcept { return RoundedQuotient(1); }

  // The sum divided by `divisor` (> 0), rounded once to the nearest double:
  // the mean of `divisor` values from their sum, correctly rounded.
  double RoundedQuotient(std::uint64_t divisor) const noexcept;

  // Limbs of 64 bits, least significant first: 4480 bits from 2^-2148.
  static constexpr int kLimbs = 70;
  static constexpr int kUnitExponent = -2148;

 private:
  // Adds (or, `negative`, subtracts) the unsigned integer of `words` (least
  // significant first) times 2^bit, bit counted from the unit.
  void AddWords(const std::uint64_t* words, int count, int bit, bool negative) noexcept;

  std::array<std::uint64_t, kLimbs> limbs_{};
};

}  // namespace restart
