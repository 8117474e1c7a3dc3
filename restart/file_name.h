// Internal to the domain: what every command asks of a file's name before
// the system looks at it.
#pragma once

#include <cstddef>
#include <string_view>

namespace restart::detail {

// The longest name a RestartFile accepts, in UTF-16 code units.
inline constexpr std::size_t kMaxNameUnits = 255;

// Number of UTF-16 code units that the UTF-8 text `name` converts to; a byte
// that starts no valid sequence counts as one unit.
std::size_t Utf16Length(std::string_view name) noexcept;

// True when `name` is longer than kMaxNameUnits: such a name is refused
// (the path-not-found error) rather than cut to some other file's name.
inline bool NameTooLong(std::string_view name) noexcept {
  return Utf16Length(name) > kMaxNameUnits;
}

// Raises 102 "File not assigned" for the empty name and the path-not-found
// error for one that is too long, before a file is looked at by name.
void RequireUsableName(std::string_view name);

}  // namespace restart::detail
