// Internal: file names and other text as the wide-character Windows calls
// take and give them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace restart::detail {

// `utf8` as UTF-16 (code page 65001), each "/" turned into "\"; nothing else
// is changed. Text that is not valid UTF-8 is refused with the Windows error
// of the conversion rather than turned into some other name. The empty text
// gives the empty name.
std::uint32_t WideName(std::string_view utf8, std::wstring& wide);

// `wide` (UTF-16) as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8Text(std::wstring_view wide);

}  // namespace restart::detail
