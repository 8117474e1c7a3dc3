#include "cli/value_labels.h"

#include "restart/window/grid_layout.h"
#include "restart/record/record_layout.h"

namespace restart::cli {

std::string DisplayName(std::uintmax_t value_index) {
  if (value_index < static_cast<std::uintmax_t>(kValueCount)) {
    return std::string(kVariableNames[value_index]);
  }
  std::string name = "#";  // not "#" + ...: GCC 12 warns of a false overlap there
  return name += RowText(value_index);
}

std::string RowText(std::uintmax_t value_index) {
  // RowOfValue(k) is k + RowOfValue(0); this form needs no int.
  return std::to_string(value_index + static_cast<std::uintmax_t>(RowOfValue(0)));
}

}  // namespace restart::cli
