/*
 * Turns a value number into the text listings show: its variable's name, or "#" and its row for
 * values past a complete record; a row is the value number plus kFirstValueRow.
 */
#include "restart/record/value_labels.h"

#include "restart/record/record_layout.h"

namespace restart {

std::string DisplayName(std::uintmax_t value_index) {
  if (value_index < static_cast<std::uintmax_t>(kValueCount)) {
    return std::string(kVariableNames[value_index]);
  }
  std::string name = "#";  // not "#" + ...: GCC 12 warns of a false overlap there
  return name += RowText(value_index);
}

std::string RowText(std::uintmax_t value_index) {
  return std::to_string(value_index + static_cast<std::uintmax_t>(kFirstValueRow));
}

std::string ValueLabel(std::uintmax_t value_index) {
  return DisplayName(value_index) + " (row " + RowText(value_index) + ")";
}

}  // namespace restart
