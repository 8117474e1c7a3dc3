// Separators from the thread's Windows locale, set once to the user's
// default locale on the first load.
#include <windows.h>

#include <string>

#include "restart/files/sys/native_process.h"

namespace restart::detail {
namespace {

// Room for 3 characters and the terminating null: a longer setting fails.
constexpr int kReportBuffer = 4;

std::u16string QuerySeparator(LCTYPE type) {
  wchar_t buffer[kReportBuffer] = {};
  const int written = GetLocaleInfoW(GetThreadLocale(), type, buffer, kReportBuffer);
  if (written <= 0) return {};
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return std::u16string(reinterpret_cast<const char16_t*>(buffer),
                        static_cast<std::size_t>(written - 1));
}

}  // namespace

ReportedSeparators ReportedSeparatorsNative() {
  // Later loads (after a settings change) keep the locale chosen at start-up.
  static const bool thread_locale_set = [] {
    SetThreadLocale(GetUserDefaultLCID());
    return true;
  }();
  (void)thread_locale_set;
  return {QuerySeparator(LOCALE_SDECIMAL), QuerySeparator(LOCALE_STHOUSAND)};
}

}  // namespace restart::detail
