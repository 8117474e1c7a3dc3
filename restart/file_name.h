// Internal to the domain: what every command asks of a file's name before
// the system looks at it.
#pragma once

#include <string_view>

namespace restart::detail {

// Raises 102 "File not assigned" for the empty name, before a file is
// looked at by name. A name of any length goes to the system whole: it is
// never cut to another file's name, and what the system finds too long it
// refuses itself (3 "Invalid filename").
void RequireUsableName(std::string_view name);

}  // namespace restart::detail
