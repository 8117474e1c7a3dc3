// libFuzzer target: ParseValue on arbitrary bytes under each separator
// setting. Every input must give a value or EConvertError with the text
// unchanged in its message; a value must format and read back. The one-pass
// reader and the full reader must give the same bits wherever the first
// reads a text, and so must the text with a blank before or after it.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "restart/base/binary64.h"
#include "restart/base/failures.h"
#include "restart/text/number_format.h"
#include "restart/text/value_text.h"
#include "restart/text/value_text_detail.h"

namespace {

// Separator pairs a locale can give, the first byte of an input picks one.
constexpr restart::NumberFormatSettings kSettings[] = {
    {'.', ','}, {',', '.'}, {',', ' '}, {'.', '\''}, {',', ','}, {' ', '.'},
};

void Check(bool condition) {
  if (!condition) std::abort();
}

// The bits ParseValue gives, or none when it raises the invalid-float error
// (whose message must hold the text unchanged).
std::optional<std::uint64_t> ParsedBits(std::string_view text) {
  try {
    return restart::binary64::BitsOf(restart::ParseValue(text));
  } catch (const restart::EConvertError& error) {
    Check(error.Message() == "\"" + std::string(text) + "\" is an invalid float");
    return std::nullopt;
  }
}

// Where the one-pass reader reads `text`, the full reader gives the same bits.
void CheckReadersAgree(std::string_view text, const restart::NumberFormatSettings& settings) {
  double one_pass = 0;
  if (!restart::detail::ReadCommonShape(text, settings, one_pass)) return;
  const std::optional<double> full = restart::detail::ReadAnyShape(text, settings);
  Check(full.has_value());
  Check(restart::binary64::BitsOf(*full) == restart::binary64::BitsOf(one_pass));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const restart::NumberFormatSettings& settings = kSettings[data[0] % std::size(kSettings)];
  restart::NumberFormat() = settings;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  CheckReadersAgree(text, settings);
  const std::optional<std::uint64_t> bits = ParsedBits(text);
  // A trimmed character that is no separator changes nothing; a text with
  // one at either end is left to the full reader.
  const char blank = settings.decimal_separator == ' ' || settings.thousands_separator == ' ' ? '\t' : ' ';
  Check(ParsedBits(blank + std::string(text)) == bits);
  Check(ParsedBits(std::string(text) + blank) == bits);
  if (!bits) return 0;

  const double value = restart::binary64::FromBits(*bits);
  if (value != value) {
    Check(*bits == restart::kTextNanBits);
    return 0;
  }
  const std::string shown = restart::FormatValue(value);
  Check(shown.size() <= restart::kMaxValueTextLength);
  CheckReadersAgree(shown, settings);
  // A blank decimal separator would be trimmed off a text that ends in it,
  // but FormatValue never ends a text with the separator.
  const std::optional<std::uint64_t> back = ParsedBits(shown);
  Check(back.has_value() && !restart::binary64::IsNan(*back));
  return 0;
}
