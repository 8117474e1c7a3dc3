#include "restart/safe_write.h"

#include <string>

#include "restart/io_error.h"
#include "restart/native_file.h"
#include "restart/record_layout.h"

namespace restart {
namespace detail {

std::uint32_t WriteAllValues(NativeFile file, std::span<const double> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (replace_write_fault != nullptr) {
      if (const std::uint32_t error = replace_write_fault(i)) return error;
    }
    const auto bytes = EncodeValue(values[i]);
    std::uint32_t done = 0;
    if (const std::uint32_t error = WriteNative(file, bytes.data(), kRecordSize, done)) {
      return error;
    }
    if (done != kRecordSize) return kErrorDiskFull;
  }
  return 0;
}

}  // namespace detail

void ReplaceRestartFile(std::string_view path, std::span<const double> values) {
  constexpr std::uint16_t kCodeNotAssigned = 102;
  if (path.empty()) RaiseIoError(kCodeNotAssigned);
  if (detail::Utf16Length(path) > detail::kMaxNameUnits) {
    RaiseIoError(IoCodeFromWindowsError(detail::kErrorPathNotFound));
  }
  if (const std::uint32_t error = detail::ReplaceNative(std::string(path), values)) {
    RaiseIoError(IoCodeFromWindowsError(error));
  }
}

}  // namespace restart
