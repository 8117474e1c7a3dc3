#include "restart/window/cell_table.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "restart/files/failures.h"
#include "restart/text/message_format.h"
#include "restart/text/value_text.h"

namespace restart {

CellTable::CellTable(int col_count, int row_count)
    : col_count_(col_count),
      row_count_(row_count),
      cells_(static_cast<std::size_t>(col_count) * static_cast<std::size_t>(row_count)),
      baseline_(cells_.size()),
      touched_in_step_(cells_.size(), 0) {}

void CellTable::RaiseOutOfRange(int col, int row) {
  throw EGridException(FormatMessageText("Index Out of range Cell[Col=%d Row=%d]", {col, row}));
}

void CellTable::CheckInside(int col, int row) const {
  if (col < 0 || col >= col_count_ || row < 0 || row >= row_count_) RaiseOutOfRange(col, row);
}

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

void CellTable::Store(std::size_t index, State next) {
  State& cell = cells_[index];
  if (cell == next) return;
  // A change outside a step is a step of its own.
  const Step own(*this);
  if (touched_in_step_[index] != step_serial_) {
    touched_in_step_[index] = step_serial_;
    open_step_.push_back({index, cell, {}});
  }
  const bool was_edited = cell.text != baseline_[index].text;
  cell = std::move(next);
  edited_count_ += static_cast<int>(cell.text != baseline_[index].text) - static_cast<int>(was_edited);
  Notify(index);
}

void CellTable::SetCell(int col, int row, std::string_view text) {
  const std::size_t index = IndexOf(col, row);
  if (cells_[index].text == text) return;
  Store(index, State{std::string(text), cells_[index].kept});
}

void CellTable::SetCellFromValue(int col, int row, std::string_view text, std::uint64_t bits) {
  const std::size_t index = IndexOf(col, row);
  // Kept and text in one change, so that a listener reading the cell
  // already sees its bytes.
  Store(index, State{std::string(text), Kept{std::string(text), bits}});
}

std::optional<std::uint64_t> CellTable::KeptBits(int col, int row) const {
  const State& cell = cells_[IndexOf(col, row)];
  if (!cell.kept || cell.kept->text != cell.text) return std::nullopt;
  return cell.kept->bits;
}

std::optional<std::uint64_t> CellTable::ValueBits(int col, int row) const {
  if (const std::optional<std::uint64_t> kept = KeptBits(col, row)) return kept;
  try {
    return std::bit_cast<std::uint64_t>(ParseValue(Cell(col, row)));
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

void CellTable::ClearCell(int col, int row) { Store(IndexOf(col, row), State{}); }

void CellTable::SetBaseline() {
  baseline_ = cells_;
  edited_count_ = 0;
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

void CellTable::BeginStep() {
  if (step_depth_++ == 0) {
    ++step_serial_;
    open_step_.clear();
  }
}

void CellTable::EndStep() {
  if (step_depth_ == 0 || --step_depth_ > 0) return;
  Changes changes = std::move(open_step_);
  open_step_.clear();
  ++step_serial_;  // no cell counts as touched any more
  try {
    std::erase_if(changes, [this](Change& change) {
      change.after = cells_[change.index];
      return change.after == change.before;
    });
    if (changes.empty()) return;
    // Kept in table order, so that undo and redo report the cells that way.
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.index < b.index; });
    undo_.push_back(std::move(changes));
    redo_.clear();
  } catch (...) {
    // No memory for the step: a history with a gap would undo the wrong
    // texts, so it goes whole. (A step ends in destructors: nothing leaves.)
    undo_.clear();
    redo_.clear();
  }
}

std::vector<CellPosition> CellTable::Apply(const Changes& changes, bool to_before) {
  std::vector<CellPosition> changed;
  changed.reserve(changes.size());
  for (const Change& change : changes) {
    State& cell = cells_[change.index];
    const State& next = to_before ? change.before : change.after;
    const bool was_edited = cell.text != baseline_[change.index].text;
    cell = next;
    edited_count_ += static_cast<int>(cell.text != baseline_[change.index].text) -
                     static_cast<int>(was_edited);
    changed.push_back(PositionOf(change.index));
    Notify(change.index);
  }
  return changed;
}

std::vector<CellPosition> CellTable::MoveStep(std::vector<Changes>& from,
                                              std::vector<Changes>& to, bool to_before) {
  Changes step = std::move(from.back());
  from.pop_back();
  std::vector<CellPosition> changed = Apply(step, to_before);
  to.push_back(std::move(step));
  return changed;
}

std::vector<CellPosition> CellTable::Undo() {
  if (!CanUndo()) return {};
  return MoveStep(undo_, redo_, true);
}

std::vector<CellPosition> CellTable::Redo() {
  if (!CanRedo()) return {};
  return MoveStep(redo_, undo_, false);
}

void CellTable::ClearHistory() noexcept {
  undo_.clear();
  redo_.clear();
  open_step_.clear();
  ++step_serial_;
}

}  // namespace restart
