// The listings of `restart-tool show`: one entry per value, row, name, value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cli/text_table.h"

namespace restart::cli {

enum class ShowFormat {
  kTable,  // aligned columns with a header line, for people
  kTsv,    // header "row\tname\tvalue", tab-separated
  kCsv,    // header "row,name,value"
  kJson,   // [{"row": 1, "name": "soilw1", "value": 0.25}, ...]; non-finite
           // values as their texts in strings: "inf", "nan(0x...)"
};

struct ShowFormatName {
  std::string_view name;
  ShowFormat format;
};

// Every format by the name the command line gives it, the default first.
inline constexpr ShowFormatName kShowFormatNames[] = {
    {"table", ShowFormat::kTable},
    {"tsv", ShowFormat::kTsv},
    {"csv", ShowFormat::kCsv},
    {"json", ShowFormat::kJson},
};

// The field delimiter of kTsv (a tab) and kCsv (a comma).
char DelimiterOf(ShowFormat format);

// Appends the JSON form of `value`: its exact text, in a string when it is
// not finite ("inf", "nan(0x...)"), which JSON numbers cannot hold.
void AppendJsonValue(std::string& text, double value);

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

// The listing of a file's values (value k in row k + 1), written chunk by
// chunk as the file is read; with `bits`, a last column "bits" holds the 16
// hex digits of each pattern. Values are exact texts.
//
// The aligned table needs every value's width before its first line: give
// it each chunk to Measure first, then Begin, each chunk to Append, and End.
// The other formats need no measuring.
class ShowWriter {
 public:
  ShowWriter(ShowFormat format, bool bits);

  bool NeedsMeasuring() const { return format_ == ShowFormat::kTable; }

  // `values` hold value number `first_index` on.
  void Measure(std::span<const double> values, std::uintmax_t first_index);
  void Begin(std::string& text);
  void Append(std::string& text, std::span<const double> values, std::uintmax_t first_index);
  void End(std::string& text);

 private:
  std::vector<std::string> Cells(double value, std::uintmax_t index) const;

  ShowFormat format_;
  bool bits_;
  AlignedColumns columns_;
  JsonObjectList json_;
};

}  // namespace restart::cli
