/*
 * Implements a read handle that records failures as I/O error codes instead of raising. A
 * RestartFile keeps a name, a state and a native handle. Bind sets the name and closes, and
 * OpenForReading opens. AtEnd, ReadValue and Close then work through EnsureOpen, which tells a
 * closed handle from one opened on the empty name. FileExists and SameFile turn away empty and
 * NUL-holding names before any system call.
 */
#include "restart/files/restart_file.h"

#include "restart/files/file_name.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/record/record_layout.h"
#include "restart/files/sys/native_file.h"
#include "restart/files/sys/windows_errors.h"

namespace restart {
namespace {

// Zero is success, so nothing is stored and a code already set stays in place.
void StoreWindowsError(std::uint32_t error) {
  if (error != 0) SetIoError(IoCodeFromWindowsError(error));
}

}  // namespace

RestartFile::~RestartFile() { Release(); }

void RestartFile::Release() noexcept {
  // Only kOpen holds a native handle; kOpenOnNothing has none to close. The close result is
  // dropped, since this runs in the destructor.
  if (state_ == State::kOpen) detail::CloseNative(handle_);
  state_ = State::kClosed;
  handle_ = detail::kNoFile;
}

void RestartFile::Bind(std::string_view name) {
  // Releasing first means rebinding an open handle never leaks it.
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
  // A closed handle gives 103, while one opened on the empty name gives the code converted from
  // the invalid-handle Windows error.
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
  // Comparing whole-value counts skips a fragment: with length 20 and position 16, 2 <= 2 gives
  // true and the last 4 bytes are never read; at position 8, 1 < 2 gives false.
  return length / kRecordSize <= position / kRecordSize;
}

double RestartFile::ReadValue() {
  if (!EnsureOpen()) return 0.0;
  unsigned char bytes[kRecordSize];
  std::uint32_t done = 0;
  const std::uint32_t error = detail::ReadNative(handle_, bytes, kRecordSize, done);
  // A read that returns 5 of 8 bytes with no system error is still 100.
  if (error != 0 || done != kRecordSize) {
    SetIoError(io_code::kReadPastEnd);
    return 0.0;
  }
  return DecodeValue(bytes);
}

void RestartFile::Close() {
  if (state_ == State::kClosed) {
    SetIoError(io_code::kFileNotOpen);
    return;
  }
  const bool attached = state_ == State::kOpen;
  const detail::NativeFile file = handle_;
  // The state is cleared before the close call, so the handle is closed whatever the call returns.
  // kOpenOnNothing closes nothing and stores no code.
  state_ = State::kClosed;
  handle_ = detail::kNoFile;
  if (attached) StoreWindowsError(detail::CloseNative(file));
}

bool FileExists(std::string_view name) {
  // Short-circuiting keeps an empty or NUL-holding name from reaching the system.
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
