/*
 * Turns one variable of a StateDescription into a row of typed cells that matches kColumns. Empty
 * texts and unset values become std::monostate, so every output format can show them as missing.
 */
#include "restart/record/description_table.h"

namespace restart {
namespace {

constexpr std::string_view kColumns[] = {
    "row",  "name",        "kind",      "place",        "group", "layer",     "depth",
    "zone_group", "zone", "counterpart", "companion", "non_negative", "stock", "long_name",
    "units", "valid_min", "valid_max",
};

// An empty text means unknown, so it becomes an empty cell and not "".
DescriptionCell TextOrNothing(std::string_view text) {
  if (text.empty()) return {};
  return std::string(text);
}

template <typename T>
DescriptionCell ValueOrNothing(const std::optional<T>& value) {
  if (!value) return {};
  return *value;
}

}  // namespace

std::span<const std::string_view> DescriptionColumns() { return kColumns; }

// Cells are pushed in exactly the order of kColumns, so a new column must go in at the same place
// in both.
std::vector<DescriptionCell> DescriptionRow(const StateDescription& description, int value_index) {
  const VariableDescription& variable = description.Variable(value_index);
  std::vector<DescriptionCell> row;
  row.reserve(std::size(kColumns));
  row.emplace_back(value_index + 1);
  row.emplace_back(std::string(variable.name));
  row.emplace_back(std::string(KindName(variable.kind)));
  row.emplace_back(std::string(PlaceName(variable.place)));
  row.push_back(TextOrNothing(variable.group));
  // A layer below 1 marks a variable outside any group, which gets an empty cell.
  row.push_back(variable.layer > 0 ? DescriptionCell(variable.layer) : DescriptionCell());
  row.push_back(ValueOrNothing(description.Depth(value_index)));
  row.push_back(TextOrNothing(variable.zone_group));
  row.push_back(TextOrNothing(variable.zone));
  row.push_back(variable.counterpart == kNoVariable
                    ? DescriptionCell()
                    : DescriptionCell(std::string(description.Variable(variable.counterpart).name)));
  row.push_back(TextOrNothing(CompanionName(variable.companion)));
  row.emplace_back(variable.non_negative);
  row.emplace_back(variable.stock);
  row.push_back(TextOrNothing(variable.long_name));
  row.push_back(TextOrNothing(variable.units));
  // Minimum() gives 0 for a non-negative variable that has no valid_min.
  row.push_back(ValueOrNothing(variable.Minimum()));
  row.push_back(ValueOrNothing(variable.Maximum()));
  return row;
}

}  // namespace restart
