// Layout of a restart file and the names of its values.
//
// A restart file is a flat sequence of IEEE 754 binary64 values, each stored
// in kRecordSize bytes, least significant byte first: no header, no count, no
// names, no padding. A complete record holds kValueCount values, one per
// state variable, in the order of kVariableNames.
//
// Value number k (k = 0, 1, ...) belongs to grid row k + 1 of the value
// column; row 0 of the grid is the fixed header row.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace restart {

// Bytes per value in the file.
inline constexpr int kRecordSize = 8;

// Values in a complete restart record, one per state variable.
inline constexpr int kValueCount = 361;

// Rows of the values grid: the header row plus one row per value.
inline constexpr int kGridRowCount = kValueCount + 1;

// Byte length of a file holding one complete restart record.
inline constexpr std::size_t kRecordFileSize =
    static_cast<std::size_t>(kValueCount) * kRecordSize;

// The state-variable names in file order: kVariableNames[k] names value k.
extern const std::array<std::string_view, kValueCount> kVariableNames;

// The grid row that shows value number `value_index`, and back.
constexpr int RowOfValue(int value_index) { return value_index + 1; }
constexpr int ValueOfRow(int row) { return row - 1; }

// The name shown in column 0 of `row` (1 to kValueCount).
// Precondition: 1 <= row <= kValueCount.
std::string_view VariableNameOfRow(int row);

}  // namespace restart
