// errno values of the C run-time library, as the Windows errors of the same
// conditions, so that they read as every other failure.
#include <cerrno>

#include "restart/io_error.h"
#include "restart/windows_errors.h"

namespace restart {
namespace {

struct ErrnoToWindows {
  int error_number;
  std::uint32_t windows_error;
};

// Everything not listed becomes the Windows error for a device failure.
constexpr ErrnoToWindows kErrnoTable[] = {
    {ENOENT, windows_error::kFileNotFound},
    {EACCES, windows_error::kAccessDenied},
    {EBADF, windows_error::kInvalidHandle},
    {ENOSPC, windows_error::kDiskFull},
    {ENOMEM, windows_error::kNotEnoughMemory},
    {EMFILE, windows_error::kTooManyOpenFiles},
    {EEXIST, windows_error::kFileExists},
    {EINVAL, windows_error::kInvalidParameter},
};

}  // namespace

std::uint16_t IoCodeFromErrno(int error_number) {
  for (const ErrnoToWindows& entry : kErrnoTable) {
    if (entry.error_number == error_number) return IoCodeFromWindowsError(entry.windows_error);
  }
  return IoCodeFromWindowsError(windows_error::kGenFailure);
}

}  // namespace restart
