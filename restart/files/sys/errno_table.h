// Internal to the core, on both systems: the Windows error number of the
// condition an errno value names, so that a failed POSIX or C library call
// reads as every other failure.
#pragma once

#include <cstdint>

namespace restart::detail {

// ENOENT gives "file not found"; a caller that has the path tells a missing
// folder on the way apart itself. Everything not listed becomes the Windows
// error for a device failure (I/O code 162).
std::uint32_t WindowsErrorOfErrno(int error_number);

}  // namespace restart::detail
