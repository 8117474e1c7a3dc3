// libFuzzer target: ParseValue on arbitrary bytes under each separator
// setting. Every input must give a value or EConvertError with the text
// unchanged in its message; a value must format and read back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "restart/binary64.h"
#include "restart/failures.h"
#include "restart/number_format.h"
#include "restart/value_text.h"

namespace {

// Separator pairs a locale can give, the first byte of an input picks one.
constexpr restart::NumberFormatSettings kSettings[] = {
    {'.', ','}, {',', '.'}, {',', ' '}, {'.', '\''}, {',', ','}, {' ', '.'},
};

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  restart::NumberFormat() = kSettings[data[0] % std::size(kSettings)];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  double value = 0;
  try {
    value = restart::ParseValue(text);
  } catch (const restart::EConvertError& error) {
    Check(error.Message() == "\"" + std::string(text) + "\" is an invalid float");
    return 0;
  }
  if (value != value) {
    Check(restart::binary64::BitsOf(value) == restart::kTextNanBits);
    return 0;
  }
  const std::string shown = restart::FormatValue(value);
  Check(shown.size() <= restart::kMaxValueTextLength);
  // A blank decimal separator would be trimmed off a text that ends in it,
  // but FormatValue never ends a text with the separator.
  const double back = restart::ParseValue(shown);
  Check(back == back);
  return 0;
}
