// The text form of restart values in the grid's value column.
//
// FormatValue gives 15 significant digits, fixed or scientific by size;
// ParseValue reads a cell's text back. Both use the current decimal and
// thousands separators (number_format.h) and nothing else of the locale.
#pragma once

#include <string>
#include <string_view>

namespace restart {

// Text of `value`, at most 22 characters: "0.1", "1E15", "1.5E-7",
// "0.333333333333333", "+Inf", "-Inf", "Nan" (any NaN), "0" (either zero).
// Never fails.
std::string FormatValue(double value);

// Value of `text`: "1.5", " 1.5 ", "1.5e3", ".5", "Inf", "nan", ...
// Raises EConvertError "\"<text>\" is an invalid float" for any text that is
// not a number, the empty text included. Too large or too small magnitudes
// give an infinity or a zero, never a failure.
double ParseValue(std::string_view text);

}  // namespace restart
