// The failures of the command-line tool, each shown as one line on stderr.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "restart/ascii.h"

namespace restart::cli {

// `text` with each control byte as \xNN. Messages quote names and values
// from a CSV or the command line: a NUL there would cut the message short
// (what() is a C string), a line end would break the one line, and an escape
// sequence would reach the terminal.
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

// A failure with its whole message, naming the file or argument concerned
// and the reason: "run1.rst: File not found". Exit status 2.
class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message) : std::runtime_error(ShownText(message)) {}
};

// A command line that cannot be run as given; its message gets a hint to
// --help.
class UsageError : public ToolError {
 public:
  using ToolError::ToolError;
};

}  // namespace restart::cli
