// ParseValue: the one-pass reader for the shape cells nearly always hold,
// else the full reader for every other text, else the failure. Both read
// digits a word of eight characters at a time through one digit reader
// (digit_words.h), screen separators alike (separator_classes.h) and scale
// through one routine (scale_to_binary.h).
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "restart/base/failures.h"
#include "restart/text/number_format.h"
#include "restart/text/value_text.h"
#include "restart/text/value_text_detail.h"

namespace restart {
namespace {

[[noreturn, gnu::noinline, gnu::cold]] void ThrowInvalidFloat(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 24);
  message += '"';
  message += text;
  message += "\" is an invalid float";
  throw EConvertError(std::move(message));
}

}  // namespace

double ParseValue(std::string_view text) {
  const NumberFormatSettings& settings = NumberFormat();
  double value;
  if (detail::ReadCommonShape(text, settings, value)) return value;
  const std::optional<double> parsed = detail::ReadAnyShape(text, settings);
  if (!parsed) ThrowInvalidFloat(text);
  return *parsed;
}

}  // namespace restart
