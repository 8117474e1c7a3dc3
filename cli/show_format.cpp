#include "cli/show_format.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cli/exact_text.h"
#include "cli/names.h"
#include "cli/text_table.h"
#include "restart/record_layout.h"

namespace restart::cli {
namespace {

std::string DelimitedText(std::span<const double> values, bool bits, char delimiter) {
  std::string text;
  text.reserve(values.size() * 48);
  for (std::string_view column : {"row", "name", "value"}) {
    text += column;
    text += delimiter;
  }
  text.pop_back();
  if (bits) text += std::string(1, delimiter) + "bits";
  text += '\n';
  for (std::size_t k = 0; k < values.size(); ++k) {
    const int index = static_cast<int>(k);
    text += std::to_string(RowOfValue(index));
    text += delimiter;
    text += DisplayName(index);
    text += delimiter;
    text += ExactText(values[k]);
    if (bits) {
      text += delimiter;
      text += BitsText(values[k]);
    }
    text += '\n';
  }
  return text;
}

std::string JsonText(std::span<const double> values, bool bits) {
  if (values.empty()) return "[]\n";
  std::string text = "[\n";
  text.reserve(values.size() * 64);
  for (std::size_t k = 0; k < values.size(); ++k) {
    const int index = static_cast<int>(k);
    const bool finite = std::isfinite(values[k]);
    text += "  {\"row\": " + std::to_string(RowOfValue(index)) + ", \"name\": \"" +
            DisplayName(index) + "\", \"value\": ";
    // The names and value texts hold nothing that JSON would have escaped.
    if (finite) {
      text += ExactText(values[k]);
    } else {
      text += '"';
      text += ExactText(values[k]);
      text += '"';
    }
    if (bits) text += ", \"bits\": \"" + BitsText(values[k]) + "\"";
    text += k + 1 < values.size() ? "},\n" : "}\n";
  }
  return text + "]\n";
}

std::string TableText(std::span<const double> values, bool bits) {
  TextTable table({{"row", Align::kRight}, {"name", Align::kLeft}, {"value", Align::kLeft}});
  if (bits) table.AddColumn({"bits", Align::kLeft});
  for (std::size_t k = 0; k < values.size(); ++k) {
    const int index = static_cast<int>(k);
    std::vector<std::string> row = {std::to_string(RowOfValue(index)), DisplayName(index),
                                    ExactText(values[k])};
    if (bits) row.push_back(BitsText(values[k]));
    table.AddRow(std::move(row));
  }
  return table.Text();
}

}  // namespace

std::optional<ShowFormat> ShowFormatOfName(std::string_view name) {
  for (const ShowFormatName& entry : kShowFormatNames) {
    if (entry.name == name) return entry.format;
  }
  return std::nullopt;
}

std::string ShowText(std::span<const double> values, ShowFormat format, bool bits) {
  switch (format) {
    case ShowFormat::kTable:
      return TableText(values, bits);
    case ShowFormat::kTsv:
      return DelimitedText(values, bits, '\t');
    case ShowFormat::kCsv:
      return DelimitedText(values, bits, ',');
    case ShowFormat::kJson:
      return JsonText(values, bits);
  }
  return {};
}

}  // namespace restart::cli
