/*
 * Reads a restart file in chunks. The constructor opens the file and fixes the value count and
 * fragment from the size at that moment. Read hands out values until read_ reaches that count,
 * then closes the file at once. Every failure raises. Rewind goes back through Open, which
 * releases the old handle and sizes the file anew.
 */
#include "restart/files/restart_stream.h"

#include <algorithm>

#include "restart/files/file_name.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/record/record_layout.h"
#include "restart/files/sys/native_file.h"

namespace restart {

RestartStream::RestartStream(std::string_view path) : path_(path) { Open(); }

RestartStream::~RestartStream() { Release(); }

void RestartStream::Release() noexcept {
  if (file_ != detail::kNoFile) (void)detail::CloseNative(file_);
  file_ = detail::kNoFile;
}

void RestartStream::Open() {
  Release();
  detail::RequireUsableName(path_);
  detail::NativeFile file = detail::kNoFile;
  detail::FileKind kind = detail::FileKind::kOther;
  std::uint64_t size = 0;
  if (const std::uint32_t error =
          detail::OpenNativeForWholeRead(path_, false, file, kind, size)) {
    RaiseWindowsError(error);
  }
  file_ = file;
  value_count_ = size / kRecordSize;
  fragment_bytes_ = static_cast<std::uint32_t>(size % kRecordSize);
  read_ = 0;
  // With no whole value, Read's wanted is always 0, so the released handle is never used.
  if (value_count_ == 0) Release();  // nothing to read
}

std::size_t RestartStream::Read(std::span<double> values) {
  // The request is capped by the values left: with 361 values, 300 already read and room for 100,
  // wanted is 61.
  const auto wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(values.size(), value_count_ - read_));
  if (wanted == 0) return 0;
  // The bytes go straight into `values` and are decoded there; a read that
  // ends inside a value is continued by the next one.
  auto* const bytes = reinterpret_cast<unsigned char*>(values.data());
  const std::size_t total = wanted * kRecordSize;
  std::size_t filled = 0;
  // A call may return fewer bytes than asked for, and each call is limited to kMaxNativeCall, so
  // reads repeat until the chunk is full. A read of 0 bytes means the file shrank since it was
  // opened.
  while (filled < total) {
    std::uint32_t done = 0;
    const auto size = static_cast<std::uint32_t>(std::min(total - filled, detail::kMaxNativeCall));
    // A failed read is a short one, as for the window's reads.
    if (detail::ReadNative(file_, bytes + filled, size, done) != 0 || done == 0) {
      RaiseIoError(io_code::kReadPastEnd);
    }
    filled += done;
  }
  for (std::size_t k = 0; k < wanted; ++k) values[k] = DecodeValue(bytes + k * kRecordSize);
  read_ += wanted;
  if (AtEnd()) {
    const detail::NativeFile file = file_;
    // file_ is cleared before closing, so a close that raises is not followed by a second close in
    // the destructor.
    file_ = detail::kNoFile;
    if (const std::uint32_t error = detail::CloseNative(file)) RaiseWindowsError(error);
  }
  return wanted;
}

// Open releases the current handle and resets read_ to 0.
void RestartStream::Rewind() { Open(); }

}  // namespace restart
