// Internal: file names and other text as the wide-character Windows calls
// take and give them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace restart::detail {

// `utf8` as UTF-16 (code page 65001), each "/" turned into "\"; nothing else
// is changed, unless the name is too long for the system's plain form
// (LongPathForm). Text that is not valid UTF-8 is refused with the Windows
// error of the conversion rather than turned into some other name. The
// empty text gives the empty name.
std::uint32_t WideName(std::string_view utf8, std::wstring& wide);

// `path` as every file call takes it: as it is when it is shorter than the
// system's plain limit (MAX_PATH units with the final nul), else in the
// long-path form, the full path after "\\?\" ("\\?\UNC\" for a network
// path), which the calls take up to 32,767 units. A name already in that
// form, or a device name ("\\.\"), stays as it is.
std::wstring LongPathForm(const std::wstring& path);

// The full path of `path` (GetFullPathNameW): against the current folder
// when relative; empty when the system cannot make one.
std::wstring FullPathOf(const std::wstring& path);

// `wide` (UTF-16) as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8Text(std::wstring_view wide);

}  // namespace restart::detail
