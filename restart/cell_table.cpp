/*
 * Holds the cells row by row in one vector, with a parallel vector of optional kept (text, bits)
 * pairs. Every access goes through IndexOf, which checks bounds first, so a cell outside the table
 * raises before anything is stored. SetCell tells the listener only when a text actually changes.
 */
#include "restart/cell_table.h"

#include "restart/failures.h"
#include "restart/message_format.h"

namespace restart {

CellTable::CellTable(int col_count, int row_count)
    : col_count_(col_count),
      row_count_(row_count),
      cells_(static_cast<std::size_t>(col_count) * static_cast<std::size_t>(row_count)),
      kept_(cells_.size()) {}

void CellTable::RaiseOutOfRange(int col, int row) {
  throw EGridException(FormatMessageText("Index Out of range Cell[Col=%d Row=%d]", {col, row}));
}

void CellTable::CheckInside(int col, int row) const {
  if (col < 0 || col >= col_count_ || row < 0 || row >= row_count_) RaiseOutOfRange(col, row);
}

std::size_t CellTable::IndexOf(int col, int row) const {
  CheckInside(col, row);
  // With 3 columns, (col 1, row 2) is index 2 * 3 + 1 = 7.
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(col_count_) +
         static_cast<std::size_t>(col);
}

void CellTable::Notify(int col, int row) const {
  if (listener_) listener_(col, row);
}

const std::string& CellTable::Cell(int col, int row) const { return cells_[IndexOf(col, row)]; }

void CellTable::SetCell(int col, int row, std::string_view text) {
  std::string& cell = cells_[IndexOf(col, row)];
  // An unchanged text returns without notifying.
  if (cell == text) return;
  cell = text;
  Notify(col, row);
}

void CellTable::SetCellFromValue(int col, int row, std::string_view text, std::uint64_t bits) {
  const std::size_t index = IndexOf(col, row);
  // Kept first, so that a listener reading the cell already sees its bytes.
  kept_[index] = Kept{std::string(text), bits};
  SetCell(col, row, text);
}

std::optional<std::uint64_t> CellTable::KeptBits(int col, int row) const {
  const std::size_t index = IndexOf(col, row);
  const std::optional<Kept>& kept = kept_[index];
  // A later SetCell with other text makes the bits stale; writing the kept text back makes them
  // count again.
  if (!kept || kept->text != cells_[index]) return std::nullopt;
  return kept->bits;
}

void CellTable::ClearCell(int col, int row) {
  // Dropped before SetCell, so the listener already sees no kept bits.
  kept_[IndexOf(col, row)].reset();
  SetCell(col, row, {});
}

}  // namespace restart
