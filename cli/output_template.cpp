/*
 * Parses a --output template once into the text before the field, the text after it, a width and a
 * zero-pad flag, so that PathOf can build each member's path without printf. The constructor walks
 * the text one character at a time: "%%" becomes a literal per cent sign on whichever side it
 * falls, and the single field switches the output from the prefix to the suffix. Any other use of
 * "%" raises UsageError naming the option.
 */
#include "cli/output_template.h"

#include "cli/tool_error.h"
#include "restart/base/shown_field.h"

namespace restart::cli {

OutputTemplate::OutputTemplate(std::string_view text, std::string_view option) {
  // refuse throws, so parsing stops at the first problem found.
  const auto refuse = [&](std::string_view why) {
    throw UsageError(std::string(option) + ": \"" + ShownField(text) + "\" has " +
                     std::string(why));
  };
  bool field = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Plain text goes to the prefix until the field is read, and to the suffix after it.
    if (text[i] != '%') {
      (field ? suffix_ : prefix_) += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      (field ? suffix_ : prefix_) += '%';
      ++i;
      continue;
    }
    // A second field: the template would need two numbers.
    if (field) refuse("more than one field for the member number");
    field = true;
    ++i;
    // A leading 0 is the flag, so "%03d" gives zero padding with width 3. "%0d" gives zero padding
    // with width 0, which pads nothing.
    if (i < text.size() && text[i] == '0') {
      zero_pad_ = true;
      ++i;
    }
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      width_ = width_ * 10 + (text[i] - '0');
      // The width is checked before the next digit is read, so it never goes above 209 and cannot
      // overflow an int.
      if (width_ > kMaxFieldWidth) refuse("a field wider than " + std::to_string(kMaxFieldWidth));
      ++i;
    }
    // i now points at the conversion letter; the loop's ++i steps past it.
    if (i >= text.size() || (text[i] != 'd' && text[i] != 'i' && text[i] != 'u')) {
      refuse("a field other than %d, %5d or %05d");
    }
  }
  if (!field) refuse("no field for the member number, such as %03d");
}

std::string OutputTemplate::PathOf(std::uint64_t number) const {
  const std::string digits = std::to_string(number);
  const auto width = static_cast<std::size_t>(width_);
  // Width 3 and number 7 give "007", or "  7" without the flag. The number 1234 gets no padding.
  const std::string padding(width > digits.size() ? width - digits.size() : 0,
                            zero_pad_ ? '0' : ' ');
  return prefix_ + padding + digits + suffix_;
}

}  // namespace restart::cli
