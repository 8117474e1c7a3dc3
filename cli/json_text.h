// The JSON that show and table write: arrays of objects, one per line.
#pragma once

#include <string>
#include <string_view>

namespace restart::cli {

// Appends the JSON form of `value`: its exact text, in a string when it is
// not finite ("inf", "nan(0x...)"), which JSON numbers cannot hold.
void AppendJsonValue(std::string& text, double value);

// Appends `field` as a JSON string: quotes and backslashes escaped, control
// bytes as \u00NN, and each byte that is no part of UTF-8 (0x80 to 0xFF) as
// the lone surrogate \udcNN, as Python's os.fsdecode gives it: a path that
// is no UTF-8 stays distinct from every other, and json.loads with
// os.fsencode gives its bytes back. "a\xFFb" gives "a\udcFFb".
void AppendJsonString(std::string& text, std::string_view field);

// The frame of a JSON array of objects, one per line:
// "[\n  {...},\n  {...}\n]\n", or "[]\n" for none. Open appends the "[",
// Next closes the object before (if any) and opens one, Close ends it all.
class JsonObjectList {
 public:
  static void Open(std::string& text) { text += '['; }
  void Next(std::string& text) {
    text += any_ ? "},\n  {" : "\n  {";
    any_ = true;
  }
  void Close(std::string& text) const { text += any_ ? "}\n]\n" : "]\n"; }

 private:
  bool any_ = false;  // an object was opened
};

}  // namespace restart::cli
