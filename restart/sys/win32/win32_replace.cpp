// The writer on Windows. A temporary file beside the target, flushed, then
// put in the target's place by ReplaceFileW, which keeps the target's
// attributes, ACL and streams; in place where that would split hard links,
// another program's open handle stops it, or the temporary file's name
// would be too long for the system.
#include <windows.h>

#include <optional>
#include <string>

#include "restart/sys/native_file.h"
#include "restart/sys/replace_hooks.h"
#include "restart/sys/temp_name.h"
#include "restart/sys/win32/wide_name.h"

namespace restart::detail {
namespace {

constexpr std::uint32_t kAccessDenied = ERROR_ACCESS_DENIED;
constexpr std::string_view kTempPrefix = "~restart-";
constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr std::size_t kLongestTempName = LongestTempFileName(kTempPrefix);

struct Target {
  std::wstring path;  // the file itself, past any link
  bool exists = false;
  DWORD links = 1;
};

// Not decided here: the caller writes in place instead.
using Decided = std::optional<std::uint32_t>;

std::wstring Widened(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// What goes before a name in the folder of `path`, separator included:
// "C:\d\f" -> "C:\d\", "C:\f" -> "C:\", "C:f" -> "C:", "f" -> "" (current folder).
std::wstring FolderPrefixOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\:");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// True when a temporary file's full name in the folder `prefix` (a full
// path) stays within the system's limit for names. The long-name prefix
// does not count: not every system and call takes longer names with it.
bool TempNameFits(const std::wstring& prefix) {
  const std::size_t marker = prefix.starts_with(kLongPathPrefix) ? kLongPathPrefix.size() : 0;
  return prefix.size() - marker + kLongestTempName < MAX_PATH;
}

// The create failures, found before anything is written. For an existing
// target `held` is left open on it, for writing: the user may write it and
// no other program holds it open for writing (a reader that lets others
// write does not stop the replace).
std::uint32_t CheckTarget(Target& target, HANDLE& held) {
  const DWORD attributes = ::GetFileAttributesW(target.path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return error;
    // A new file: its temporary file goes into the folder it will be in.
    const DWORD units = ::GetFullPathNameW(target.path.c_str(), 0, nullptr, nullptr);
    if (units == 0) return ::GetLastError();
    std::wstring full(units, L'\0');
    const DWORD written = ::GetFullPathNameW(target.path.c_str(), units, full.data(), nullptr);
    if (written == 0 || written >= units) return ::GetLastError();
    full.resize(written);
    target.path = full;
    return 0;
  }
  target.exists = true;
  constexpr DWORD kRefused = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY |
                             FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (attributes & kRefused) return kAccessDenied;
  held = ::CreateFileW(target.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return ::GetLastError();
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileInformationByHandle(held, &information)) target.links = information.nNumberOfLinks;
  // Where the name is a link, the file it leads to is the one replaced.
  wchar_t final_path[MAX_PATH * 4];
  const DWORD length = ::GetFinalPathNameByHandleW(held, final_path, MAX_PATH * 4,
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length > 0 && length < MAX_PATH * 4) target.path.assign(final_path, length);
  return 0;
}

// True when the process `id` no longer runs (or never did).
bool ProcessGone(DWORD id) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD status = 0;
  const bool ended = ::GetExitCodeProcess(process, &status) && status != STILL_ACTIVE;
  ::CloseHandle(process);
  return ended;
}

// Removes the temporary files in the folder `prefix` that a run of this
// tool killed between create and replace left behind, once their process
// no longer runs.
void RemoveStaleTemps(const std::wstring& prefix) {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = prefix + Widened(kTempPrefix) + L"*";
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name;
    for (const wchar_t* unit = found.cFileName; *unit != L'\0'; ++unit) {
      name.push_back(*unit < 0x80 ? static_cast<char>(*unit) : '\x80');  // never ours
    }
    const std::uint32_t owner = TempFileProcess(name, kTempPrefix);
    if (owner == 0 || owner == ::GetCurrentProcessId() || !ProcessGone(owner)) continue;
    ::DeleteFileW((prefix + found.cFileName).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

std::uint32_t CreateTemp(const std::wstring& folder_prefix, std::wstring& temp,
                         HANDLE& handle) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = folder_prefix + Widened(TempFileName(kTempPrefix, ::GetCurrentProcessId()));
    handle = ::CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return 0;
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
  }
  return kAccessDenied;
}

// Writes and flushes; the handle is closed whatever happens.
std::uint32_t WriteAndClose(HANDLE handle, const ContentWriter& write) {
  std::uint32_t error = write(reinterpret_cast<NativeFile>(handle));
  if (error == 0 && !::FlushFileBuffers(handle)) error = ::GetLastError();
  if (!::CloseHandle(handle) && error == 0) error = ::GetLastError();
  return error;
}

// A temporary file with the new contents, closed; `temp` is its name.
std::uint32_t WriteTemp(const std::wstring& folder_prefix, const ContentWriter& write,
                        std::wstring& temp) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const std::uint32_t error = CreateTemp(folder_prefix, temp, handle)) return error;
  if (const std::uint32_t error = WriteAndClose(handle, write)) {
    ::DeleteFileW(temp.c_str());
    return error;
  }
  if (replace_after_temp_written != nullptr) replace_after_temp_written();
  return 0;
}

