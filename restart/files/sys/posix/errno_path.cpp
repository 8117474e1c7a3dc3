#include "restart/files/sys/posix/errno_path.h"

#include <sys/stat.h>

#include <cerrno>

#include "restart/files/sys/errno_table.h"
#include "restart/files/sys/posix/path_parts.h"
#include "restart/files/sys/windows_errors.h"

namespace restart::detail {

std::uint32_t ErrnoOnPathAsWindowsError(int error_number, const std::string& path) {
  // Linux says ENOENT for both; Windows tells a missing folder on the way apart.
  if (error_number == ENOENT) {
    struct stat folder {};
    const bool folder_there =
        ::stat(FolderOf(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    return folder_there ? windows_error::kFileNotFound : windows_error::kPathNotFound;
  }
  return ErrnoAsWindowsError(error_number);
}

}  // namespace restart::detail
