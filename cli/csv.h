// Restart values as CSV, by name, for keeping beside scripts.
//
// Written form: the header "name,value", then one line "soilw1,0.25" per
// value in file order, "\n" line ends, exact value texts (exact_text.h).
// Read form: see ParseRestartCsv.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/tool_error.h"

namespace restart::cli {

// A CSV that cannot be read; `line` is 1-based, 0 when the fault is in the
// file as a whole (names missing).
class CsvError : public std::runtime_error {
 public:
  CsvError(int line, const std::string& reason)
      : std::runtime_error(ShownText(reason)), line_(line) {}
  int Line() const noexcept { return line_; }

 private:
  int line_;
};

// The header line that RestartCsv writes, without its line end.
inline constexpr std::string_view kRestartCsvHeader = "name,value";

// The CSV text of `values`, named as `show` names them.
std::string RestartCsv(std::span<const double> values);

// True when `text` begins with the header line of RestartCsv (after a
// UTF-8 byte order mark, with "\n" or "\r\n"): a CSV of this tool's own
// form, which `export --output` may replace. An empty text holds nothing
// to lose and counts too.
bool IsRestartCsvText(std::string_view text);

// Appends `field` as one CSV field: in double quotes (a quote doubled) when
// it holds a delimiter, a quote or a line end, or starts or ends with a
// blank, so that any CSV reader, this tool's included, reads it back whole.
void AppendCsvField(std::string& text, std::string_view field);

// Takes the first line off `rest` and returns it without its line end
// ("\n" or "\r\n"); the last line needs none.
std::string_view NextLine(std::string_view& rest);

// The kValueCount values of a CSV, in file order.
//
// Accepts: a UTF-8 byte order mark; "\n" or "\r\n" line ends; blank lines;
// the delimiter ",", ";" or tab, whichever comes first in the header line;
// a header with the columns "name" and "value" and optionally "row" (any
// order, any case), the row column being ignored; fields in double quotes;
// blanks around fields; the names in any order.
// Raises CsvError for: no header or a header without those columns, a line
// with another number of fields than the header, an unknown name (with
// suggestions), a name given twice, a value that is not an exact value
// text, and names that are missing.
std::vector<double> ParseRestartCsv(std::string_view text);

}  // namespace restart::cli
