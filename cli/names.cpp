/*
 * Looks up state variables by name in kVariableNames and words the error for a name that is not
 * found. ValueIndexOfName matches exactly, through a hash map it builds once on its first call.
 * SuggestNames compares an unknown name with every table name by EditDistance, which ignores ASCII
 * case, and keeps the closest few. UnknownNameMessage turns those suggestions into text.
 * DisplayName goes the other way, from a value number to the name shown for it.
 */
#include "cli/names.h"

#include <algorithm>
#include <unordered_map>

#include "restart/ascii.h"
#include "restart/record_layout.h"

namespace restart::cli {
// One row of the table at a time.
int EditDistance(std::string_view a, std::string_view b) {
  // row[j] holds the distance between the first i characters of a and the first j of b; row 0 is
  // the cost of inserting j characters.
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // diagonal keeps the previous row's row[j - 1] before it is overwritten: the cost of reaching
    // this cell by a substitution.
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int substitution = diagonal + (AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]) ? 0 : 1);
      diagonal = row[j];
      // Deletion, insertion or substitution, whichever is cheapest. For example "SOILW1" and
      // "soilw10" match on six characters when case is ignored, so the result is 1.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, substitution});
    }
  }
  return row[b.size()];
}

std::optional<int> ValueIndexOfName(std::string_view name) {
  // Built once on the first call; the keys view the table's own names. On a duplicate name,
  // emplace keeps the first index.
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> map;
    for (int k = 0; k < kValueCount; ++k) map.emplace(kVariableNames[k], k);
    return map;
  }();
  const auto found = index.find(name);
  if (found == index.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string_view> SuggestNames(std::string_view name) {
  constexpr std::size_t kMaxSuggestions = 3;
  // A third of the name may be wrong, and at least one character or two.
  const int limit = std::max(2, static_cast<int>(name.size() / 3));
  // best starts one above the limit, so the first candidate within the limit sets it. For
  // "soilw11" (7 characters), 7 / 3 is 2, so the limit is 2.
  int best = limit + 1;
  std::vector<std::string_view> closest;
  for (std::string_view candidate : kVariableNames) {
    // The lengths alone bound the distance from below: this keeps a huge
    // field of a broken CSV from costing minutes.
    const std::size_t shorter = std::min(name.size(), candidate.size());
    // The length difference is a lower bound on the edit distance, so a candidate whose length is
    // too far off is skipped before the quadratic EditDistance runs.
    if (std::max(name.size(), candidate.size()) - shorter > static_cast<std::size_t>(limit)) continue;
    const int distance = EditDistance(name, candidate);
    if (distance > limit) continue;
    // A strictly closer candidate drops all earlier ones. Equally close candidates are kept in
    // table order, at most three of them.
    if (distance < best) {
      best = distance;
      closest.clear();
    }
    if (distance == best && closest.size() < kMaxSuggestions) closest.push_back(candidate);
  }
  return closest;
}

std::string UnknownNameMessage(std::string_view name) {
  // The name is quoted whole here, not cut to a shown field.
  std::string message = "unknown name \"" + std::string(name) + "\"";
  const std::vector<std::string_view> suggestions = SuggestNames(name);
  if (suggestions.empty()) return message;
  message += " (did you mean ";
  for (std::size_t i = 0; i < suggestions.size(); ++i) {
    // The last suggestion is joined by " or " and the others by ", ", which gives "a, b or c".
    if (i > 0) message += i + 1 == suggestions.size() ? " or " : ", ";
    message += suggestions[i];
  }
  return message + "?)";
}

std::string DisplayName(int value_index) {
  // A number past the table shows "#" and the row that RowOfValue gives for it.
  if (value_index < kValueCount) return std::string(kVariableNames[value_index]);
  std::string name = "#";
  return name += std::to_string(RowOfValue(value_index));
}

}  // namespace restart::cli
