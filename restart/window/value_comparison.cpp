/*
 * Tracks which value rows of a cell table differ from another file's bit patterns, with one flag
 * per row and a running count. The constructor compares every row. Update refreshes one row and
 * adjusts the count. NextDiffering searches the flags cyclically.
 */
#include "restart/window/value_comparison.h"

#include <algorithm>
#include <utility>

#include "restart/window/grid_layout.h"

namespace restart {

ValueComparison::ValueComparison(std::vector<std::uint64_t> other, const CellTable& cells)
    : other_(std::move(other)), differs_(static_cast<std::size_t>(cells.RowCount()), false) {
  UpdateAll(cells);
}

void ValueComparison::Update(const CellTable& cells, int row) {
  if (row < RowOfValue(0) || row >= static_cast<int>(differs_.size())) return;
  const bool differs = cells.ValueBits(kValueColumn, row) != OtherBits(row);
  const auto at = static_cast<std::size_t>(row);
  // Adds the flag's change, -1, 0 or +1, so the count stays the number of set flags without a
  // recount.
  differing_ += static_cast<int>(differs) - static_cast<int>(differs_[at]);
  differs_[at] = differs;
}

void ValueComparison::UpdateAll(const CellTable& cells) {
  for (int row = RowOfValue(0); row < static_cast<int>(differs_.size()); ++row) Update(cells, row);
}

bool ValueComparison::Differs(int row) const {
  return row >= 0 && row < static_cast<int>(differs_.size()) && differs_[static_cast<std::size_t>(row)];
}

std::optional<std::uint64_t> ValueComparison::OtherBits(int row) const {
  const int value = ValueOfRow(row);
  if (value < 0 || value >= static_cast<int>(other_.size())) return std::nullopt;
  return other_[static_cast<std::size_t>(value)];
}

std::optional<int> ValueComparison::NextDiffering(int row, bool forward) const {
  if (differing_ == 0) return std::nullopt;
  const int first = RowOfValue(0);
  const int rows = static_cast<int>(differs_.size()) - first;
  const int from = std::clamp(row, first, first + rows - 1) - first;
  for (int step = 1; step <= rows; ++step) {
    const int offset = forward ? step : -step;
    // Wraps into 0..rows-1 even for negative offsets: with 5 rows, stepping back from 0 gives (-1
    // % 5 + 5) % 5 = 4, the last value row.
    const int candidate = first + ((from + offset) % rows + rows) % rows;
    if (Differs(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace restart
