// A message as one line shows it: with each control byte as \xNN. Messages
// quote names and values from a CSV, a list or the command line, and paths:
// a NUL there would cut the message short (what() is a C string), a line
// end would break the one line, and an escape sequence would reach the
// terminal or a log.
#pragma once

#include <string>
#include <string_view>

#include "restart/base/ascii.h"

namespace restart {

// `text` with each byte below 0x20, and 0x7F, as \xNN (upper-case hex);
// every other byte, UTF-8 included, as it is: "a\nb" gives "a\x0Ab".
inline std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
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

}  // namespace restart
