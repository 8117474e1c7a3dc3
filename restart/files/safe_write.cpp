#include "restart/files/safe_write.h"

#include <string>

#include "restart/files/file_name.h"
#include "restart/files/io_error.h"
#include "restart/record/record_layout.h"
#include "restart/files/sys/native_file.h"

namespace restart {
namespace {

// The one way both writers replace a file, with the same checks and codes.
void Replace(std::string_view path, std::string_view contents, const ReplaceCheck& check) {
  detail::RequireUsableName(path);
  detail::TargetCheck look;
  if (check.accept) {
    look = [&check](const detail::TargetFound& found) {
      TextFileRead target;
      target.size = found.size;
      if (!found.exists) {
        target.outcome = WholeReadOutcome::kNotFound;
      } else if (found.size > check.max_bytes) {
        target.outcome = WholeReadOutcome::kTooLarge;
      } else {
        target.bytes = found.bytes;
      }
      check.accept(target);
    };
  }
  if (const std::uint32_t error =
          detail::ReplaceNative(std::string(path), contents, check.max_bytes, look)) {
    RaiseWindowsError(error);
  }
}

}  // namespace

void ReplaceRestartFile(std::string_view path, std::span<const double> values,
                        const ReplaceCheck& check) {
  // Encoded whole before the disk is touched: the file is then written in
  // one call.
  std::string bytes;
  bytes.reserve(values.size() * kRecordSize);
  for (const double value : values) {
    const auto encoded = EncodeValue(value);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  }
  Replace(path, bytes, check);
}

void ReplaceFileContents(std::string_view path, std::string_view contents,
                         const ReplaceCheck& check) {
  Replace(path, contents, check);
}

}  // namespace restart
