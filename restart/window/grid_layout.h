// How a restart record sits in the window's values grid: one fixed header
// row above the values, one fixed name column beside them. Value number k
// is in row k + 1 of the value column, beside its name in the name column.
#pragma once

#include <string_view>

#include "restart/record/record_layout.h"
#include "restart/record/value_labels.h"

namespace restart {

inline constexpr int kHeaderRow = 0;
inline constexpr int kNameColumn = 0;
inline constexpr int kValueColumn = 1;

// The fixed rows and columns: the header row, the name column.
inline constexpr int kFixedRowCount = kHeaderRow + 1;
inline constexpr int kFixedColCount = kNameColumn + 1;

inline constexpr int kGridColCount = kValueColumn + 1;
// The header row plus one row per value.
inline constexpr int kGridRowCount = kFixedRowCount + kValueCount;

// The grid row that shows value number `value_index`, and back.
constexpr int RowOfValue(int value_index) { return value_index + kFixedRowCount; }
constexpr int ValueOfRow(int row) { return row - kFixedRowCount; }
static_assert(RowOfValue(0) == kFirstValueRow, "listings number the rows as the grid does");

// The name shown in the name column of `row`.
// Precondition: RowOfValue(0) <= row < kGridRowCount.
std::string_view VariableNameOfRow(int row);

}  // namespace restart
