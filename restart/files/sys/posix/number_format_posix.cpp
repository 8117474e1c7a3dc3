// Separators from the user's locale as the C library sees it (LC_ALL,
// LC_NUMERIC, LANG), reduced as on Windows (files/regional_settings.cpp).
#include <langinfo.h>
#include <locale.h>

#include <cwchar>
#include <string>

#include "restart/files/sys/native_process.h"

namespace restart::detail {
namespace {

// The setting as UTF-16; an undecodable one comes back too long to be used.
std::u16string ToUtf16(const char* text, locale_t locale) {
  const std::u16string unusable(4, u'?');
  const locale_t previous = uselocale(locale);
  std::u16string result;
  std::mbstate_t state{};
  const char* p = text;
  const char* const end = text + std::char_traits<char>::length(text);
  while (p < end) {
    wchar_t c = 0;
    const std::size_t used = std::mbrtowc(&c, p, static_cast<std::size_t>(end - p), &state);
    if (used == 0 || used > static_cast<std::size_t>(end - p)) {
      result = unusable;
      break;
    }
    p += used;
    const auto code = static_cast<char32_t>(c);
    if (code >= 0x10000) {
      result += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      result += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      result += static_cast<char16_t>(code);
    }
  }
  uselocale(previous);
  return result;
}

}  // namespace

ReportedSeparators ReportedSeparatorsNative() {
  // The character set comes with LC_CTYPE; when that one is unknown the
  // separators are still read, and only ASCII ones decode. An unknown
  // LC_NUMERIC counts as a failed query: the defaults.
  locale_t locale = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) {
    locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  }
  if (locale == static_cast<locale_t>(nullptr)) return {};
  ReportedSeparators reported{ToUtf16(nl_langinfo_l(RADIXCHAR, locale), locale),
                              ToUtf16(nl_langinfo_l(THOUSEP, locale), locale)};
  freelocale(locale);
  return reported;
}

}  // namespace restart::detail
