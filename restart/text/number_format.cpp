#include "restart/text/number_format.h"

namespace restart {

namespace {

// Constant-initialised, so reading it needs no start-up guard.
constinit NumberFormatSettings settings;

}  // namespace

NumberFormatSettings& NumberFormat() noexcept { return settings; }

namespace {

// Blanks that a locale may use as a separator; a 2- or 3-character setting
// is represented by its first character that is none of them.
bool IsBlank(char16_t c) {
  return c == u'\u0020' || c == u'\u00A0' || c == u'\u2002' || c == u'\u2003' ||
         c == u'\u2009' || c == u'\u202F';
}

}  // namespace

char ReduceSeparator(std::u16string_view reported, char fallback) noexcept {
  // The system reports into room for 3 characters; more is a failure.
  constexpr std::size_t kMaxReported = 3;
  if (reported.empty() || reported.size() > kMaxReported) return fallback;
  char16_t c = reported.back();
  for (char16_t candidate : reported) {
    if (!IsBlank(candidate)) {
      c = candidate;
      break;
    }
  }
  if (c <= 0x7F) return static_cast<char>(c);
  switch (c) {
    case u'\u00A0':  // no-break space
    case u'\u2002':  // en space
    case u'\u2003':  // em space
    case u'\u2009':  // thin space
    case u'\u202F':  // narrow no-break space
      return ' ';
    case u'\u00B7':  // middle dot
      return '.';
    case u'\u066B':  // Arabic decimal separator
      return ',';
    case u'\u02D9':  // dot above
    case u'\u066C':  // Arabic thousands separator
    case u'\u2396':  // decimal separator key symbol
      return '\'';
    case u'\u2014':  // em dash
      return '-';
    default:
      return fallback;
  }
}

}  // namespace restart
