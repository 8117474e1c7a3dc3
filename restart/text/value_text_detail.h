// Internals of value text that its formatting and its reading share, and
// the two readers behind ParseValue (read_common_shape.cpp,
// read_any_shape.cpp), declared so that tests and the fuzzer can hold them
// to the same bits. The reader's steps that both readers take have headers
// of their own: digit_words.h, separator_classes.h, scale_to_binary.h. Not
// for other callers: value_text.h is the interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "restart/text/number_format.h"
#include "restart/text/power_of_ten.h"

namespace restart::detail {

// Whether rounding to nearest, ties to even, goes up: the part `dropped`
// below the last kept digit (or bit) against half a unit of it, `kept` the
// kept digits (or bits), whose last one decides a tie.
constexpr bool RoundsUpToEven(UInt128 dropped, UInt128 half, std::uint64_t kept) {
  return dropped > half || (dropped == half && (kept & 1u) != 0);
}

// ParseValue tries the first reader and, where it declines, the second; on
// every text that the first reads, both give the same bits.

// The shape a cell nearly always holds, read in one pass without a copy: no
// character 0 to 32 at either end, separators that need no screening (a
// decimal separator that has no other meaning in a number, and a thousands
// separator that is the same or one that no number can hold), an optional
// sign, at most 19 digits with an optional point among them (zeros that lead
// the fraction of a value below 1 not counted), and an optional exponent of
// at most 4 digits. Gives true and the value, or false for any other text,
// which may still be valid.
bool ReadCommonShape(std::string_view text, const NumberFormatSettings& settings, double& value);

// Any text, by every rule of ParseValue; nullopt for a text that is not a
// number.
std::optional<double> ReadAnyShape(std::string_view text, const NumberFormatSettings& settings);

}  // namespace restart::detail
