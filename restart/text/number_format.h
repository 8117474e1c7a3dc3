// The process-wide number format settings that shape value text.
#pragma once

#include <string_view>

namespace restart {

// Both separators are always single ASCII characters.
struct NumberFormatSettings {
  char decimal_separator = '.';
  char thousands_separator = ',';
};

// The one record for the whole process; read by FormatValue and ParseValue,
// written by LoadNumberFormat (files/regional_settings.h) and by tests. Not
// locked: the window thread is its only user.
NumberFormatSettings& NumberFormat() noexcept;

// Reduces what the system reports for a separator (UTF-16) to one ASCII
// character, or `fallback` when it gives none that can be used:
//   empty or more than 3 units       -> fallback
//   2 or 3 units                      -> the first that is not a blank
//                                        (U+0020, U+00A0, U+2002, U+2003,
//                                        U+2009, U+202F), else the last
//   U+0000..U+007F                    -> itself
//   U+00A0, U+2002, U+2003, U+2009, U+202F -> ' '
//   U+00B7 -> '.'   U+066B -> ','   U+02D9, U+066C, U+2396 -> '\''
//   U+2014 -> '-'   anything else -> fallback
char ReduceSeparator(std::u16string_view reported, char fallback) noexcept;

}  // namespace restart
