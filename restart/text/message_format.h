// Informational and error messages with "%d" and "%s" placeholders.
//
// Named FormatMessageText, not FormatMessage, because <windows.h> turns that
// name into a macro.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace restart {

// One value for a placeholder: an integer for "%d" or a text for "%s".
class MessageArgument {
 public:
  MessageArgument(int number) noexcept : is_text_(false), number_(number) {}  // NOLINT: implicit
  MessageArgument(std::string_view text) noexcept : is_text_(true), text_(text) {}  // NOLINT
  MessageArgument(const char* text) noexcept : MessageArgument(std::string_view(text)) {}  // NOLINT
  MessageArgument(const std::string& text) noexcept  // NOLINT: implicit
      : MessageArgument(std::string_view(text)) {}

  bool IsText() const noexcept { return is_text_; }
  int Number() const noexcept { return number_; }
  std::string_view Text() const noexcept { return text_; }

 private:
  bool is_text_;
  int number_ = 0;
  std::string_view text_;
};

// `pattern` with each "%d" and "%s", left to right, replaced by the next
// argument: "%d" by the integer in decimal, a leading "-" when negative and
// nothing else added; "%s" by the text unchanged, whole. Inserted text is not
// searched for placeholders again. A placeholder without an argument left
// stays as written; surplus arguments are ignored; any other "%" is kept.
//   FormatMessageText("restart has %d number of rows", {362})
//     == "restart has 362 number of rows"
//   FormatMessageText("Index Out of range Cell[Col=%d Row=%d]", {2, 400})
//     == "Index Out of range Cell[Col=2 Row=400]"
std::string FormatMessageText(std::string_view pattern,
                              std::initializer_list<MessageArgument> arguments);

}  // namespace restart
