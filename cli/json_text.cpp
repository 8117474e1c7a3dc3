#include "cli/json_text.h"

#include <cmath>

#include "restart/base/ascii.h"
#include "restart/text/exact_text.h"

namespace restart::cli {
namespace {

// The length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

void AppendJsonString(std::string& text, std::string_view field) {
  text += '"';
  for (std::size_t i = 0; i < field.size();) {
    const char c = field[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const std::size_t length = Utf8SequenceLength(field, i);
      if (length == 0) {
        // A lone surrogate stands for the byte, as Python's os.fsdecode
        // has it: no UTF-8 text holds one, so two paths never print alike.
        text += "\\udc";
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0xF];
        ++i;
      } else {
        text += field.substr(i, length);
        i += length;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      text += "\\u00";
      text += kHexDigits[byte >> 4];
      text += kHexDigits[byte & 0xF];
    } else {
      text += c;
    }
    ++i;
  }
  text += '"';
}

void AppendJsonValue(std::string& text, double value) {
  // The value texts hold nothing that JSON would have escaped.
  if (std::isfinite(value)) {
    AppendExactText(text, value);
    return;
  }
  text += '"';
  AppendExactText(text, value);
  text += '"';
}

}  // namespace restart::cli
