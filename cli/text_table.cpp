/*
 * Lays out aligned text tables. A table is measured over all its rows first, then its header and
 * rows are written. Every line goes through AppendLine, which pads each cell to its column's width
 * on the side its alignment names.
 */
#include "cli/text_table.h"

#include <algorithm>

namespace restart::cli {
namespace {

template <typename CellOf>
void AppendLine(std::string& text, const std::vector<TableColumn>& columns,
                const std::vector<std::size_t>& widths, CellOf cell_of) {
  const std::size_t line_start = text.size();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string& cell = cell_of(c);
    // A cell wider than its measured width gets no padding and is written whole, so that line
    // simply runs wider.
    const std::size_t padding = widths[c] > cell.size() ? widths[c] - cell.size() : 0;
    if (c > 0) text += "  ";
    if (columns[c].align == Align::kRight) text.append(padding, ' ');
    text += cell;
    if (columns[c].align == Align::kLeft) text.append(padding, ' ');
  }
  while (text.size() > line_start && text.back() == ' ') text.pop_back();
  text += '\n';
}

}  // namespace

AlignedColumns::AlignedColumns(std::vector<TableColumn> columns) : columns_(std::move(columns)) {
  // A column is at least as wide as its heading. For example, "count" keeps width 5 even when
  // every cell is "50".
  for (const TableColumn& column : columns_) widths_.push_back(column.heading.size());
}

void AlignedColumns::AddColumn(TableColumn column) {
  widths_.push_back(column.heading.size());
  columns_.push_back(std::move(column));
}

void AlignedColumns::Measure(std::span<const std::string> cells) {
  for (std::size_t c = 0; c < cells.size(); ++c) widths_[c] = std::max(widths_[c], cells[c].size());
}

void AlignedColumns::AppendHeader(std::string& text) const {
  AppendLine(text, columns_, widths_,
             [&](std::size_t c) -> const std::string& { return columns_[c].heading; });
}

void AlignedColumns::AppendRow(std::string& text, std::span<const std::string> cells) const {
  AppendLine(text, columns_, widths_,
             [&](std::size_t c) -> const std::string& { return cells[c]; });
}

}  // namespace restart::cli
