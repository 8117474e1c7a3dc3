/*
 * Checks a file's name before the system sees it: the empty name raises 102, and a name holding a
 * NUL raises the conversion of Windows' invalid-name error.
 */
#include "restart/files/file_name.h"

#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/files/sys/windows_errors.h"

namespace restart::detail {

void RequireUsableName(std::string_view name) {
  if (name.empty()) RaiseIoError(io_code::kFileNotAssigned);
  if (HoldsNul(name)) RaiseWindowsError(windows_error::kInvalidName);
}

}  // namespace restart::detail
