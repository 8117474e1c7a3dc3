// Internal to the POSIX layer: errno as the Windows error that the same
// condition gives on Windows, where that depends on the path.
#pragma once

#include <cstdint>
#include <string>

namespace restart::detail {

// The Windows error for `error_number`, met by an operation on `path`
// (UTF-8): ErrnoAsWindowsError, but ENOENT is told apart by the path, a
// missing folder on the way giving 3 and a missing last component 2.
std::uint32_t ErrnoOnPathAsWindowsError(int error_number, const std::string& path);

}  // namespace restart::detail
