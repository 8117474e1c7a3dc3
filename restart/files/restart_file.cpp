#include "restart/files/restart_file.h"

#include <algorithm>

#include "restart/files/file_name.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/record/record_layout.h"
#include "restart/files/sys/native_file.h"
#include "restart/files/windows_errors.h"

namespace restart {
namespace {

void StoreWindowsError(std::uint32_t error) {
  if (error != 0) SetIoError(IoCodeFromWindowsError(error));
}

}  // namespace

RestartFile::~RestartFile() { Release(); }

void RestartFile::Release() noexcept {
  if (state_ == State::kOpen) detail::CloseNative(handle_);
  state_ = State::kClosed;
  handle_ = detail::kNoFile;
}

void RestartFile::Bind(std::string_view name) {
  Release();
  name_ = name;
}

void RestartFile::OpenForReading() {
  Release();
  if (name_.empty()) {
    // Attached to no file at all: never to a standard handle of the process.
    state_ = State::kOpenOnNothing;
    return;
  }
  if (detail::HoldsNul(name_)) {
    StoreWindowsError(windows_error::kInvalidName);
    return;
  }
  detail::NativeFile file = detail::kNoFile;
  const std::uint32_t error = detail::OpenNativeForReading(name_, file);
  if (error != 0) {
    StoreWindowsError(error);
    return;
  }
  handle_ = file;
  state_ = State::kOpen;
}

bool RestartFile::EnsureOpen() {
  if (state_ == State::kOpen) return true;
  SetIoError(state_ == State::kClosed
                 ? io_code::kFileNotOpen
                 : IoCodeFromWindowsError(windows_error::kInvalidHandle));
  return false;
}

bool RestartFile::AtEnd() {
  if (!EnsureOpen()) return true;
  std::uint64_t position = 0;
  std::uint64_t length = 0;
  if (const std::uint32_t error = detail::PositionAndLength(handle_, position, length)) {
    StoreWindowsError(error);
    return true;
  }
  return length / kRecordSize <= position / kRecordSize;
}

double RestartFile::ReadValue() {
  if (!EnsureOpen()) return 0.0;
  unsigned char bytes[kRecordSize];
  std::uint32_t done = 0;
  const std::uint32_t error = detail::ReadNative(handle_, bytes, kRecordSize, done);
  if (error != 0 || done != kRecordSize) {
    SetIoError(io_code::kReadPastEnd);
    return 0.0;
  }
  return DecodeValue(bytes);
}

std::size_t RestartFile::ReadValues(std::span<double> values) {
  if (!EnsureOpen()) return 0;
  // The bytes go straight into `values` and are decoded there; a read that
  // ends inside a value is continued by the next one.
  auto* const bytes = reinterpret_cast<unsigned char*>(values.data());
  const std::size_t total = values.size_bytes();
  std::size_t filled = 0;
  while (filled < total) {
    std::uint32_t done = 0;
    const auto size =
        static_cast<std::uint32_t>(std::min(total - filled, detail::kMaxNativeCall));
    const std::uint32_t error = detail::ReadNative(handle_, bytes + filled, size, done);
    if (error != 0) {
      SetIoError(io_code::kReadPastEnd);
      break;
    }
    if (done == 0) break;
    filled += done;
  }
  const std::size_t count = filled / kRecordSize;
  for (std::size_t k = 0; k < count; ++k) values[k] = DecodeValue(bytes + k * kRecordSize);
  return count;
}

std::uint64_t RestartFile::Size() {
  if (!EnsureOpen()) return 0;
  detail::FileKind kind = detail::FileKind::kOther;
  std::uint64_t size = 0;
  if (const std::uint32_t error = detail::DescribeNative(handle_, kind, size)) {
    StoreWindowsError(error);
    return 0;
  }
  return size;
}

void RestartFile::Close() {
  if (state_ == State::kClosed) {
    SetIoError(io_code::kFileNotOpen);
    return;
  }
  const bool attached = state_ == State::kOpen;
  const detail::NativeFile file = handle_;
  state_ = State::kClosed;
  handle_ = detail::kNoFile;
  if (attached) StoreWindowsError(detail::CloseNative(file));
}

bool FileExists(std::string_view name) {
  return !name.empty() && !detail::HoldsNul(name) && detail::ExistsAsFile(name);
}

bool SameFile(std::string_view a, std::string_view b) {
  const auto names_a_file = [](std::string_view name) {
    return !name.empty() && !detail::HoldsNul(name);
  };
  return names_a_file(a) && names_a_file(b) &&
         detail::SameFileNative(std::string(a), std::string(b));
}

}  // namespace restart
