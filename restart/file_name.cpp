#include "restart/file_name.h"

#include "restart/io_codes.h"
#include "restart/io_error.h"
#include "restart/windows_errors.h"

namespace restart::detail {

std::size_t Utf16Length(std::string_view name) noexcept {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < name.size()) {
    const auto lead = static_cast<unsigned char>(name[i]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    bool whole = i + length <= name.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      whole = (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
    }
    if (!whole) length = 1;
    units += length == 4 ? 2 : 1;  // beyond U+FFFF: a surrogate pair
    i += length;
  }
  return units;
}

void RequireUsableName(std::string_view name) {
  if (name.empty()) RaiseIoError(io_code::kFileNotAssigned);
  if (NameTooLong(name)) RaiseWindowsError(windows_error::kPathNotFound);
}

}  // namespace restart::detail
