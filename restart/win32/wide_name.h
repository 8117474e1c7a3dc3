// Internal: file names as the wide-character Windows calls take them.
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

}  // namespace restart::detail
