/*
 * Formats a file's values as an aligned table, TSV, CSV or a JSON list of objects, appending to a
 * string the caller owns. For the table, every chunk must go through Measure before Begin so that
 * the column widths are known. Then Begin writes the header or opening, Append writes one row or
 * object per value, and End closes. Cells builds the same cells for measuring and for table rows,
 * so the measured widths fit the rows drawn.
 */
#include "cli/show_format.h"

#include <cmath>
#include <vector>

#include "cli/exact_text.h"
#include "cli/value_labels.h"

namespace restart::cli {
char DelimiterOf(ShowFormat format) { return format == ShowFormat::kTsv ? '\t' : ','; }

// Finite values are written as bare JSON numbers; infinities and NaNs have no JSON literal, so
// their texts are quoted as strings.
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

ShowWriter::ShowWriter(ShowFormat format, bool bits)
    : format_(format),
      bits_(bits),
      columns_({{"row", Align::kRight}, {"name", Align::kLeft}, {"value", Align::kLeft}}) {
  // The bits column comes fourth, matching Cells, which pushes its cell last.
  if (bits) columns_.AddColumn({"bits", Align::kLeft});
}

std::vector<std::string> ShowWriter::Cells(double value, std::uintmax_t index) const {
  std::vector<std::string> cells = {RowText(index), DisplayName(index), ExactText(value)};
  if (bits_) cells.push_back(BitsText(value));
  return cells;
}

void ShowWriter::Measure(std::span<const double> values, std::uintmax_t first_index) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    // first_index + k is the value's position in the whole file, so rows and names stay right
    // across chunks: with 4096-value chunks, the second one starts at index 4096.
    columns_.Measure(Cells(values[k], first_index + k));
  }
}

void ShowWriter::Begin(std::string& text) {
  switch (format_) {
    case ShowFormat::kTable:
      columns_.AppendHeader(text);
      return;
    case ShowFormat::kTsv:
    case ShowFormat::kCsv: {
      const char delimiter = DelimiterOf(format_);
      for (std::string_view column : {"row", "name", "value"}) {
        text += column;
        text += delimiter;
      }
      // Each name is followed by the delimiter, so dropping the last character gives
      // "row,name,value" (or tabs) before the optional bits column is added.
      text.pop_back();
      if (bits_) {
        text += delimiter;
        text += "bits";
      }
      text += '\n';
      return;
    }
    case ShowFormat::kJson:
      JsonObjectList::Open(text);
      return;
  }
}

void ShowWriter::Append(std::string& text, std::span<const double> values,
                        std::uintmax_t first_index) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::uintmax_t index = first_index + k;
    switch (format_) {
      case ShowFormat::kTable:
        columns_.AppendRow(text, Cells(values[k], index));
        break;
      case ShowFormat::kTsv:
      case ShowFormat::kCsv: {
        const char delimiter = DelimiterOf(format_);
        text += RowText(index);
        text += delimiter;
        text += DisplayName(index);
        text += delimiter;
        AppendExactText(text, values[k]);
        if (bits_) {
          text += delimiter;
          text += BitsText(values[k]);
        }
        text += '\n';
        break;
      }
      case ShowFormat::kJson:
        // The same json_ serves every call to Append, so objects from later chunks continue the
        // one list.
        json_.Next(text);
        text += "\"row\": " + RowText(index) + ", \"name\": \"" + DisplayName(index) +
                "\", \"value\": ";
        AppendJsonValue(text, values[k]);
        if (bits_) text += ", \"bits\": \"" + BitsText(values[k]) + "\"";
        break;
    }
  }
}

void ShowWriter::End(std::string& text) {
  // Only JSON needs a closing; the table, TSV and CSV end with their last row.
  if (format_ == ShowFormat::kJson) json_.Close(text);
}

}  // namespace restart::cli
