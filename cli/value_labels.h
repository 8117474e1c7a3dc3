// How the tool's listings label a value: its row and its name, for files of
// any length.
#pragma once

#include <cstdint>
#include <string>

namespace restart::cli {

// The name shown for value number `value_index`: the table's name, or
// "#362", "#363", ... (its row) for values beyond a complete record.
std::string DisplayName(std::uintmax_t value_index);

// The row number of value number `value_index` as text ("1" for value 0),
// as RowOfValue counts rows, for files of any length.
std::string RowText(std::uintmax_t value_index);

}  // namespace restart::cli
