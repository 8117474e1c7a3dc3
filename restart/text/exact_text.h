// Exact value texts, those of the command line tool and the Python module:
// no bit of a value is lost.
//
// Unlike the window's 15-digit cell text, these texts read back to the very
// same 64-bit pattern, and they never depend on the locale ("." always):
//   finite     the shortest decimal that reads back to the same double:
//              "0.1", "-0", "1e+300", "5e-324", "0.30000000000000004"
//   infinite   "inf", "-inf"
//   NaN        "nan" for the default quiet NaN 0x7FF8000000000000, and
//              "nan(0x7FF4000000000001)" (all 16 hex digits of the pattern)
//              for every other NaN, negative ones included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "restart/base/binary64.h"

namespace restart {

// The exact text of `value` (see above). Never fails.
std::string ExactText(double value);

// Appends ExactText(value) to `text`, with no string of its own: listings
// of many values are built in one buffer.
void AppendExactText(std::string& text, double value);

// The 16 upper-case hex digits of the value's bit pattern: "3FF0000000000000".
std::string BitsText(double value);

// Why a text is not an exact value text.
enum class ParseProblem { kNotANumber, kOutOfRange };

struct ParsedValue {
  double value = 0;
  std::optional<ParseProblem> problem;  // set when the text was refused
};

// Reads any text that ExactText gives, and any decimal ("1", "-2.5", ".5",
// "1e-3", "0.1000000000000000055511151231257827"), which is rounded to the
// nearest double. Hex digits of a NaN pattern may be of either case; the
// pattern must be a NaN. Refused: empty text, surrounding blanks, a leading
// "+", other spellings of infinity or NaN, and decimals whose magnitude
// lies outside the doubles (those that would round to an infinity or to
// zero are kOutOfRange rather than silently changed).
ParsedValue ParseExactText(std::string_view text) noexcept;

// The reason for a refused text, for messages: "not a number", ...
std::string_view ProblemText(ParseProblem problem) noexcept;

}  // namespace restart
