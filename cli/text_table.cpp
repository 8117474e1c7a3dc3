#include "cli/text_table.h"

#include <algorithm>

namespace restart::cli {

std::string TextTable::Text() const {
  std::vector<std::size_t> widths;
  for (const TableColumn& column : columns_) widths.push_back(column.heading.size());
  for (const auto& row : rows_) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string text;
  const auto add_line = [&](auto cell_of) {
    const std::size_t line_start = text.size();
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const std::string& cell = cell_of(c);
      const std::string padding(widths[c] - cell.size(), ' ');
      if (c > 0) text += "  ";
      if (columns_[c].align == Align::kRight) text += padding;
      text += cell;
      if (columns_[c].align == Align::kLeft) text += padding;
    }
    while (text.size() > line_start && text.back() == ' ') text.pop_back();
    text += '\n';
  };
  add_line([&](std::size_t c) -> const std::string& { return columns_[c].heading; });
  for (const auto& row : rows_) {
    add_line([&](std::size_t c) -> const std::string& { return row[c]; });
  }
  return text;
}

}  // namespace restart::cli
