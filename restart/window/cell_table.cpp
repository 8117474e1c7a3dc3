/*
 * Cells live in flat vectors, row by row, with a parallel baseline of the states at the last
 * SetBaseline. Every edit goes through Store, which records the cell's previous state in the edit
 * history inside a step and then hands over to Put. Put swaps in the new state, adjusts the edited
 * count against the baseline and notifies the listener. Undo and redo replay stored states through
 * Put alone, so they record nothing.
 */
#include "restart/window/cell_table.h"

#include <bit>
#include <utility>

#include "restart/base/failures.h"
#include "restart/text/message_format.h"
#include "restart/text/value_text.h"

namespace restart {

// Baseline and history get one slot per cell, and every cell starts as an empty CellState.
CellTable::CellTable(int col_count, int row_count)
    : col_count_(col_count),
      row_count_(row_count),
      cells_(static_cast<std::size_t>(col_count) * static_cast<std::size_t>(row_count)),
      baseline_(cells_.size()),
      history_(cells_.size()) {}

void CellTable::RaiseOutOfRange(int col, int row) {
  throw EGridException(FormatMessageText("Index Out of range Cell[Col=%d Row=%d]", {col, row}));
}

void CellTable::CheckInside(int col, int row) const {
  if (col < 0 || col >= col_count_ || row < 0 || row >= row_count_) RaiseOutOfRange(col, row);
}

// Row-major numbering: with 3 columns, (col 2, row 1) gives 1*3+2 = 5, and PositionOf turns 5 back
// into (5%3, 5/3) = (2, 1).
std::size_t CellTable::IndexOf(int col, int row) const {
  CheckInside(col, row);
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(col_count_) +
         static_cast<std::size_t>(col);
}

CellPosition CellTable::PositionOf(std::size_t index) const {
  const auto cols = static_cast<std::size_t>(col_count_);
  return {static_cast<int>(index % cols), static_cast<int>(index / cols)};
}

void CellTable::Notify(std::size_t index) const {
  if (!listener_) return;
  const CellPosition at = PositionOf(index);
  listener_(at.col, at.row);
}

const std::string& CellTable::Cell(int col, int row) const { return cells_[IndexOf(col, row)].text; }

std::vector<CellPosition> CellTable::PositionsOf(const std::vector<std::size_t>& indices) const {
  std::vector<CellPosition> positions;
  positions.reserve(indices.size());
  for (const std::size_t index : indices) positions.push_back(PositionOf(index));
  return positions;
}

void CellTable::Store(std::size_t index, CellState next) {
  // Returning on an identical state keeps no-op writes from opening a step or notifying the
  // listener.
  if (cells_[index] == next) return;
  // A change outside a step is a step of its own.
  const Step own(*this);
  history_.Record(index, cells_[index]);
  Put(index, std::move(next));
}

void CellTable::Put(std::size_t index, CellState next) {
  CellState& cell = cells_[index];
  const bool was_edited = cell.text != baseline_[index].text;
  cell = std::move(next);
  // Only texts are compared, so kept bytes never affect the count. Setting an edited cell back to
  // its baseline text adds 0 - 1 = -1.
  edited_count_ += static_cast<int>(cell.text != baseline_[index].text) - static_cast<int>(was_edited);
  Notify(index);
}

void CellTable::SetCell(int col, int row, std::string_view text) {
  const std::size_t index = IndexOf(col, row);
  // Same text means no change at all, so the cell's kept bytes stay with it.
  if (cells_[index].text == text) return;
  Store(index, CellState{std::string(text), cells_[index].kept});
}

void CellTable::SetCellFromValue(int col, int row, std::string_view text, std::uint64_t bits) {
  const std::size_t index = IndexOf(col, row);
  // Kept and text in one change, so that a listener reading the cell
  // already sees its bytes.
  Store(index, CellState{std::string(text), CellState::Kept{std::string(text), bits}});
}

namespace {

std::optional<std::uint64_t> KeptBitsOf(const CellState& cell) {
  // Kept bits count only while the text is still the one stored with them. After "0.1" is retyped
  // as "0.10", the text is parsed instead.
  if (!cell.kept || cell.kept->text != cell.text) return std::nullopt;
  return cell.kept->bits;
}

double ValueOf(const CellState& cell) {
  if (const std::optional<std::uint64_t> kept = KeptBitsOf(cell)) return std::bit_cast<double>(*kept);
  return ParseValue(cell.text);
}

std::optional<std::uint64_t> ValueBitsOf(const CellState& cell) {
  try {
    return std::bit_cast<std::uint64_t>(ValueOf(cell));
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::uint64_t> CellTable::KeptBits(int col, int row) const {
  return KeptBitsOf(cells_[IndexOf(col, row)]);
}

double CellTable::CellValue(int col, int row) const { return ValueOf(cells_[IndexOf(col, row)]); }

std::optional<std::uint64_t> CellTable::ValueBits(int col, int row) const {
  return ValueBitsOf(cells_[IndexOf(col, row)]);
}

std::optional<std::uint64_t> CellTable::BaselineValueBits(int col, int row) const {
  return ValueBitsOf(baseline_[IndexOf(col, row)]);
}

// An empty CellState drops the kept bytes along with the text.
void CellTable::ClearCell(int col, int row) { Store(IndexOf(col, row), CellState{}); }

void CellTable::SetBaseline() {
  baseline_ = cells_;
  edited_count_ = 0;
  // No per-cell notification is sent here; only the baseline listener hears of it.
  if (baseline_listener_) baseline_listener_();
}

bool CellTable::IsEdited(int col, int row) const {
  const std::size_t index = IndexOf(col, row);
  return cells_[index].text != baseline_[index].text;
}

const std::string& CellTable::BaselineText(int col, int row) const {
  return baseline_[IndexOf(col, row)].text;
}

void CellTable::Revert(int col, int row) {
  const std::size_t index = IndexOf(col, row);
  Store(index, baseline_[index]);
}

void CellTable::BeginStep() { history_.BeginStep(); }

void CellTable::EndStep() { history_.EndStep(cells_); }

std::vector<CellPosition> CellTable::Undo() {
  // The history hands back each changed index with its earlier state. Going through Put rather
  // than Store keeps the undo itself out of the history.
  return PositionsOf(history_.Undo([this](std::size_t index, const CellState& state) {
    Put(index, state);
  }));
}

std::vector<CellPosition> CellTable::Redo() {
  return PositionsOf(history_.Redo([this](std::size_t index, const CellState& state) {
    Put(index, state);
  }));
}

void CellTable::ClearHistory() noexcept { history_.Clear(); }

}  // namespace restart
