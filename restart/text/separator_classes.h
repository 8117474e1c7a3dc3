// The value reader's screening of separators, which both of its readers
// take: which decimal separators are read in place as the point, which
// characters a number's syntax holds, and the search for a separator in a
// text. Internals of ParseValue (value_text.h); not for other callers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "restart/base/ascii.h"
#include "restart/text/digit_words.h"

namespace restart::detail {

inline bool HasZeroByte(std::uint64_t word) {
  return ((word - 0x0101010101010101) & ~word & 0x8080808080808080) != 0;
}

// Whether `c` occurs in the text; a word at a time, inline, since cell
// texts are short and a library call costs more than the search.
inline bool Contains(std::string_view text, char c) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] == c) return true;
    }
    return false;
  }
  const std::uint64_t pattern = 0x0101010101010101 * static_cast<unsigned char>(c);
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    if (HasZeroByte(LoadEight(p + i) ^ pattern)) return true;
  }
  return HasZeroByte(LoadEight(p + n - 8) ^ pattern);
}

// Classes of the separator characters, looked up once a text.
enum SeparatorClass : unsigned char {
  // A decimal separator that can be read in place as the point: one that no
  // other rule of the syntax or the trimming gives a meaning to. Others (a
  // blank, a sign, a digit, a letter) are replaced by '.' in a copy first.
  kReadsInPlace = 1,
  // A character that the one-pass reader accepts outside the point.
  kNumberSyntax = 2,
};

inline constexpr auto kSeparatorClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const bool letter = AsciiLower(ch) >= 'a' && AsciiLower(ch) <= 'z';
    if (c > ' ' && c < 0x7F && ch != '+' && ch != '-' && !IsDigit(ch) && !letter) {
      classes[c] |= kReadsInPlace;
    }
    if (IsDigit(ch) || ch == '+' || ch == '-' || AsciiLower(ch) == 'e') classes[c] |= kNumberSyntax;
  }
  return classes;
}();

inline bool HasClass(char c, SeparatorClass of) {
  return (kSeparatorClasses[static_cast<unsigned char>(c)] & of) != 0;
}

inline bool ReadsInPlace(char decimal) { return HasClass(decimal, kReadsInPlace); }

}  // namespace restart::detail
