/*
 * Converts doubles to and from text that keeps their exact 64-bit pattern, and escapes control
 * bytes for messages. ExactText writes the shortest decimal that reads back the same, "inf" or
 * "-inf", "nan" for the default quiet NaN, or "nan(0x" with all 16 hex digits for any other NaN.
 * ParseExactText reads those forms and plain decimals back, giving a TextProblem instead of a
 * value when it refuses a text. HexPattern reads a NaN's digits for it.
 */
#include "python/tool_texts.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "restart/ascii.h"
#include "restart/binary64.h"

namespace restart::python {
namespace {

constexpr std::string_view kNanOpen = "nan(0x";
constexpr std::size_t kPatternDigits = 16;  // hex digits of 64 bits

// The 64 bits of exactly 16 hex digits, either case, no sign or prefix.
std::optional<std::uint64_t> HexPattern(std::string_view digits) noexcept {
  if (digits.size() != kPatternDigits) return std::nullopt;
  std::uint64_t bits = 0;
  // Sixteen hex digits always fit in 64 bits; from_chars takes no sign for an unsigned type, and
  // the end check refuses a read that stops early.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return bits;
}

}  // namespace

std::string ExactText(double value) {
  const std::uint64_t bits = binary64::BitsOf(value);
  if (binary64::IsNan(bits)) {
    // A default NaN with the sign bit set differs from kDefaultNanBits, so it is written in full.
    if (bits == binary64::kDefaultNanBits) return "nan";
    std::string text(kNanOpen);
    // Nibbles from the top down, upper case: 0x7FF4000000000001 gives "nan(0x7FF4000000000001)".
    for (int shift = 60; shift >= 0; shift -= 4) text += kHexDigits[(bits >> shift) & 0xF];
    return text += ')';
  }
  // Checked after NaN, since both share the all-ones exponent.
  if (binary64::IsInfinite(bits)) return binary64::IsNegative(bits) ? "-inf" : "inf";
  std::array<char, 32> buffer;  // the shortest form of a double takes at most 24
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), written.ptr);
}

ParsedText ParseExactText(std::string_view text) noexcept {
  if (text == "inf") return {HUGE_VAL, std::nullopt};
  if (text == "-inf") return {-HUGE_VAL, std::nullopt};
  if (text == "nan") return {binary64::FromBits(binary64::kDefaultNanBits), std::nullopt};
  // A text shaped as a NaN pattern is never read as a decimal: "nan(0x7FF0000000000000)",
  // infinity's bits, is refused.
  if (text.starts_with(kNanOpen) && text.ends_with(')')) {
    const auto bits = HexPattern(text.substr(kNanOpen.size(), text.size() - kNanOpen.size() - 1));
    if (bits && binary64::IsNan(*bits)) return {binary64::FromBits(*bits), std::nullopt};
    return {0, TextProblem::kNotANumber};
  }
  // A decimal starts with a digit or "." after its sign; this keeps
  // from_chars' own spellings ("infinity", "NAN(...)") out.
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  const auto starts_decimal = [](char c) { return c == '.' || (c >= '0' && c <= '9'); };
  // "+1", "-" and "-nan" are refused here.
  if (digits.empty() || !starts_decimal(digits.front())) return {0, TextProblem::kNotANumber};
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Checked before the range, so "1e999x" is kNotANumber; a lone "." stops at its start and lands
  // here too.
  if (end != text.data() + text.size()) return {0, TextProblem::kNotANumber};
  if (error == std::errc::result_out_of_range) return {0, TextProblem::kOutOfRange};
  if (error != std::errc()) return {0, TextProblem::kNotANumber};
  return {value, std::nullopt};
}

std::string_view TextProblemText(TextProblem problem) noexcept {
  // Every problem other than kOutOfRange reads as "not a number".
  return problem == TextProblem::kOutOfRange ? "out of the range of a double" : "not a number";
}

std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Each such byte becomes four characters, so reserve is only a lower bound.
    if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += kHexDigits[byte >> 4];
      shown += kHexDigits[byte & 0xF];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace restart::python
