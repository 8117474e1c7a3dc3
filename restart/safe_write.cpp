#include "restart/safe_write.h"

#include <algorithm>
#include <string>

#include "restart/file_name.h"
#include "restart/io_error.h"
#include "restart/record_layout.h"
#include "restart/sys/native_file.h"
#include "restart/sys/replace_hooks.h"
#include "restart/windows_errors.h"

namespace restart {
namespace detail {

namespace {

// The one value writer, that of the replace.
std::uint32_t WriteOneValue(NativeFile file, double value) {
  const auto bytes = EncodeValue(value);
  std::uint32_t done = 0;
  if (const std::uint32_t error = WriteNative(file, bytes.data(), kRecordSize, done)) {
    return error;
  }
  // A value cut short by a filling disk would otherwise pass as written.
  return done == kRecordSize ? 0 : windows_error::kDiskFull;
}

// Writes `values` to `file`, one write call of 8 bytes per value (a short
// write counts as a full disk), honouring the write fault hook.
std::uint32_t WriteAllValues(NativeFile file, std::span<const double> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (replace_write_fault != nullptr) {
      if (const std::uint32_t error = replace_write_fault(i)) return error;
    }
    if (const std::uint32_t error = WriteOneValue(file, values[i])) return error;
  }
  return 0;
}

// Writes `bytes` to `file` in as few write calls as the system takes; a
// short write counts as a full disk.
std::uint32_t WriteAllBytes(NativeFile file, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto size = static_cast<std::uint32_t>(std::min(bytes.size(), kMaxNativeCall));
    std::uint32_t done = 0;
    if (const std::uint32_t error = WriteNative(file, bytes.data(), size, done)) return error;
    if (done == 0) return windows_error::kDiskFull;
    bytes.remove_prefix(done);
  }
  return 0;
}

// The one way both writers replace a file, with the same checks and codes.
void Replace(std::string_view path, const ContentWriter& write) {
  RequireUsableName(path);
  if (const std::uint32_t error = ReplaceNative(std::string(path), write)) RaiseWindowsError(error);
}

}  // namespace
}  // namespace detail

void ReplaceRestartFile(std::string_view path, std::span<const double> values) {
  detail::Replace(path, [values](detail::NativeFile file) {
    return detail::WriteAllValues(file, values);
  });
}

void ReplaceFileContents(std::string_view path, std::string_view contents) {
  detail::Replace(path, [contents](detail::NativeFile file) {
    return detail::WriteAllBytes(file, contents);
  });
}

}  // namespace restart
