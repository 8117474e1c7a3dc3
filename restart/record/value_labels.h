// How listings label a value of a file of any length: its row and its name.
// The rows are those of the window's grid (grid_layout.h): value k in row
// k + 1, below the header row.
#pragma once

#include <cstdint>
#include <string>

namespace restart {

// The row of the first value, in listings as in the grid.
inline constexpr int kFirstValueRow = 1;

// The name shown for value number `value_index`: its state variable's name,
// or "#362", "#363", ... (its row) for values beyond a complete record.
// E.g. DisplayName(0) == "soilw1", DisplayName(361) == "#362".
std::string DisplayName(std::uintmax_t value_index);

// The row of value number `value_index` as text: RowText(0) == "1".
std::string RowText(std::uintmax_t value_index);

// A value as messages name it, by its name and its row: ValueLabel(2) ==
// "soilw3 (row 3)", ValueLabel(361) == "#362 (row 362)".
std::string ValueLabel(std::uintmax_t value_index);

}  // namespace restart
