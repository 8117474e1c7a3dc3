/*
 * Refuses the empty file name with I/O error 102; any other name passes.
 */
#include "restart/file_name.h"

#include "restart/io_codes.h"
#include "restart/io_error.h"

namespace restart::detail {

void RequireUsableName(std::string_view name) {
  if (name.empty()) RaiseIoError(io_code::kFileNotAssigned);
}

}  // namespace restart::detail
