// The window's comparison with another restart file: which value rows of
// the grid differ from that file's values, kept up to date as cells change.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "restart/window/cell_table.h"

namespace restart {

// The value column of `cells` against the values of another restart file,
// value k of the other file against row k + 1: a row differs when the bits
// that a write would store for its cell (CellTable::ValueBits) are not the
// other file's bits, or when only one of the two has a value (a cell that is
// not a number, a row beyond the other file's values).
class ValueComparison {
 public:
  ValueComparison(std::vector<std::uint64_t> other, const CellTable& cells);

  // Compares `row` anew, after its cell changed; rows outside the value
  // rows are ignored.
  void Update(const CellTable& cells, int row);
  // Compares every row anew.
  void UpdateAll(const CellTable& cells);

  bool Differs(int row) const;
  int DifferingCount() const noexcept { return differing_; }
  // The other file's bits for `row`, nullopt beyond its values.
  std::optional<std::uint64_t> OtherBits(int row) const;
  // The first row after `row` (before it, when not `forward`) that differs,
  // going round past the last (first) value row; `row` itself when it is
  // the only one; nullopt when none differs.
  std::optional<int> NextDiffering(int row, bool forward) const;

 private:
  std::vector<std::uint64_t> other_;
  std::vector<bool> differs_;  // by row
  int differing_ = 0;
};

}  // namespace restart
