#include "restart/posix/errno_table.h"

#include <sys/stat.h>

#include <cerrno>

namespace restart::detail {
namespace {

struct ErrnoToWindows {
  int error_number;
  std::uint32_t windows_error;
};

// errno -> the Windows error of the same condition. ENOENT is decided by the
// path (2 or 3) before this table is consulted. Everything not listed becomes
// ERROR_GEN_FAILURE (31, code 162), the Windows error for a device failure.
constexpr ErrnoToWindows kErrnoTable[] = {
    {ENOTDIR, 3},        // ERROR_PATH_NOT_FOUND: a file where a folder should be
    {EACCES, 5},         // ERROR_ACCESS_DENIED
    {EPERM, 5},
    {EISDIR, 5},         // a folder opened as a file
    {EBUSY, 32},         // ERROR_SHARING_VIOLATION
    {ETXTBSY, 32},
    {EROFS, 19},         // ERROR_WRITE_PROTECT
    {ENOSPC, 112},       // ERROR_DISK_FULL
    {EDQUOT, 112},
    {EFBIG, 112},        // over the size limit: as full as the disk gets
    {ENAMETOOLONG, 206}, // ERROR_FILENAME_EXCED_RANGE
    {EMFILE, 4},         // ERROR_TOO_MANY_OPEN_FILES
    {ENFILE, 4},
    {EBADF, 6},          // ERROR_INVALID_HANDLE
    {ENOMEM, 8},         // ERROR_NOT_ENOUGH_MEMORY
    {EEXIST, 80},        // ERROR_FILE_EXISTS
    {EXDEV, 17},         // ERROR_NOT_SAME_DEVICE
    {ENXIO, 21},         // ERROR_NOT_READY
    {ENODEV, 21},
#ifdef ENOMEDIUM
    {ENOMEDIUM, 21},
#endif
    {EIO, 31},           // ERROR_GEN_FAILURE
    {EINVAL, 87},        // ERROR_INVALID_PARAMETER
    {ESPIPE, 132},       // ERROR_SEEK_ON_DEVICE
    {ELOOP, 1921},       // ERROR_CANT_RESOLVE_FILENAME
    {EAGAIN, 33},        // ERROR_LOCK_VIOLATION: a mandatory lock
};
constexpr std::uint32_t kGeneralFailure = 31;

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
    return folder_there ? 2 : 3;  // ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND
  }
  for (const ErrnoToWindows& entry : kErrnoTable) {
    if (entry.error_number == error_number) return entry.windows_error;
  }
  return kGeneralFailure;
}

}  // namespace restart::detail
