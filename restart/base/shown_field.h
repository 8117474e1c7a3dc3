// A field (a name, value or path) as a one-line message quotes it: cut to
// about kShownFieldBytes, so that a hostile 100 MB name from a CSV never
// comes back whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace restart {

// Bytes of a quoted field that a message keeps; the rest is cut out.
inline constexpr std::size_t kShownFieldBytes = 60;

// `field` cut to at most kShownFieldBytes: its start and its end joined by
// "...", never inside a UTF-8 sequence; a field that fits stays whole.
// Keeping the end too tells "site_0123/end.rst" from "site_0124/end.rst".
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

}  // namespace restart
