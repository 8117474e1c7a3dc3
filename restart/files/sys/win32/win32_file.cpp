// The file layer on Windows: the wide-character Win32 file calls.
#include <windows.h>

#include "restart/files/sys/native_file.h"
#include "restart/files/sys/win32/file_identity.h"
#include "restart/files/sys/win32/wide_name.h"

namespace restart::detail {
namespace {

HANDLE AsHandle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

// SetFilePointer reports a failure only through GetLastError.
std::uint32_t MovePointer(HANDLE handle, std::uint64_t distance, DWORD method,
                          std::uint64_t& result) {
  LONG high = static_cast<LONG>(distance >> 32);
  ::SetLastError(NO_ERROR);
  const DWORD low = ::SetFilePointer(handle, static_cast<LONG>(distance & 0xFFFFFFFFu),
                                     &high, method);
  if (low == INVALID_SET_FILE_POINTER) {
    if (const DWORD error = ::GetLastError()) return error;
  }
  result = (static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) | low;
  return 0;
}

}  // namespace

std::uint32_t OpenNativeForReading(const std::string& name, NativeFile& file) {
  std::wstring wide;
  if (const std::uint32_t error = WideName(name, wide)) return error;
  // Read access only, so read-only files open; a file that another program
  // holds open for writing is still refused (sharing).
  // An inheritable handle, as the window's file services have always asked
  // for it: a program started while the file is open would share it. The
  // tool starts none, so nothing reaches a child; the other opens of this
  // layer (whole reads, the replace) ask for no inheritance at all.
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof security;
  security.lpSecurityDescriptor = nullptr;
  security.bInheritHandle = TRUE;
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, &security,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return ::GetLastError();
  file = reinterpret_cast<NativeFile>(handle);
  return 0;
}

std::uint32_t DescribeNative(NativeFile file, FileKind& kind, std::uint64_t& size) {
  const HANDLE handle = AsHandle(file);
  size = 0;
  ::SetLastError(NO_ERROR);
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      LARGE_INTEGER length{};
      if (!::GetFileSizeEx(handle, &length)) return ::GetLastError();
      kind = FileKind::kRegular;
      size = static_cast<std::uint64_t>(length.QuadPart);
      return 0;
    }
    case FILE_TYPE_PIPE:
      kind = FileKind::kStream;
      return 0;
    case FILE_TYPE_UNKNOWN:
      if (const DWORD error = ::GetLastError()) return error;
      [[fallthrough]];
    default:
      kind = FileKind::kOther;  // a console, a printer, NUL
      return 0;
  }
}

std::uint32_t OpenNativeForWholeRead(const std::string& name, bool streams, NativeFile& file,
                                     FileKind& kind, std::uint64_t& size) {
  std::wstring wide;
  if (const std::uint32_t error = WideName(name, wide)) return error;
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return ::GetLastError();
  std::uint32_t error = DescribeNative(reinterpret_cast<NativeFile>(handle), kind, size);
  if (error == 0 && RefusedForWholeRead(kind, streams)) error = ERROR_ACCESS_DENIED;
  if (error != 0) {
    ::CloseHandle(handle);
    return error;
  }
  file = reinterpret_cast<NativeFile>(handle);
  return 0;
}

std::uint32_t StandardInputNative(NativeFile& file, FileKind& kind, std::uint64_t& size) {
  const HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return ERROR_INVALID_HANDLE;
  if (const std::uint32_t error =
          DescribeNative(reinterpret_cast<NativeFile>(handle), kind, size)) {
    return error;
  }
  // A console is meant to be read.
  if (kind == FileKind::kOther) kind = FileKind::kStream;
  if (kind == FileKind::kRegular) {
    std::uint64_t position = 0;
    if (MovePointer(handle, 0, FILE_CURRENT, position) == 0) {
      size = size > position ? size - position : 0;
    }
  }
  file = reinterpret_cast<NativeFile>(handle);
  return 0;
}

std::uint32_t PositionAndLength(NativeFile file, std::uint64_t& position,
                                std::uint64_t& length) {
  const HANDLE handle = AsHandle(file);
  std::uint64_t back = 0;
  if (const std::uint32_t error = MovePointer(handle, 0, FILE_CURRENT, position)) return error;
  if (const std::uint32_t error = MovePointer(handle, 0, FILE_END, length)) return error;
  return MovePointer(handle, position, FILE_BEGIN, back);
}

std::uint32_t ReadNative(NativeFile file, void* buffer, std::uint32_t size,
                         std::uint32_t& done) {
  DWORD got = 0;
  if (!::ReadFile(AsHandle(file), buffer, size, &got, nullptr)) {
    const DWORD error = ::GetLastError();
    // A pipe whose writer has closed it is at its end.
    if (error != ERROR_BROKEN_PIPE) return error;
    got = 0;
  }
  done = got;
  return 0;
}

std::uint32_t WriteNative(NativeFile file, const void* buffer, std::uint32_t size,
                          std::uint32_t& done) {
  DWORD put = 0;
  if (!::WriteFile(AsHandle(file), buffer, size, &put, nullptr)) return ::GetLastError();
  done = put;
  return 0;
}

std::uint32_t CloseNative(NativeFile file) {
  if (!::CloseHandle(AsHandle(file))) return ::GetLastError();
  return 0;
}

bool ExistsAsFile(std::string_view name) {
  std::wstring wide;
  if (WideName(name, wide) != 0 || wide.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FileKeyNative(const std::string& name, std::uint64_t& device, std::uint64_t& index) {
  std::wstring wide;
  FileIdentity identity;
  // Asked first without an open: opening a pipe's name would connect to
  // its server, and a device's may act; neither has attributes to give.
  if (WideName(name, wide) != 0 || ::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES ||
      !IdentityOfName(wide, true, identity)) {
    return false;
  }
  device = identity.volume;
  index = (static_cast<std::uint64_t>(identity.index_high) << 32) | identity.index_low;
  return true;
}

}  // namespace restart::detail
