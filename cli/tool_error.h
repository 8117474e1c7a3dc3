// The failures of the command-line tool, each shown as one line on stderr.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "restart/ascii.h"
#include "restart/failures.h"
#include "restart/io_codes.h"
#include "restart/io_error.h"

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

// Bytes of a quoted field that a message keeps; the rest is cut out.
inline constexpr std::size_t kShownFieldBytes = 60;

// `field` (a name, value or path quoted in a message) cut to about
// kShownFieldBytes: its start and its end joined by "...", never inside a
// UTF-8 sequence. A hostile 100 MB name from a CSV would otherwise come back
// whole on stderr; keeping the end too tells "site_0123/end.rst" from
// "site_0124/end.rst".
inline std::string ShownField(std::string_view field) {
  if (field.size() <= kShownFieldBytes) return std::string(field);
  constexpr std::string_view kEllipsis = "...";
  const auto continuation = [&](std::size_t i) {
    return (static_cast<unsigned char>(field[i]) & 0xC0) == 0x80;
  };
  const std::size_t kept = kShownFieldBytes - kEllipsis.size();
  std::size_t head = kept / 2;
  while (head > 0 && continuation(head)) --head;
  std::size_t tail = field.size() - (kept - kept / 2);
  while (tail < field.size() && continuation(tail)) ++tail;
  std::string shown(field.substr(0, head));
  shown += kEllipsis;
  shown += field.substr(tail);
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

// Runs `work` on the file at `path` and gives its result; memory running
// out on the way is raised as ToolError "<path>: Out of memory", so the user
// learns which file was too much.
template <typename Work>
auto NamingMemoryFailure(const std::string& path, Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    throw ToolError(ShownField(path) + ": " + IoErrorMessage(io_code::kOutOfMemory));
  }
}

// Runs `work` on the file at `path` and gives its result; a failure of the
// core on the way ("File not found", "Access denied", "Out of memory", ...)
// is raised as ToolError "<path>: <message>", as is memory running out
// (NamingMemoryFailure). The path is cut as every message quotes it.
template <typename Work>
auto NamingFileFailure(const std::string& path, Work work) -> decltype(work()) {
  return NamingMemoryFailure(path, [&]() -> decltype(work()) {
    try {
      return work();
    } catch (const restart::Exception& failure) {
      throw ToolError(ShownField(path) + ": " + failure.Message());
    }
  });
}

}  // namespace restart::cli
