// Restart records for the command tests, as values and as file bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "restart/record/record_layout.h"
#include "tests/support/file_bytes.h"

namespace restart::testing {

inline constexpr std::uint64_t kOneBits = 0x3FF0000000000000;             // 1.0
inline constexpr std::uint64_t kMinusTwoAndHalfBits = 0xC004000000000000;  // -2.5
inline constexpr std::uint64_t kOneTenthBits = 0x3FB999999999999A;         // nearest to 0.1
inline constexpr std::uint64_t kPiBits = 0x400921FB54442D18;               // "3.14159265358979"

// Values whose 15-digit text does not carry them back; each must survive a
// read and an unedited write bit for bit.
struct ExactValue {
  std::uint64_t bits;
  const char* why;
};
inline constexpr ExactValue kExactValues[] = {
    {0x8000000000000000, "-0 shows as 0"},
    {0x7FF800000000BEEF, "quiet NaN with a payload shows as Nan"},
    {0xFFF0000000000001, "negative signalling NaN"},
    {0x7FEFFFFFFFFFFFFF, "largest finite shows as 1.79769313486232E308, which is +Inf"},
    {0x0000000000000001, "smallest subnormal"},
    {kPiBits, "pi needs 16 digits"},
    {0x3FD5555555555555, "1/3"},
    {0x3FD3333333333334, "0.30000000000000004 shows as 0.3"},
};

// A full record of distinct ordinary values: 1.5, 2.5, 3.5, ...
inline std::vector<std::uint64_t> FullRecordBits() {
  std::vector<std::uint64_t> bits;
  for (int k = 0; k < kValueCount; ++k) bits.push_back(std::bit_cast<std::uint64_t>(k + 1.5));
  return bits;
}

}  // namespace restart::testing
