// Description files (record/description_file.h) as the commands find and
// read them: named by an option or parameter, else by RESTART_DESCRIPTION.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "restart/record/description_file.h"
#include "restart/record/state_description.h"

namespace restart {

// The largest description file read: a description of 361 variables is a
// few tens of kilobytes.
inline constexpr std::size_t kMaxDescriptionBytes = std::size_t{1} << 20;

// ParseDescription of the file at `path`. Raises EDescriptionError for its
// contents and for a file over kMaxDescriptionBytes, and the I/O error of
// a file that cannot be read ("File not found", "Access denied"), which
// names no file: a caller adds the path.
StateDescription ReadDescriptionFile(const std::string& path);

// The environment variable that names a description file for every
// command that takes one.
inline constexpr std::string_view kDescriptionVariable = "RESTART_DESCRIPTION";

// The description file to use: `chosen` (a --description option or
// parameter) when given, else RESTART_DESCRIPTION when it is set and not
// empty, else none (the built-in description).
std::optional<std::string> DescriptionPath(const std::optional<std::string>& chosen);

// The description at DescriptionPath(chosen), or the built-in one.
StateDescription LoadDescription(const std::optional<std::string>& chosen);

}  // namespace restart
