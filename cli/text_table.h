// Columns aligned for people, shared by `show` and `diff`.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace restart::cli {

enum class Align { kLeft, kRight };

struct TableColumn {
  std::string heading;
  Align align;
};

// The alignment of a table that is measured in one pass over its rows and
// written in a second, for listings too long to keep: each column is as wide
// as its widest cell, columns two spaces apart, no trailing blanks.
class AlignedColumns {
 public:
  explicit AlignedColumns(std::vector<TableColumn> columns);

  void AddColumn(TableColumn column);

  // Widens the columns to hold `cells`. Precondition: one cell per column.
  void Measure(std::span<const std::string> cells);

  // Appends the header line, or a row (one cell per column), to `text`. A
  // cell wider than measured is written whole.
  void AppendHeader(std::string& text) const;
  void AppendRow(std::string& text, std::span<const std::string> cells) const;

 private:
  std::vector<TableColumn> columns_;
  std::vector<std::size_t> widths_;
};

}  // namespace restart::cli
