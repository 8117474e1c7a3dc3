// The values grid's data, free of any toolkit: UTF-8 cell texts addressed as
// (column, row), and beside each cell the 8 bytes it was read from.
//
// Row 0 and column 0 are the fixed header row and name column; they are
// cells like any other here (the view decides what can be edited). The table
// never grows: a cell outside it is refused with EGridException.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace restart {

class CellTable {
 public:
  // Called after a cell's text has changed, with its column and row.
  using ChangeListener = std::function<void(int col, int row)>;

  // Every cell empty. Precondition: both counts >= 1.
  CellTable(int col_count, int row_count);

  int ColCount() const noexcept { return col_count_; }
  int RowCount() const noexcept { return row_count_; }

  // Raises EGridException "Index Out of range Cell[Col=%d Row=%d]" unless
  // 0 <= col < ColCount() and 0 <= row < RowCount(); the message gives both
  // in decimal: "Index Out of range Cell[Col=1 Row=362]".
  void CheckInside(int col, int row) const;

  // Raises the EGridException of CheckInside for (col, row), wherever the
  // cell is: for callers that refuse cells of their own (a view's fixed
  // cells as the current cell).
  [[noreturn]] static void RaiseOutOfRange(int col, int row);

  // The text of a cell; "" for a cell never written. Raises as CheckInside.
  const std::string& Cell(int col, int row) const;

  // Stores `text` ("" empties the cell) and tells the listener when it
  // changed. Raises as CheckInside, storing nothing. Kept bytes are left as
  // they are: they count only while the text is theirs (KeptBits).
  void SetCell(int col, int row, std::string_view text);

  // Stores `text` as SetCell does and keeps (text, bits) with the cell, so
  // that a value shown with fewer digits than it has can be written back
  // exactly while nobody has changed its text.
  void SetCellFromValue(int col, int row, std::string_view text, std::uint64_t bits);

  // The bits kept by SetCellFromValue, only while the cell's text is still
  // exactly the text kept with them; nullopt otherwise. Raises as CheckInside.
  std::optional<std::uint64_t> KeptBits(int col, int row) const;

  // Empties a cell and drops the bytes kept with it. Raises as CheckInside.
  void ClearCell(int col, int row);

  // The one listener (a view's model); an empty function removes it.
  void SetChangeListener(ChangeListener listener) { listener_ = std::move(listener); }

 private:
  struct Kept {
    std::string text;
    std::uint64_t bits;
  };

  std::size_t IndexOf(int col, int row) const;  // raises as CheckInside
  void Notify(int col, int row) const;

  int col_count_;
  int row_count_;
  std::vector<std::string> cells_;  // row by row
  std::vector<std::optional<Kept>> kept_;
  ChangeListener listener_;
};

}  // namespace restart
