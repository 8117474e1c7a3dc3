#include "restart/files/sys/errno_table.h"

#include <cerrno>

#include "restart/files/sys/windows_errors.h"

namespace restart::detail {
namespace {

struct ErrnoToWindows {
  int error_number;
  std::uint32_t windows_error;
};

// One table for the POSIX layer and for the C run-time library on Windows;
// names a system does not have are left out there.
constexpr ErrnoToWindows kErrnoTable[] = {
    {ENOENT, windows_error::kFileNotFound},
    {ENOTDIR, windows_error::kPathNotFound},  // a file where a folder should be
    {EACCES, windows_error::kAccessDenied},
    {EPERM, windows_error::kAccessDenied},
    {EISDIR, windows_error::kAccessDenied},  // a folder opened as a file
    {EBUSY, windows_error::kSharingViolation},
#ifdef ETXTBSY
    {ETXTBSY, windows_error::kSharingViolation},
#endif
    {EROFS, windows_error::kWriteProtect},
    {ENOSPC, windows_error::kDiskFull},
#ifdef EDQUOT
    {EDQUOT, windows_error::kDiskFull},
#endif
    {EFBIG, windows_error::kDiskFull},  // over the size limit: as full as the disk gets
    {ENAMETOOLONG, windows_error::kFilenameTooLong},
    {EMFILE, windows_error::kTooManyOpenFiles},
    {ENFILE, windows_error::kTooManyOpenFiles},
    {EBADF, windows_error::kInvalidHandle},
    {ENOMEM, windows_error::kNotEnoughMemory},
    {EEXIST, windows_error::kFileExists},
    {EXDEV, windows_error::kNotSameDevice},
    {ENXIO, windows_error::kNotReady},
    {ENODEV, windows_error::kNotReady},
#ifdef ENOMEDIUM
    {ENOMEDIUM, windows_error::kNotReady},
#endif
    {EIO, windows_error::kGenFailure},
    {EINVAL, windows_error::kInvalidParameter},
    {ESPIPE, windows_error::kSeekOnDevice},
#ifdef ELOOP
    {ELOOP, windows_error::kCantResolveFilename},
#endif
    {EAGAIN, windows_error::kLockViolation},  // a mandatory lock
};

}  // namespace

std::uint32_t ErrnoAsWindowsError(int error_number) {
  for (const ErrnoToWindows& entry : kErrnoTable) {
    if (entry.error_number == error_number) return entry.windows_error;
  }
  return windows_error::kGenFailure;
}

}  // namespace restart::detail
