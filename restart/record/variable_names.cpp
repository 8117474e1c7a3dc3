/*
 * Finds values by variable name and helps when a name is wrong. Exact names use a hash map built
 * once; a misspelt name gets up to three closest names by case-insensitive edit distance for its
 * error message; patterns with *, ? and [...] sets choose many names at once. ValueIndicesOfNames
 * combines both and throws EUnknownName when a name or pattern finds nothing. Ten-layer name
 * groups are found once by scanning kVariableNames for runs stem1 to stem10.
 */
#include "restart/record/variable_names.h"

#include <algorithm>
#include <unordered_map>

#include "restart/base/ascii.h"
#include "restart/base/shown_field.h"
#include "restart/record/record_layout.h"

namespace restart {

// One row of the table at a time.
int EditDistance(std::string_view a, std::string_view b) {
  // Levenshtein distance kept in one row: row[j] is the distance from a's first i characters to
  // b's first j, and diagonal holds the previous row's row[j - 1] before it is overwritten.
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Letters compare ignoring ASCII case, so "Soilw1" is at distance 0 from "soilw1".
      const int substitution = diagonal + (AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]) ? 0 : 1);
      diagonal = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, substitution});
    }
  }
  return row[b.size()];
}

std::optional<int> ValueIndexOfName(std::string_view name) {
  // Keys view the names in kVariableNames; on a repeated name emplace keeps the first index.
  // Lookup is case-sensitive, unlike EditDistance.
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
  // Starting above the limit lets the first candidate within it set best.
  int best = limit + 1;
  std::vector<std::string_view> closest;
  for (std::string_view candidate : kVariableNames) {
    // The lengths alone bound the distance from below: this keeps a huge
    // field of a broken CSV from costing minutes.
    const std::size_t shorter = std::min(name.size(), candidate.size());
    // The difference of the lengths is a lower bound on the edit distance, so such candidates
    // cannot qualify.
    if (std::max(name.size(), candidate.size()) - shorter > static_cast<std::size_t>(limit)) continue;
    const int distance = EditDistance(name, candidate);
    if (distance > limit) continue;
    // A strictly closer candidate discards those found before; ties are kept in table order, at
    // most three.
    if (distance < best) {
      best = distance;
      closest.clear();
    }
    if (distance == best && closest.size() < kMaxSuggestions) closest.push_back(candidate);
  }
  return closest;
}

std::string UnknownNameMessage(std::string_view name) {
  std::string message = "unknown name \"" + ShownField(name) + "\"";
  const std::vector<std::string_view> suggestions = SuggestNames(name);
  if (suggestions.empty()) return message;
  message += " (did you mean ";
  for (std::size_t i = 0; i < suggestions.size(); ++i) {
    // Joins one as "a", two as "a or b", three as "a, b or c".
    if (i > 0) message += i + 1 == suggestions.size() ? " or " : ", ";
    message += suggestions[i];
  }
  return message + "?)";
}

// Any of these characters makes a pattern even when unbalanced; a lone "[" is then matched
// literally.
bool IsNamePattern(std::string_view text) noexcept {
  return text.find_first_of("*?[") != std::string_view::npos;
}

namespace {

// Matches the set that starts at pattern[i] (just past "[") against `c`;
// sets `end` past its "]". False with end == npos when the set has no "]".
bool MatchesSet(std::string_view pattern, std::size_t i, char c, std::size_t& end) {
  bool negated = false;
  // A leading "!" or "^" negates the set.
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negated = true;
    ++i;
  }
  bool found = false;
  bool first = true;  // a "]" right after "[" or "[!" is a member
  // The first character is a member even when it is "]", so "[]a]" holds "]" and "a".
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    char low = pattern[i];
    // A backslash makes the next character a plain member.
    if (low == '\\' && i + 1 < pattern.size()) low = pattern[++i];
    char high = low;
    // "a-z" is a range unless "]" follows the "-", where "-" is a plain member, as in "[a-]".
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      high = pattern[i + 2];
      if (high == '\\' && i + 3 < pattern.size()) high = pattern[++i + 2];
      i += 2;
    }
    const auto byte = static_cast<unsigned char>(c);
    // Bounds compare as unsigned bytes, so a reversed range like "z-a" holds nothing.
    if (static_cast<unsigned char>(low) <= byte && byte <= static_cast<unsigned char>(high)) {
      found = true;
    }
    ++i;
  }
  if (i >= pattern.size()) {
    end = std::string_view::npos;
    return false;
  }
  end = i + 1;
  // The set matches when membership differs from negation.
  return found != negated;
}

}  // namespace