// The replace of an existing target by a temporary file. Nothing decided
// when another program's handle or the folder stops it: the target is then
// written in place.
Decided ReplaceByTemp(const Target& target, const ContentWriter& write) {
  std::wstring temp;
  if (const std::uint32_t error = WriteTemp(FolderPrefixOf(target.path), write, temp)) {
    // A folder that takes no new file, or no name that long, still lets the
    // file itself be written.
    if (error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_NAME ||
        error == ERROR_FILENAME_EXCED_RANGE) {
      return std::nullopt;
    }
    return error;
  }
  if (::ReplaceFileW(target.path.c_str(), temp.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return 0;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    // The old file is out of the way already; the new contents must take
    // its name. Should that fail too, the temporary file, now the only copy,
    // is kept.
    if (::MoveFileExW(temp.c_str(), target.path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    return ::GetLastError();
  }
  ::DeleteFileW(temp.c_str());
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
      error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_ACCESS_DENIED) {
    return std::nullopt;
  }
  return error;
}

// Writes the open target itself: from its first byte, then cut to the new
// length and flushed; the handle is closed whatever happens.
std::uint32_t WriteInPlace(HANDLE handle, const ContentWriter& write) {
  std::uint32_t error = 0;
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) error = ::GetLastError();
  if (error == 0) error = write(reinterpret_cast<NativeFile>(handle));
  if (error == 0 && !::SetEndOfFile(handle)) error = ::GetLastError();
  if (error == 0 && !::FlushFileBuffers(handle)) error = ::GetLastError();
  if (!::CloseHandle(handle) && error == 0) error = ::GetLastError();
  return error;
}

// A new file whose temporary name would be too long: created under its own
// name, and removed again when writing it fails.
std::uint32_t CreateDirectly(const std::wstring& path, const ContentWriter& write) {
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError();
  const std::uint32_t error = WriteAndClose(handle, write);
  if (error != 0) ::DeleteFileW(path.c_str());
  return error;
}

std::uint32_t CreateByTemp(const std::wstring& path, const ContentWriter& write) {
  std::wstring temp;
  if (const std::uint32_t error = WriteTemp(FolderPrefixOf(path), write, temp)) return error;
  if (::MoveFileExW(temp.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  const DWORD error = ::GetLastError();
  ::DeleteFileW(temp.c_str());
  return error;
}

}  // namespace

std::uint32_t ReplaceNative(const std::string& path, const ContentWriter& write) {
  Target target;
  if (const std::uint32_t error = WideName(path, target.path)) return error;
  HANDLE held = INVALID_HANDLE_VALUE;
  if (const std::uint32_t error = CheckTarget(target, held)) return error;
  const std::wstring folder_prefix = FolderPrefixOf(target.path);
  RemoveStaleTemps(folder_prefix);
  const bool temp_fits = TempNameFits(folder_prefix);
  if (!target.exists) {
    return temp_fits ? CreateByTemp(target.path, write) : CreateDirectly(target.path, write);
  }
  // Other hard links would keep the old contents after a replace.
  if (target.links > 1 || !temp_fits) return WriteInPlace(held, write);
  ::CloseHandle(held);  // the replace needs the file to itself
  if (const Decided done = ReplaceByTemp(target, write)) return *done;
  held = ::CreateFileW(target.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return ::GetLastError();
  return WriteInPlace(held, write);
}

}  // namespace restart::detail
