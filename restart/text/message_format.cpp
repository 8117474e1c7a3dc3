#include "restart/text/message_format.h"

namespace restart {
namespace {

void AppendDecimal(std::string& out, int number) {
  // Through unsigned so that the most negative int has a magnitude too.
  unsigned magnitude = static_cast<unsigned>(number);
  if (number < 0) {
    out += '-';
    magnitude = 0u - magnitude;
  }
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) out += digits[--count];
}

// Writes an argument in its own form, whichever placeholder asked for it.
void AppendArgument(std::string& out, const MessageArgument& argument) {
  if (argument.IsText()) {
    out += argument.Text();
  } else {
    AppendDecimal(out, argument.Number());
  }
}

}  // namespace

std::string FormatMessageText(std::string_view pattern,
                              std::initializer_list<MessageArgument> arguments) {
  std::string out;
  out.reserve(pattern.size() + 16);
  const MessageArgument* next = arguments.begin();
  std::size_t i = 0;
  while (i < pattern.size()) {
    const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size() &&
                             (pattern[i + 1] == 'd' || pattern[i + 1] == 's');
    if (placeholder && next != arguments.end()) {
      AppendArgument(out, *next++);
      i += 2;
    } else if (placeholder) {
      out.append(pattern.substr(i, 2));
      i += 2;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

}  // namespace restart
