// Byte-wise ASCII helpers for text whose meaning never depends on the
// locale: value texts, variable names, CSV headers.
#pragma once

#include <string>
#include <string_view>

namespace restart {

// Upper-case hex digits, indexed by their value.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// `c` in lower case when it is an ASCII capital; every other byte unchanged.
constexpr char AsciiLower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline std::string AsciiLowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = AsciiLower(c);
  return lowered;
}

}  // namespace restart
