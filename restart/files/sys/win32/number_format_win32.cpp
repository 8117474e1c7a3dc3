// Separators from the thread's Windows locale, set once to the user's
// default locale on the first load.
#include <windows.h>

#include <string_view>

#include "restart/text/number_format.h"

namespace restart {
namespace {

// Room for 3 characters and the terminating null: a longer setting fails.
constexpr int kReportBuffer = 4;

char QuerySeparator(LCTYPE type, char fallback) {
  wchar_t buffer[kReportBuffer] = {};
  const int written = GetLocaleInfoW(GetThreadLocale(), type, buffer, kReportBuffer);
  if (written <= 0) return ReduceSeparator({}, fallback);
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  std::u16string_view reported(reinterpret_cast<const char16_t*>(buffer),
                               static_cast<std::size_t>(written - 1));
  return ReduceSeparator(reported, fallback);
}

}  // namespace

void LoadNumberFormat() {
  // Later loads (after a settings change) keep the locale chosen at start-up.
  static const bool thread_locale_set = [] {
    SetThreadLocale(GetUserDefaultLCID());
    return true;
  }();
  (void)thread_locale_set;
  NumberFormatSettings& settings = NumberFormat();
  settings.decimal_separator =
      QuerySeparator(LOCALE_SDECIMAL, NumberFormatSettings{}.decimal_separator);
  settings.thousands_separator =
      QuerySeparator(LOCALE_STHOUSAND, NumberFormatSettings{}.thousands_separator);
}

}  // namespace restart
