/*
 * Converts between UTF-8 and UTF-16 with the Windows conversions, each in two passes: one for the
 * size, one to fill.
 */
#include "restart/files/sys/win32/wide_name.h"

#include <windows.h>

namespace restart::detail {

std::uint32_t WideName(std::string_view utf8, std::wstring& wide) {
  wide.clear();
  if (utf8.empty()) return 0;
  const int bytes = static_cast<int>(utf8.size());
  const int units =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, nullptr, 0);
  // With MB_ERR_INVALID_CHARS, invalid UTF-8 fails here; `wide` stays empty.
  if (units == 0) return ::GetLastError();
  wide.resize(static_cast<std::size_t>(units));
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, wide.data(), units);
  for (wchar_t& unit : wide) {
    if (unit == L'/') unit = L'\\';
  }
  wide = LongPathForm(wide);
  return 0;
}

std::wstring FullPathOf(const std::wstring& path) {
  const DWORD units = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (units == 0) return {};
  std::wstring full(units, L'\0');
  const DWORD written = ::GetFullPathNameW(path.c_str(), units, full.data(), nullptr);
  // The first call counts the nul; the second counts none. A larger answer means the path grew in
  // between, so empty.
  if (written == 0 || written >= units) return {};
  full.resize(written);
  return full;
}

std::wstring LongPathForm(const std::wstring& path) {
  constexpr std::wstring_view kLongForm = L"\\\\?\\";
  constexpr std::wstring_view kDeviceForm = L"\\\\.\\";
  // The plain form takes up to 259 units plus the nul.
  if (path.size() < MAX_PATH || path.starts_with(kLongForm) || path.starts_with(kDeviceForm)) {
    return path;
  }
  const std::wstring full = FullPathOf(path);
  if (full.empty()) return path;  // the call then fails as it would have
  // "\\server\share\f" loses one leading backslash: "\\?\UNC\server\share\f".
  if (full.starts_with(L"\\\\")) return std::wstring(kLongForm) + L"UNC" + full.substr(1);
  return std::wstring(kLongForm) + full;
}

std::string Utf8Text(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int units = static_cast<int>(wide.size());
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  // A failed size pass gives 0 bytes, so the empty text.
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

}  // namespace restart::detail
