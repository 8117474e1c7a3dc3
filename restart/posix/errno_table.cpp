#include "restart/posix/errno_table.h"

#include <sys/stat.h>

#include <cerrno>

#include "restart/io_error.h"
#include "restart/windows_errors.h"

namespace restart::detail {
namespace {

struct ErrnoToWindows {
  int error_number;
  std::uint32_t windows_error;
};

// errno -> the Windows error of the same condition. ENOENT is decided by the
// path (file or path not found) before this table is consulted. Everything
// not listed becomes the Windows error for a device failure (I/O code 162).
constexpr ErrnoToWindows kErrnoTable[] = {
    {ENOTDIR, windows_error::kPathNotFound},  // a file where a folder should be
    {EACCES, windows_error::kAccessDenied},
    {EPERM, windows_error::kAccessDenied},
    {EISDIR, windows_error::kAccessDenied},  // a folder opened as a file
    {EBUSY, windows_error::kSharingViolation},
    {ETXTBSY, windows_error::kSharingViolation},
    {EROFS, windows_error::kWriteProtect},
    {ENOSPC, windows_error::kDiskFull},
    {EDQUOT, windows_error::kDiskFull},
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
    {ELOOP, windows_error::kCantResolveFilename},
    {EAGAIN, windows_error::kLockViolation},  // a mandatory lock
};

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::uint32_t WindowsErrorFromErrno(int error_number, const std::string& path) {
  if (error_number == ENOENT) {
    struct stat folder {};
    const bool folder_there =
        ::stat(FolderOf(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    return folder_there ? windows_error::kFileNotFound : windows_error::kPathNotFound;
  }
  for (const ErrnoToWindows& entry : kErrnoTable) {
    if (entry.error_number == error_number) return entry.windows_error;
  }
  return windows_error::kGenFailure;
}

}  // namespace restart::detail

namespace restart {

std::uint16_t IoCodeFromErrno(int error_number) {
  // No path to tell a missing folder by: a missing file, as on Windows.
  if (error_number == ENOENT) return IoCodeFromWindowsError(windows_error::kFileNotFound);
  return IoCodeFromWindowsError(detail::WindowsErrorFromErrno(error_number, {}));
}

}  // namespace restart
