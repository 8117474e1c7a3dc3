/*
 * Hands out a file's or standard input's bytes one read call at a time. A file_ of kNoFile marks
 * both a moved-from stream and one past its end, so Read returns 0 and the destructor closes
 * nothing for either.
 */
#include "restart/files/text_stream.h"

#include <algorithm>
#include <string>

#include "restart/files/file_name.h"
#include "restart/files/io_error.h"
#include "restart/files/sys/native_file.h"

namespace restart {

TextStream::TextStream(std::string_view path) : file_(detail::kNoFile), owned_(true) {
  detail::RequireUsableName(path);
  detail::FileKind kind = detail::FileKind::kOther;
  std::uint64_t size = 0;
  if (const std::uint32_t error =
          detail::OpenNativeForWholeRead(std::string(path), true, file_, kind, size)) {
    RaiseWindowsError(error);
  }
}

TextStream TextStream::StandardInput() {
  detail::NativeFile file = detail::kNoFile;
  detail::FileKind kind = detail::FileKind::kOther;
  std::uint64_t size = 0;
  if (const std::uint32_t error = detail::StandardInputNative(file, kind, size)) {
    RaiseWindowsError(error);
  }
  return TextStream(file, false);
}

TextStream::~TextStream() {
  if (owned_ && file_ != detail::kNoFile) (void)detail::CloseNative(file_);
}

TextStream::TextStream(TextStream&& other) noexcept : file_(other.file_), owned_(other.owned_) {
  // Without this the moved-from destructor would close the handle the new stream now holds.
  other.file_ = detail::kNoFile;
}

std::size_t TextStream::Read(std::span<char> buffer) {
  if (file_ == detail::kNoFile || buffer.empty()) return 0;
  std::uint32_t done = 0;
  // Clamping keeps the cast to 32 bits from truncating a large span.
  const auto size = static_cast<std::uint32_t>(std::min(buffer.size(), detail::kMaxNativeCall));
  if (const std::uint32_t error = detail::ReadNative(file_, buffer.data(), size, done)) {
    RaiseWindowsError(error);
  }
  if (done == 0) {
    // At the end: a standard input that is a terminal gives no more either.
    if (owned_) (void)detail::CloseNative(file_);
    // Later reads then return 0 without a system call, and the destructor does not close it twice.
    file_ = detail::kNoFile;
  }
  return done;
}

}  // namespace restart
