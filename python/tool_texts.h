// The texts of restart-tool that the core does not hold, for the module to
// write and read exactly as the tool does: the exact value text and the
// escaping of control bytes in a message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace restart::python {

// The text of `value` that reads back to the same 64-bit pattern, "." always:
// the shortest decimal that does ("0.1", "-0", "1e+300", "5e-324"), "inf",
// "-inf", "nan" for the default quiet NaN and "nan(0x7FF4000000000001)",
// all 16 hex digits of the pattern, for every other NaN. Never fails.
std::string ExactText(double value);

// Why a text is not an exact value text.
enum class TextProblem { kNotANumber, kOutOfRange };

struct ParsedText {
  double value = 0;
  std::optional<TextProblem> problem;  // set when the text was refused
};

// Reads every text that ExactText gives and any decimal ("1", "-2.5", ".5",
// "1e-3"), rounded to the nearest double; the hex digits of a NaN pattern
// may be of either case, and the pattern must be a NaN. Refused: the empty
// text, blanks, a leading "+", other spellings of infinity and NaN; a
// decimal beyond the doubles' range, which would round to an infinity or to
// zero, is kOutOfRange.
ParsedText ParseExactText(std::string_view text) noexcept;

// "not a number", "out of the range of a double".
std::string_view TextProblemText(TextProblem problem) noexcept;

// `text` with each control byte as \xNN: a line end or an escape sequence
// from a file name never reaches a terminal or log through a message.
std::string ShownText(std::string_view text);

}  // namespace restart::python
