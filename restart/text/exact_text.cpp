/*
 * Writes and reads the exact value texts. AppendExactText picks "nan", a "nan(0x…)" pattern, "inf"
 * or "-inf", or to_chars' shortest round-trip decimal. ParseExactText checks those spellings
 * first. It then hands only text that starts like a decimal to from_chars and accepts a read only
 * when it takes the whole text and stays in range. BitsText and ParseNanPattern share the 16-digit
 * hex form, so every NaN pattern survives a write and a read.
 */
#include "restart/text/exact_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "restart/base/ascii.h"

namespace restart {
namespace {

using binary64::BitsOf;
using binary64::FromBits;
using binary64::kDefaultNanBits;

constexpr std::string_view kNanPrefix = "nan(0x";
constexpr int kBitsDigits = 16;  // hex digits of a value's 64 bits

int HexDigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "nan(0x" + 16 hex digits + ")", naming a NaN pattern.
std::optional<double> ParseNanPattern(std::string_view text) noexcept {
  // The length must be exactly 6 + 16 + 1 = 23 characters.
  if (text.size() != kNanPrefix.size() + kBitsDigits + 1 || !text.starts_with(kNanPrefix) ||
      text.back() != ')') {
    return std::nullopt;
  }
  std::uint64_t bits = 0;
  for (char c : text.substr(kNanPrefix.size(), kBitsDigits)) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    // Digits enter most significant first: "nan(0x7FF4000000000001)" gives the bits
    // 0x7FF4000000000001.
    bits = bits << 4 | static_cast<std::uint64_t>(digit);
  }
  // A pattern of a non-NaN, such as "nan(0x3FF0000000000000)", is refused rather than read as that
  // finite value.
  if (!binary64::IsNan(bits)) return std::nullopt;
  return FromBits(bits);
}

}  // namespace

std::string BitsText(double value) {
  std::uint64_t bits = BitsOf(value);
  std::string text(kBitsDigits, '0');
  // The hex digits are filled from the last one backward, four bits per step.
  for (int i = kBitsDigits - 1; i >= 0; --i, bits >>= 4) text[i] = kHexDigits[bits & 0xF];
  return text;
}

std::string ExactText(double value) {
  std::string text;
  AppendExactText(text, value);
  return text;
}

void AppendExactText(std::string& text, double value) {
  if (std::isnan(value)) {
    // Only the default quiet NaN gets the bare "nan"; a negative NaN has its sign bit set, so it
    // differs and gets the full pattern.
    if (BitsOf(value) == kDefaultNanBits) {
      text += "nan";
    } else {
      text += kNanPrefix;
      text += BitsText(value);
      text += ')';
    }
    return;
  }
  if (std::isinf(value)) {
    text += value < 0 ? "-inf" : "inf";
    return;
  }
  std::array<char, 32> buffer;  // the shortest form of a double needs at most 24
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  text.append(buffer.data(), result.ptr);
}

ParsedValue ParseExactText(std::string_view text) noexcept {
  if (text == "inf") return {HUGE_VAL, std::nullopt};
  if (text == "-inf") return {-HUGE_VAL, std::nullopt};
  if (text == "nan") return {FromBits(kDefaultNanBits), std::nullopt};
  if (const auto nan = ParseNanPattern(text)) return {*nan, std::nullopt};

  // Only digits, '.', '-' may start a decimal; this keeps from_chars' own
  // spellings of infinity and NaN ("infinity", "NAN(...)") out.
  const std::string_view unsigned_part = text.starts_with('-') ? text.substr(1) : text;
  // This also refuses a lone "-", a leading "+" and leading blanks.
  if (unsigned_part.empty() ||
      !(unsigned_part.front() == '.' || (unsigned_part.front() >= '0' && unsigned_part.front() <= '9'))) {
    return {0, ParseProblem::kNotANumber};
  }
  double value = 0;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // A read that stops short, as in "1x" or "1 ", is refused before the error code is looked at.
  if (result.ptr != text.data() + text.size()) return {0, ParseProblem::kNotANumber};
  // Magnitudes beyond the doubles, such as "1e400" and "1e-400", are reported here.
  if (result.ec == std::errc::result_out_of_range) return {0, ParseProblem::kOutOfRange};
  if (result.ec != std::errc()) return {0, ParseProblem::kNotANumber};
  return {value, std::nullopt};
}

std::string_view ProblemText(ParseProblem problem) noexcept {
  switch (problem) {
    case ParseProblem::kNotANumber:
      return "not a number";
    case ParseProblem::kOutOfRange:
      return "out of the range of a double";
  }
  return "not a number";
}

}  // namespace restart
