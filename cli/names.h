// Looking up state variables by name, with suggestions for names not found.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace restart::cli {

// The value number (0 to kValueCount - 1) of the state variable `name`;
// names match exactly, case included.
std::optional<int> ValueIndexOfName(std::string_view name);

// The names closest to an unknown `name`, at most three, in table order:
// those at the smallest edit distance (ignoring case), when that distance is
// small for the name's length. Empty when nothing is close.
std::vector<std::string_view> SuggestNames(std::string_view name);

// `unknown name "soilw11" (did you mean soilw1 or soilw10?)`, the
// suggestion part only when there are suggestions.
std::string UnknownNameMessage(std::string_view name);

// Levenshtein distance between `a` and `b`, case ignored.
int EditDistance(std::string_view a, std::string_view b);

// The name shown for value number `value_index`: the table's name, or
// "#362", "#363", ... for values beyond a complete record.
std::string DisplayName(int value_index);

}  // namespace restart::cli
