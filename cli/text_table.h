// Columns aligned for people, shared by `show` and `diff`.
#pragma once

#include <string>
#include <vector>

namespace restart::cli {

enum class Align { kLeft, kRight };

struct TableColumn {
  std::string heading;
  Align align;
};

// A header line and rows, columns two spaces apart, no trailing blanks.
class TextTable {
 public:
  explicit TextTable(std::vector<TableColumn> columns) : columns_(std::move(columns)) {}

  void AddColumn(TableColumn column) { columns_.push_back(std::move(column)); }

  // Precondition: one cell per column.
  void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

  std::string Text() const;

 private:
  std::vector<TableColumn> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace restart::cli
