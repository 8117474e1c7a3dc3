// The text form of restart values in the grid's value column.
//
// FormatValue gives 15 significant digits, fixed or scientific by size;
// ParseValue reads a cell's text back. Both use the current decimal and
// thousands separators (number_format.h) and nothing else of the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "restart/base/binary64.h"

namespace restart {

// Longest text FormatValue gives: "-1.23456789012346E-308",
// "-0.0000123456789012345".
inline constexpr std::size_t kMaxValueTextLength = 22;

// The NaN that every NaN text reads as: the default quiet NaN with the sign
// bit set.
inline constexpr std::uint64_t kTextNanBits = binary64::kSignMask | binary64::kDefaultNanBits;

// Text of `value`, at most kMaxValueTextLength characters: "0.1", "1E15",
// "1.5E-7", "0.333333333333333", "+Inf", "-Inf", "Nan" (any NaN), "0"
// (either zero). Fixed notation for decimal exponents -5 to 14, scientific
// otherwise; trailing zeros are dropped. Never fails.
std::string FormatValue(double value);

// Value of `text`: "1.5", " 1.5 ", "1.5e3", ".5", "5.", "Inf", "nan", ...
// Characters 0 to 32 are trimmed from both ends, but separators are screened
// first: a thousands separator anywhere, or a "." when the decimal separator
// is another, makes the text invalid.
// Raises EConvertError "\"<text>\" is an invalid float" (the text unchanged)
// for any text that is not a number, the empty text and any text longer than
// 255 characters after trimming included. Too large or too small magnitudes
// give an infinity or a zero, never a failure. Any NaN text gives the NaN
// of kTextNanBits.
// The value is not always the nearest double: the decimal is scaled to
// binary with 64-bit arithmetic, which leaves the result within one unit in
// the last place of the exact value (subnormals: of 2^-1074), not within
// half a unit. "4.0E126" gives 4.0000000000000003E126, one unit above the
// nearest double. The exact value is that of the first 19 significant
// digits, rounded to nearest (ties to even) by any digits after them.
double ParseValue(std::string_view text);

}  // namespace restart
