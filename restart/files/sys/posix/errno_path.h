// Internal to the POSIX layer: errno as the Windows error that the same
// condition gives on Windows, where that depends on the path.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

namespace restart::detail {

// The Windows error for `error_number`, met by an operation on `path`
// (UTF-8): ErrnoAsWindowsError, but ENOENT is told apart by the path, a
// missing folder on the way giving 3 and a missing last component 2.
std::uint32_t ErrnoOnPathAsWindowsError(int error_number, const std::string& path);

// The two error domains of the POSIX layer, kept apart by their types: what
// a failed call left in errno, and what the layer answers the domain with,
// the Windows error of the same condition (native_file.h). An Errno becomes
// a Windows error only through Reported.
struct Errno {
  int number = 0;
  explicit operator bool() const { return number != 0; }
};

inline Errno LastErrno() { return {errno}; }

// `error`, met by an operation on `path`, as the Windows error reported.
inline std::uint32_t Reported(Errno error, const std::string& path) {
  return ErrnoOnPathAsWindowsError(error.number, path);
}

}  // namespace restart::detail
