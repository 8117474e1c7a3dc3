// The state variables by name: lookup, suggestions for a name not found,
// shell patterns over the names, and the ten-element groups of the table.
//
// Everything here works on kVariableNames (record_layout.h); value numbers
// are 0 to kValueCount - 1, in file order. Names match byte for byte, case
// included, whatever the locale.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "restart/base/failures.h"

namespace restart {

// The value number of the state variable `name`, or nothing:
// ValueIndexOfName("soilw1") == 0, ValueIndexOfName("dz_zoneCAPIL_unsat")
// == 360, ValueIndexOfName("SOILW1") is nothing.
std::optional<int> ValueIndexOfName(std::string_view name);

// The names closest to an unknown `name`, at most three, in table order:
// those at the smallest edit distance (case ignored), when that distance is
// at most a third of the name's length (at least 2). Empty when nothing is
// close. "soilw11" -> {"soilw1", "soilw10"}; "xyz" -> {}.
std::vector<std::string_view> SuggestNames(std::string_view name);

// Levenshtein distance between `a` and `b`, ASCII case ignored.
int EditDistance(std::string_view a, std::string_view b);

// `unknown name "soilw11" (did you mean soilw1 or soilw10?)`: the name cut
// as messages quote a field (shown_field.h), the suggestions only when
// there are some.
std::string UnknownNameMessage(std::string_view name);

// True when `text` is a pattern rather than a name: it holds * ? or [.
bool IsNamePattern(std::string_view text) noexcept;

// True when `name` matches the shell-style `pattern`, byte by byte: "*"
// any run of characters, "?" any one, "[abc]", "[a-z]" one of a set,
// "[!a-z]" or "[^a-z]" one not in it, and "\x" the character x itself. A
// "[" without its "]" stands for itself. Linear in practice, never
// exponential (one star is retried at a time).
bool MatchesNamePattern(std::string_view pattern, std::string_view name) noexcept;

// A name that the table does not hold, or a pattern that matches none of
// its names. The message says which, with suggestions for a name:
//   unknown name "soilw11" (did you mean soilw1 or soilw10?)
//   no name matches "nothing*"
class EUnknownName : public Exception {
 public:
  EUnknownName(std::string message, std::string name, bool pattern)
      : Exception(std::move(message)), name_(std::move(name)), pattern_(pattern) {}

  // The name or pattern as given, whole.
  const std::string& Name() const noexcept { return name_; }
  bool IsPattern() const noexcept { return pattern_; }

 private:
  std::string name_;
  bool pattern_;
};

// The value number of `name`; raises EUnknownName (with suggestions) when
// the table has no such name. Patterns are not expanded here.
int RequireValueIndex(std::string_view name);

// The value numbers named or matched by `names` (names and patterns mixed,
// IsNamePattern telling which), each once, in file order: the order of the
// record, not that of `names`. {"snoww", "soilw1?", "soilw[12]"} ->
// {0, 1, 9, 10}. Raises EUnknownName for the first name that is unknown or
// pattern that matches nothing.
std::vector<int> ValueIndicesOfNames(std::span<const std::string> names);

// The values of a ten-element group: the names stem + "1" to stem + "10"
// (soil water "soilw1" to "soilw10", "litr1c1" to "litr1c10", ammonium
// "NH41" to "NH410"), element n + 1 at indices[n], in file order.
inline constexpr int kGroupSize = 10;
struct NameGroup {
  std::string_view stem;
  std::array<int, kGroupSize> indices;
};

// Every ten-element group of the table, in file order, as found in
// kVariableNames: 21 of them, "soilw" first, "NO3" last.
std::span<const NameGroup> NameGroups();

// The group whose names are `stem` + "1" to `stem` + "10", or null.
const NameGroup* FindNameGroup(std::string_view stem);

}  // namespace restart
