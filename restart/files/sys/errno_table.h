// Internal to the core, on both systems: the Windows error number of the
// condition an errno value names, so that a failed POSIX or C library call
// reads as every other failure.
#pragma once

#include <cstdint>

namespace restart::detail {

// The table's Windows error for `error_number`, knowing no path: ENOENT
// gives "file not found" (a caller that has the path tells a missing folder
// on the way apart: ErrnoOnPathAsWindowsError, POSIX). Everything not
// listed becomes the Windows error for a device failure (I/O code 162).
std::uint32_t ErrnoAsWindowsError(int error_number);

}  // namespace restart::detail
