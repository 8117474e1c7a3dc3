// The description of every variable as a table, one row per variable and
// the same columns for every reader: restart-tool describe (csv, tsv, json)
// and the Python module's describe().
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "restart/record/state_description.h"

namespace restart {

// One cell: nothing (unknown), a text, a whole number, a number or a flag.
using DescriptionCell = std::variant<std::monostate, std::string, int, double, bool>;

// The columns, in order:
//   row           1 to 361 (grid row, value number + 1)
//   name          "soilw1"
//   kind          KindName: "water", ..., "unknown"
//   place         PlaceName: "soil", ..., "unknown"
//   group, layer  the ten-layer group's stem and the layer 1-10 (nothing outside one)
//   depth         the layer's depth in metres, where a description gives it
//   zone_group, zone  "NH4content", "NORM_unsat" (nothing for other variables)
//   counterpart   the carbon or nitrogen counterpart's name
//   companion     "storage" or "transfer" for a plant part's companion
//   non_negative  cannot be negative
//   stock         counted in the totals
//   long_name, units  from a description (nothing where it gives none)
//   valid_min     the smallest value that is no finding: a description's
//                 valid_min, else 0 where the variable cannot be negative
//   valid_max     a description's valid_max
std::span<const std::string_view> DescriptionColumns();

// The cells of value number `value_index`, one per column.
std::vector<DescriptionCell> DescriptionRow(const StateDescription& description, int value_index);

}  // namespace restart
