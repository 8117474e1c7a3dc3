// The bytes a restart file holds, built by hand for tests: each value's bit
// pattern as 8 bytes, least significant first. It shares nothing with the
// tool's own encoding, so that a fault there cannot hide in both.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace restart::testing {

inline constexpr std::size_t kBytesPerValue = 8;

// The file bytes of `bits`, one pattern per value.
inline std::vector<unsigned char> FileOfBits(std::span<const std::uint64_t> bits) {
  std::vector<unsigned char> bytes;
  bytes.reserve(bits.size() * kBytesPerValue);
  for (std::uint64_t pattern : bits) {
    for (std::size_t byte = 0; byte < kBytesPerValue; ++byte) {
      bytes.push_back(static_cast<unsigned char>(pattern >> (8 * byte)));
    }
  }
  return bytes;
}

inline std::vector<unsigned char> FileOfBits(std::initializer_list<std::uint64_t> bits) {
  return FileOfBits(std::span(bits.begin(), bits.size()));
}

// The file bytes of `values`, bit for bit (NaN payloads and -0 included).
inline std::vector<unsigned char> FileOfValues(std::span<const double> values) {
  std::vector<std::uint64_t> bits;
  bits.reserve(values.size());
  for (double value : values) bits.push_back(std::bit_cast<std::uint64_t>(value));
  return FileOfBits(bits);
}

inline std::vector<unsigned char> FileOfValues(std::initializer_list<double> values) {
  return FileOfValues(std::span(values.begin(), values.size()));
}

// Replaces value number `index` of the file `bytes` with `bits`; throws
// std::out_of_range when the file does not hold that value whole.
inline void PutBits(std::vector<unsigned char>& bytes, int index, std::uint64_t bits) {
  const std::size_t first = static_cast<std::size_t>(index) * kBytesPerValue;
  const std::vector<unsigned char> value = FileOfBits({bits});
  for (std::size_t byte = 0; byte < kBytesPerValue; ++byte) bytes.at(first + byte) = value[byte];
}

}  // namespace restart::testing
