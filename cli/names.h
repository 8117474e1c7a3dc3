// Looking up state variables by name, with suggestions for names not found.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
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
std::string DisplayName(std::uintmax_t value_index);

// The row number of value number `value_index` as text ("1" for value 0),
// as RowOfValue counts rows, for files of any length.
std::string RowText(std::uintmax_t value_index);

// True when `name` matches the shell-style `pattern`, byte by byte (no
// locale, case counts): "*" any run of characters, "?" any one, "[abc]",
// "[a-z]" one of a set, "[!a-z]" or "[^a-z]" one not in it, and "\x" the
// character x itself. A "[" without its "]" stands for itself.
bool MatchesNamePattern(std::string_view pattern, std::string_view name);

// The value numbers of the state variables named or matched by `names`
// (names and patterns mixed), each once, in file order: the order of the
// record, not that of `names`. Raises ToolError for a name that is unknown
// (with suggestions) and for a pattern that matches none.
std::vector<int> ChosenValueIndices(std::span<const std::string> names);

}  // namespace restart::cli
