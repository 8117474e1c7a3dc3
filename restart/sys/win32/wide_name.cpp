/*
 * Converts text between UTF-8 and UTF-16 through the Windows calls. Each direction makes two
 * passes: the first asks only for the length, and the second converts into a buffer of exactly
 * that size.
 */
#include "restart/sys/win32/wide_name.h"

#include <windows.h>

namespace restart::detail {

std::uint32_t WideName(std::string_view utf8, std::wstring& wide) {
  wide.clear();
  // A zero input length makes the conversion call fail, so empty text is answered here.
  if (utf8.empty()) return 0;
  const int bytes = static_cast<int>(utf8.size());
  const int units =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, nullptr, 0);
  // With MB_ERR_INVALID_CHARS a zero count means the bytes are not valid UTF-8; `wide` stays
  // empty.
  if (units == 0) return ::GetLastError();
  wide.resize(static_cast<std::size_t>(units));
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, wide.data(), units);
  // Separators are swapped only after conversion, on whole UTF-16 units.
  for (wchar_t& unit : wide) {
    if (unit == L'/') unit = L'\\';
  }
  return 0;
}

std::string Utf8Text(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int units = static_cast<int>(wide.size());
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

}  // namespace restart::detail
