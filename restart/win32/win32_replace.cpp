// The all-or-nothing writer on Windows: a temporary file beside the target,
// flushed, then moved over the target in one step.
#include <windows.h>

#include <atomic>
#include <string>

#include "restart/native_file.h"
#include "restart/win32/wide_name.h"

namespace restart::detail {
namespace {

constexpr std::uint32_t kAccessDenied = ERROR_ACCESS_DENIED;

struct Target {
  std::wstring path;  // the file itself, past any link
  bool exists = false;
  DWORD attributes = 0;
};

// The create failures, found before anything is written.
std::uint32_t CheckTarget(Target& target) {
  const DWORD attributes = ::GetFileAttributesW(target.path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;  // a new file
  }
  target.exists = true;
  target.attributes = attributes;
  constexpr DWORD kRefused = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY |
                             FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (attributes & kRefused) return kAccessDenied;
  // Write access with no sharing: refused when the user may not write the
  // file or another program holds it open.
  const HANDLE probe = ::CreateFileW(target.path.c_str(), GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return ::GetLastError();
  // Where the name is a link, the file it leads to is the one replaced.
  wchar_t final_path[MAX_PATH * 4];
  const DWORD length = ::GetFinalPathNameByHandleW(probe, final_path, MAX_PATH * 4,
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length > 0 && length < MAX_PATH * 4) target.path.assign(final_path, length);
  ::CloseHandle(probe);
  return 0;
}

// What goes before a name in the folder of `path`, separator included:
// "C:\d\f" -> "C:\d\", "C:\f" -> "C:\", "C:f" -> "C:", "f" -> "" (current folder).
std::wstring FolderPrefixOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\:");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

std::uint32_t CreateTemp(const std::wstring& folder_prefix, std::wstring& temp,
                         HANDLE& handle) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = folder_prefix + L"~restart-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(counter.fetch_add(1)) + L".tmp";
    handle = ::CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return 0;
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
  }
  return kAccessDenied;
}

std::uint32_t WriteTemp(HANDLE handle, const ContentWriter& write) {
  if (const std::uint32_t error = write(reinterpret_cast<NativeFile>(handle))) return error;
  if (!::FlushFileBuffers(handle)) return ::GetLastError();
  return 0;
}

}  // namespace

std::uint32_t ReplaceNative(const std::string& path, const ContentWriter& write) {
  Target target;
  if (const std::uint32_t error = WideName(path, target.path)) return error;
  if (const std::uint32_t error = CheckTarget(target)) return error;

  std::wstring temp;
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const std::uint32_t error = CreateTemp(FolderPrefixOf(target.path), temp, handle)) {
    return error;
  }
  std::uint32_t error = WriteTemp(handle, write);
  if (!::CloseHandle(handle) && error == 0) error = ::GetLastError();
  if (error == 0 && target.exists) {
    // The attributes a careful copy keeps; the refused ones were ruled out.
    const DWORD kept =
        target.attributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    ::SetFileAttributesW(temp.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
  }
  if (error == 0 &&
      !::MoveFileExW(temp.c_str(), target.path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = ::GetLastError();
  }
  if (error != 0) ::DeleteFileW(temp.c_str());
  return error;
}

}  // namespace restart::detail
