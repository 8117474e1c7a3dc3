/*
 * Splits a path at its last slash into its folder and its last part.
 */
#include "restart/files/sys/posix/path_parts.h"

namespace restart::detail {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // A slash only at the start: "/b" keeps "/" as its folder, not "".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace restart::detail
