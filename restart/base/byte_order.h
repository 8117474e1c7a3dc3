// The other byte order of a restart value: its 8 bytes reversed. A file
// written big-endian reads, value by value, as these reversals of its
// little-endian reading; reversing again gives the original bit pattern.
#pragma once

#include <cstdint>

#include "restart/base/binary64.h"

namespace restart {

// `bits` with its binary64::kBytes bytes in reverse order: 0x3FF0000000000000
// gives 0x000000000000F03F.
constexpr std::uint64_t ReversedBytes(std::uint64_t bits) noexcept {
  std::uint64_t reversed = 0;
  for (int i = 0; i < binary64::kBytes; ++i) {
    reversed = (reversed << 8) | (bits & 0xFF);
    bits >>= 8;
  }
  return reversed;
}

// The value whose bytes are those of `value` reversed; every bit kept
// (NaN payloads included), as no arithmetic touches it.
constexpr double ByteSwapped(double value) noexcept {
  return binary64::FromBits(ReversedBytes(binary64::BitsOf(value)));
}

static_assert(ReversedBytes(0x3FF0000000000000) == 0x000000000000F03F);
static_assert(ReversedBytes(0x0123456789ABCDEF) == 0xEFCDAB8967452301);

}  // namespace restart
