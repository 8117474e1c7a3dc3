// Internal to the domain: what every command asks of a file's name before
// the system looks at it.
#pragma once

#include <string_view>

namespace restart::detail {

// True when `name` holds a NUL byte. The system takes a name only up to
// its first NUL, so such a name would act on another file ("a\0b" on "a").
constexpr bool HoldsNul(std::string_view name) noexcept {
  return name.find('\0') != std::string_view::npos;
}

// Raises 102 "File not assigned" for the empty name and 123 for a name
// holding a NUL byte (a character that the system rejects in a name, as
// Windows says for one given whole), before a file is looked at by name. A
// name of any length goes to the system whole: it is never cut to another
// file's name, and what the system finds too long it refuses itself (3
// "Invalid filename").
void RequireUsableName(std::string_view name);

}  // namespace restart::detail
