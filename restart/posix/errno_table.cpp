#include "restart/posix/errno_table.h"

#include <sys/stat.h>

#include <cerrno>

#include "restart/errno_windows.h"
#include "restart/windows_errors.h"

namespace restart::detail {
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::uint32_t WindowsErrorFromErrno(int error_number, const std::string& path) {
  // Linux says ENOENT for both; Windows tells a missing folder on the way apart.
  if (error_number == ENOENT) {
    struct stat folder {};
    const bool folder_there =
        ::stat(FolderOf(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    return folder_there ? windows_error::kFileNotFound : windows_error::kPathNotFound;
  }
  return WindowsErrorOfErrno(error_number);
}

}  // namespace restart::detail
