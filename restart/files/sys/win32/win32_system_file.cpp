/*
 * Implements the positioned file operations over a Win32 handle, each answering kDone or the
 * GetLastError number. ReadAt, WriteAt and CutTo first move the handle's own file pointer through
 * SeekTo, so every call leaves the position changed and relies on no earlier position.
 */
#include "restart/files/sys/win32/win32_system_file.h"

namespace restart::detail {

WindowsError Win32SystemFile::SeekTo(std::uint64_t offset) {
  LARGE_INTEGER distance{};
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN) ? kDone : ::GetLastError();
}

WindowsError Win32SystemFile::Length(std::uint64_t& length) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle_, &size)) return ::GetLastError();
  length = static_cast<std::uint64_t>(size.QuadPart);
  return kDone;
}

WindowsError Win32SystemFile::ReadAt(std::uint64_t offset, char* buffer, std::uint32_t size,
                                     std::uint32_t& done) {
  if (const WindowsError error = SeekTo(offset)) return error;
  DWORD got = 0;
  // Synchronous read (no OVERLAPPED); it may give fewer than `size` bytes, and 0 with success at
  // the end of the file.
  if (!::ReadFile(handle_, buffer, size, &got, nullptr)) return ::GetLastError();
  done = got;
  return kDone;
}

WindowsError Win32SystemFile::WriteAt(std::uint64_t offset, const char* data, std::uint32_t size,
                                      std::uint32_t& done) {
  if (const WindowsError error = SeekTo(offset)) return error;
  DWORD put = 0;
  if (!::WriteFile(handle_, data, size, &put, nullptr)) return ::GetLastError();
  done = put;
  return kDone;
}

WindowsError Win32SystemFile::Reserve(std::uint64_t length) {
  FILE_ALLOCATION_INFO reserve{};
  reserve.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
  if (!::SetFileInformationByHandle(handle_, FileAllocationInfo, &reserve, sizeof reserve)) {
    const DWORD error = ::GetLastError();
    // Any other failure is dropped, so the caller goes on without the reservation.
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return error;
  }
  return kDone;
}

WindowsError Win32SystemFile::CutTo(std::uint64_t length) {
  if (const WindowsError error = SeekTo(length)) return error;
  // SetEndOfFile puts the end at the current pointer, hence the seek first; a `length` past the
  // end lengthens the file instead.
  return ::SetEndOfFile(handle_) ? kDone : ::GetLastError();
}

WindowsError Win32SystemFile::Flush() {
  return ::FlushFileBuffers(handle_) ? kDone : ::GetLastError();
}

}  // namespace restart::detail