bool MatchesNamePattern(std::string_view pattern, std::string_view name) noexcept {
  // One star is tried at a time, the last one seen taking one more
  // character on each retry: linear in practice, and never exponential.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      const char c = pattern[p];
      // Record where the pattern resumes after the star and where in the name it began; the star
      // first matches nothing.
      if (c == '*') {
        star = ++p;
        star_name = n;
        continue;
      }
      if (c == '?') {
        ++p;
        ++n;
        continue;
      }
      if (c == '[') {
        std::size_t end = 0;
        // A closed set that fails falls to backtracking below; an unclosed "[" matches only a
        // literal "[".
        const bool matched = MatchesSet(pattern, p + 1, name[n], end);
        if (end != std::string_view::npos) {
          if (matched) {
            p = end;
            ++n;
            continue;
          }
        } else if (name[n] == '[') {  // no "]": a plain "["
          ++p;
          ++n;
          continue;
        }
      } else {
        // A backslash matches the next pattern character literally; a trailing backslash matches
        // itself.
        const bool escaped = c == '\\' && p + 1 < pattern.size();
        if (name[n] == pattern[escaped ? p + 1 : p]) {
          p += escaped ? 2 : 1;
          ++n;
          continue;
        }
      }
    }
    // On a mismatch with no star seen the match fails; otherwise the last star takes one more
    // character. For "s*1" against "soilw1" the star grows until '1' meets the final '1'.
    if (star == std::string_view::npos) return false;
    p = star;
    n = ++star_name;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

int RequireValueIndex(std::string_view name) {
  const std::optional<int> index = ValueIndexOfName(name);
  if (!index) throw EUnknownName(UnknownNameMessage(name), std::string(name), false);
  return *index;
}

std::vector<int> ValueIndicesOfNames(std::span<const std::string> names) {
  // Flags remove duplicates and give indices in record order whatever the order of names.
  std::vector<bool> chosen(kValueCount, false);
  for (const std::string& name : names) {
    if (!IsNamePattern(name)) {
      // An unknown plain name throws with suggestions via RequireValueIndex.
      chosen[RequireValueIndex(name)] = true;
      continue;
    }
    bool any = false;
    for (int k = 0; k < kValueCount; ++k) {
      if (MatchesNamePattern(name, kVariableNames[k])) chosen[k] = any = true;
    }
    // The third argument is true here and false for a plain name.
    if (!any) throw EUnknownName("no name matches \"" + ShownField(name) + "\"", name, true);
  }
  std::vector<int> indices;
  for (int k = 0; k < kValueCount; ++k) {
    if (chosen[k]) indices.push_back(k);
  }
  return indices;
}

namespace {

// The groups as the table holds them: a name ending in "1" followed by the
// same stem with "2" to "10" starts one.
std::vector<NameGroup> FindGroups() {
  std::vector<NameGroup> groups;
  // The bound keeps all ten members of a candidate run inside the table.
  for (int k = 0; k + kGroupSize <= kValueCount; ++k) {
    const std::string_view first = kVariableNames[k];
    if (!first.ends_with('1')) continue;
    NameGroup group{first.substr(0, first.size() - 1), {}};
    bool complete = true;
    for (int n = 0; n < kGroupSize && complete; ++n) {
      group.indices[n] = k + n;
      // At "soilw1" this expects "soilw1" to "soilw10" in turn and stops at the first mismatch.
      complete = kVariableNames[k + n] == std::string(group.stem) + std::to_string(n + 1);
    }
    if (!complete) continue;
    groups.push_back(group);
    // Jumps past the group so its members are not scanned again.
    k += kGroupSize - 1;
  }
  return groups;
}

}  // namespace

std::span<const NameGroup> NameGroups() {
  static const std::vector<NameGroup> groups = FindGroups();
  return groups;
}

// A linear search; the pointer refers into the vector cached by NameGroups.
const NameGroup* FindNameGroup(std::string_view stem) {
  for (const NameGroup& group : NameGroups()) {
    if (group.stem == stem) return &group;
  }
  return nullptr;
}

}  // namespace restart
