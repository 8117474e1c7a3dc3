// The process-wide number format settings that shape value text.
#pragma once

#include <string_view>

namespace restart {

struct NumberFormatSettings {
  char decimal_separator = '.';
  char thousands_separator = ',';
};

// The one record for the whole process; read by FormatValue and ParseValue.
NumberFormatSettings& NumberFormat() noexcept;

// Reloads both separators from the user's regional settings. Runs at
// start-up, before the window is built, and on each settings change.
void LoadNumberFormat();

// Reduces what the system reports for a separator (UTF-16) to one ASCII
// character, or `fallback` when it gives none that can be used.
char ReduceSeparator(std::u16string_view reported, char fallback) noexcept;

}  // namespace restart
