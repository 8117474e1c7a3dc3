/*
 * Reads a TOML description file into a StateDescription and writes one back out. Parse starts from
 * the description that a default-built StateDescription holds. It gathers every table under
 * [variables] and [groups] as an Entry, sorts the entries back into file order, and lets Apply
 * resolve each entry's names and lay its keys over what earlier entries set. Every error goes
 * through Fail, which throws EDescriptionError with the source name and the line.
 * DescriptionFileText walks the values in record order and writes one table per group or lone
 * variable, in the same key forms that Parse accepts.
 */
#include "restart/record/description_file.h"

// toml++'s own float reading is std::from_chars here, exact as the core's
// reading is (its default for GCC goes through a stream); the rest of it
// is left out.
#define TOML_FLOAT_CHARCONV 1
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "restart/base/shown_field.h"
#include "restart/text/exact_text.h"

namespace restart {
namespace {

// The only two top-level tables; CheckKeys on the root refuses any other key.
constexpr std::string_view kVariablesTable = "variables";
constexpr std::string_view kGroupsTable = "groups";

constexpr std::string_view kLongName = "long_name";
constexpr std::string_view kUnits = "units";
constexpr std::string_view kValidMin = "valid_min";
constexpr std::string_view kValidMax = "valid_max";
constexpr std::string_view kDepths = "depths";

// The keys each kind of entry accepts, which are also the candidates for the "did you mean" hint;
// a group accepts depths on top of a variable's keys.
constexpr std::string_view kVariableKeys[] = {kLongName, kUnits, kValidMin, kValidMax};
constexpr std::string_view kGroupKeys[] = {kLongName, kUnits, kValidMin, kValidMax, kDepths};
constexpr std::string_view kTopKeys[] = {kVariablesTable, kGroupsTable};

// One Parser reads one file: description_ starts as the built-in description, and Parse moves it
// out at the end, so each Parser is used once.
class Parser {
 public:
  explicit Parser(std::string_view source) : source_(ShownField(source)) {}

  // Every error ends here as "source:line: message", and the line is also kept in the exception
  // for callers.
  [[noreturn]] void Fail(std::size_t line, const std::string& message) const {
    throw EDescriptionError(source_ + ":" + std::to_string(line) + ": " + message, line);
  }

  // toml++ counts lines from 1, as EDescriptionError::Line expects.
  [[noreturn]] void Fail(const toml::source_region& where, const std::string& message) const {
    Fail(static_cast<std::size_t>(where.begin.line), message);
  }

  StateDescription Parse(std::string_view text);

 private:
  // A table under [variables] or [groups], gathered before any is applied so that entries from
  // both top tables can be sorted into file order. table points into the root table, which Parse
  // keeps alive while it applies them.
  struct Entry {
    bool group = false;
    std::string key;  // a name, stem or pattern
    toml::source_region where;
    const toml::table* table = nullptr;
  };

  // The entries of [variables] or [groups]: every key must be a table.
  void CollectEntries(const toml::key& key, const toml::node& node, bool group,
                      std::vector<Entry>& entries) const;
  std::vector<int> VariablesOf(const Entry& entry) const;
  std::vector<std::size_t> GroupsOf(const Entry& entry) const;
  void Apply(const Entry& entry);

  std::string TextOf(const toml::node& node, std::string_view key) const;
  double NumberOf(const toml::node& node, std::string_view key) const;
  void CheckKeys(const toml::table& table, std::span<const std::string_view> known,
                 std::string_view where) const;

  std::string source_;
  StateDescription description_;
};

// "unknown key \"unit\" in [variables.soilw1] (did you mean units?)".
std::string UnknownKeyMessage(std::string_view key, std::span<const std::string_view> known,
                              std::string_view where) {
  std::string message = "unknown key \"" + ShownField(key) + "\"";
  if (!where.empty()) message += " in " + std::string(where);
  std::string_view closest;
  // Only a key within 2 edits is suggested, and the strict < keeps the first of equally close
  // keys. "unit" is 1 edit from "units", so the hint names units; a key 3 or more edits from every
  // known key gets the full list instead.
  int best = 3;
  for (const std::string_view candidate : known) {
    const int distance = EditDistance(key, candidate);
    if (distance < best) {
      best = distance;
      closest = candidate;
    }
  }
  if (!closest.empty()) return message + " (did you mean " + std::string(closest) + "?)";
  message += " (known: ";
  for (std::size_t i = 0; i < known.size(); ++i) {
    if (i > 0) message += ", ";
    message += known[i];
  }
  return message + ")";
}

void Parser::CheckKeys(const toml::table& table, std::span<const std::string_view> known,
                       std::string_view where) const {
  for (const auto& [key, node] : table) {
    // Keys are checked before any value is read, so a misspelt key fails even when its value is
    // well formed.
    if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
      Fail(key.source(), UnknownKeyMessage(key.str(), known, where));
    }
  }
}

std::string Parser::TextOf(const toml::node& node, std::string_view key) const {
  // value_exact takes only a TOML string, so a number or a list given here fails instead of being
  // turned into text.
  const std::optional<std::string> text = node.value_exact<std::string>();
  if (!text) Fail(node.source(), std::string(key) + " must be a text in quotes");
  for (const char c : *text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes below 0x20 and 0x7F are refused, tab and newline included, so Quoted need escape only
    // quotes and backslashes when it writes the text back.
    if (byte < 0x20 || byte == 0x7F) {
      Fail(node.source(), std::string(key) + " holds a control character");
    }
  }
  return *text;
}

double Parser::NumberOf(const toml::node& node, std::string_view key) const {
  // A TOML integer is accepted only where a double holds it exactly. 9007199254740993 (2^53 + 1)
  // converts to ...992, the round trip differs, and the entry fails. The test for >= 2^63 comes
  // first because INT64_MAX rounds up to 2^63, which has no int64 to cast back to.
  if (const std::optional<std::int64_t> whole = node.value_exact<std::int64_t>()) {
    const auto value = static_cast<double>(*whole);
    // Past 2^53 a whole number may have no double of its own.
    if (value >= 0x1p63 || static_cast<std::int64_t>(value) != *whole) {
      Fail(node.source(), std::string(key) + " " + std::to_string(*whole) +
                              " has no exact double; write it as a decimal");
    }
    return value;
  }
  if (const std::optional<double> value = node.value_exact<double>()) {
    // TOML allows inf and nan, but bounds and depths must be finite.
    if (!std::isfinite(*value)) {
      Fail(node.source(), std::string(key) + " must be a finite number, not " + ExactText(*value));
    }
    return *value;
  }
  // Booleans, texts, dates, lists and tables all end here.
  Fail(node.source(), std::string(key) + " must be a number");
}

void Parser::CollectEntries(const toml::key& key, const toml::node& node, bool group,
                            std::vector<Entry>& entries) const {
  // Both [variables] and [groups] must hold tables; a plain key such as variables = 1 fails here,
  // with an example of the right form.
  const toml::table* table = node.as_table();
  if (table == nullptr) {
    Fail(key.source(), "[" + std::string(key.str()) + "] must be a table of " +
                           (group ? "groups" : "variables") + ", such as [" +
                           std::string(key.str()) + (group ? ".soilw]" : ".snoww]"));
  }
  // Nothing is applied yet; each entry keeps only its table pointer and its key's position for the
  // sort in Parse.
  for (const auto& [name, entry] : *table) {
    const toml::table* keys = entry.as_table();
    if (keys == nullptr) {
      Fail(name.source(), "\"" + ShownField(name.str()) + "\" must be a table, such as [" +
                              std::string(key.str()) + "." + ShownField(name.str()) + "]");
    }
    entries.push_back({group, std::string(name.str()), name.source(), keys});
  }
}

std::vector<int> Parser::VariablesOf(const Entry& entry) const {
  // A plain name must be one of kVariableNames, otherwise UnknownNameMessage explains. A pattern
  // is matched against every name and must match at least one.
  if (!IsNamePattern(entry.key)) {
    const std::optional<int> index = ValueIndexOfName(entry.key);
    if (!index) Fail(entry.where, UnknownNameMessage(entry.key));
    return {*index};
  }
  std::vector<int> indices;
  for (int k = 0; k < kValueCount; ++k) {
    if (MatchesNamePattern(entry.key, kVariableNames[static_cast<std::size_t>(k)])) {
      indices.push_back(k);
    }
  }
  if (indices.empty()) Fail(entry.where, "no name matches \"" + ShownField(entry.key) + "\"");
  return indices;
}

std::vector<std::size_t> Parser::GroupsOf(const Entry& entry) const {
  const std::span<const LayerGroupDescription> groups = description_.Groups();
  std::vector<std::size_t> chosen;
  const bool pattern = IsNamePattern(entry.key);
  // Stems are matched exactly or as a pattern, and every matching group is returned, in group
  // order.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (pattern ? MatchesNamePattern(entry.key, groups[g].stem) : entry.key == groups[g].stem) {
      chosen.push_back(g);
    }
  }
  if (!chosen.empty()) return chosen;
  if (pattern) Fail(entry.where, "no group matches \"" + ShownField(entry.key) + "\"");
  std::string message = "unknown group \"" + ShownField(entry.key) + "\"";
  std::string_view closest;
  // A suggestion must be within max(2, length / 3) edits, so longer keys get more slack:
  // "soilwater" (9 letters) allows 3 edits, "soilv" (5) allows 2.
  int best = std::max(2, static_cast<int>(entry.key.size() / 3)) + 1;
  for (const LayerGroupDescription& group : groups) {
    const int distance = EditDistance(entry.key, group.stem);
    if (distance < best) {
      best = distance;
      closest = group.stem;
    }
  }
  if (!closest.empty()) message += " (did you mean " + std::string(closest) + "?)";
  // A key that is not a stem, such as a single layer's name, fails with the stem form as a hint.
  Fail(entry.where, message + "; a group is named by its stem, such as soilw or soil1c");
}

void Parser::Apply(const Entry& entry) {
  // where names the entry in messages, e.g. [groups.soilw], and serves as the context for unknown
  // keys.
  const std::string where = "[" + std::string(entry.group ? kGroupsTable : kVariablesTable) + "." +
                            ShownField(entry.key) + "]";
  const toml::table& table = *entry.table;
  if (entry.group) {
    CheckKeys(table, kGroupKeys, where);
  } else {
    CheckKeys(table, kVariableKeys, where);
  }
  // The name first: a value is no use to a variable that is not there.
  const std::vector<std::size_t> groups = entry.group ? GroupsOf(entry) : std::vector<std::size_t>();
  std::vector<int> variables = entry.group ? std::vector<int>() : VariablesOf(entry);

  // Each key is optional; an unset key stays nullopt and leaves whatever an earlier entry or the
  // built-in description set.
  std::optional<std::string> long_name, units;
  std::optional<double> valid_min, valid_max;
  std::size_t bound_line = static_cast<std::size_t>(entry.where.begin.line);
  if (const toml::node* node = table.get(kLongName)) long_name = TextOf(*node, kLongName);
  if (const toml::node* node = table.get(kUnits)) units = TextOf(*node, kUnits);
  if (const toml::node* node = table.get(kValidMin)) {
    valid_min = NumberOf(*node, kValidMin);
    bound_line = static_cast<std::size_t>(node->source().begin.line);
  }
  if (const toml::node* node = table.get(kValidMax)) {
    valid_max = NumberOf(*node, kValidMax);
    bound_line = std::max(bound_line, static_cast<std::size_t>(node->source().begin.line));
  }
  // Within one entry the bounds must already agree; the check after the layers catches a clash
  // with a bound set by an earlier entry.
  if (valid_min && valid_max && *valid_min > *valid_max) {
    Fail(bound_line, "valid_min " + ExactText(*valid_min) + " is above valid_max " +
                         ExactText(*valid_max));
  }

  std::optional<std::array<double, kGroupSize>> depths;
  if (const toml::node* node = table.get(kDepths)) {
    const toml::array* array = node->as_array();
    // Exactly kGroupSize numbers are needed; a shorter list or a non-list fails with the same
    // message.
    if (array == nullptr || array->size() != static_cast<std::size_t>(kGroupSize)) {
      Fail(node->source(), "depths must be a list of " + std::to_string(kGroupSize) +
                               " numbers, one per layer, such as [0.1, 0.2, ...]");
    }
    depths.emplace();
    // Each depth must be >= 0 and strictly deeper than the one before, so [0.1, 0.1, ...] fails at
    // layer 2. A -0.0 passes, since it is not below 0.
    for (std::size_t n = 0; n < depths->size(); ++n) {
      const toml::node& depth = *array->get(n);
      (*depths)[n] = NumberOf(depth, kDepths);
      if ((*depths)[n] < 0) {
        Fail(depth.source(), "depths: layer " + std::to_string(n + 1) + " at " +
                                 ExactText((*depths)[n]) + " is above the surface (below 0)");
      }
      if (n > 0 && !((*depths)[n] > (*depths)[n - 1])) {
        Fail(depth.source(), "depths not increasing: layer " + std::to_string(n + 1) + " at " +
                                 ExactText((*depths)[n]) + " is not below layer " +
                                 std::to_string(n) + " at " + ExactText((*depths)[n - 1]));
      }
    }
  }

  // Only depths is stored on the group itself. The other keys reach the group's layers because its
  // value indices are added to variables. When a pattern picks several groups, each one gets the
  // same depths.
  for (const std::size_t g : groups) {
    LayerGroupDescription& group = description_.MutableGroup(g);
    if (depths) group.depths = depths;
    variables.insert(variables.end(), group.indices.begin(), group.indices.end());
  }
  // Keys are copied onto each chosen variable, overwriting only what this entry sets. The combined
  // bounds are then checked again, since this entry's valid_min may now sit above an earlier
  // entry's valid_max. The implicit 0 of a non-negative variable is not a bound here, so valid_max
  // = -1 alone passes.
  for (const int k : variables) {
    VariableDescription& variable = description_.MutableVariable(k);
    if (long_name) variable.long_name = *long_name;
    if (units) variable.units = *units;
    if (valid_min) variable.valid_min = valid_min;
    if (valid_max) variable.valid_max = valid_max;
    if (variable.valid_min && variable.valid_max && *variable.valid_min > *variable.valid_max) {
      Fail(bound_line, std::string(variable.name) + ": valid_min " +
                           ExactText(*variable.valid_min) + " is above valid_max " +
                           ExactText(*variable.valid_max) + " (set by an earlier entry)");
    }
  }
}

StateDescription Parser::Parse(std::string_view text) {
  // root must outlive every Apply, since each Entry points into it.
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& error) {
    // A syntax error carries its own region, so it gets the same file:line form as every other
    // failure.
    Fail(error.source(), std::string(error.description()));
  }
  // An empty where leaves " in ..." out of the message for top-level keys.
  CheckKeys(root, kTopKeys, "");
  std::vector<Entry> entries;
  for (const auto& [key, node] : root) {
    // CheckKeys has already limited the root to the two top tables, so any key that is not groups
    // is variables.
    CollectEntries(key, node, key.str() == kGroupsTable, entries);
  }
  // In the order of the file, which the tables do not keep.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // source_position orders by line, then by column.
    return a.where.begin < b.where.begin;
  });
  for (const Entry& entry : entries) Apply(entry);
  return std::move(description_);
}

// A TOML basic string: quotes and backslashes escaped (a description holds
// no control character).
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// What the names tell of `variable`, for the comment over its table.
std::string FactsComment(const StateDescription& description, const VariableDescription& variable) {
  // Builds "# kind, place[, zone Z][, companion of POOL][; counterpart N][; cannot be negative][;
  // annual maximum]" with a trailing newline, which callers trim or slice.
  std::string comment = "# ";
  comment += KindName(variable.kind);
  comment += ", ";
  comment += PlaceName(variable.place);
  if (!variable.zone.empty()) comment += ", zone " + std::string(variable.zone);
  if (variable.companion != Companion::kNone) {
    comment += ", " + std::string(CompanionName(variable.companion));
    if (variable.companion_of != kNoVariable) {
      comment += " of " + std::string(description.Variable(variable.companion_of).name);
    }
  }
  if (variable.counterpart != kNoVariable) {
    comment += "; counterpart " + std::string(description.Variable(variable.counterpart).name);
  }
  if (variable.non_negative) comment += "; cannot be negative";
  if (variable.annual_maximum) comment += "; annual maximum";
  return comment + "\n";
}

// The keys of one variable (or, for a group, of the layers that all
// agree), each "key = value" line where set; the unset texts as comments
// when `placeholders`.
struct Keys {
  std::optional<std::string> long_name, units;
  std::optional<double> valid_min, valid_max;

  // An empty text counts as unset, so it gets the commented placeholder and not long_name = "".
  // valid_min is the stored bound and not Minimum(), so the implicit 0 of a non-negative variable
  // is never written.
  static Keys Of(const VariableDescription& variable) {
    Keys keys;
    if (!variable.long_name.empty()) keys.long_name = variable.long_name;
    if (!variable.units.empty()) keys.units = variable.units;
    keys.valid_min = variable.valid_min;
    keys.valid_max = variable.valid_max;
    return keys;
  }

  // Unset bounds get no placeholder line; only the texts do.
  void Append(std::string& text, bool placeholders) const {
    const auto text_line = [&](std::string_view key, const std::optional<std::string>& value) {
      if (value) {
        text += std::string(key) + " = " + Quoted(*value) + "\n";
      } else if (placeholders) {
        text += "# " + std::string(key) + " = \"\"\n";
      }
    };
    const auto number_line = [&](std::string_view key, const std::optional<double>& value) {
      if (value) text += std::string(key) + " = " + ExactText(*value) + "\n";
    };
    text_line(kLongName, long_name);
    text_line(kUnits, units);
    number_line(kValidMin, valid_min);
    number_line(kValidMax, valid_max);
  }
};

// Bit for bit, so that a -0 bound stays itself.
bool SameNumber(const std::optional<double>& a, const std::optional<double>& b) {
  // Two unset bounds count as the same.
  return a.has_value() == b.has_value() && (!a || ExactText(*a) == ExactText(*b));
}

}  // namespace

std::string DescriptionFileText(const StateDescription& description) {
  std::string text =
      "# The state description of a restart file (restart-tool describe). Kinds and places\n"
      "# come from the variables' names; give long_name, units, valid_min and valid_max per\n"
      "# [variables.NAME] or [variables.\"PATTERN\"], for a group's ten layers per\n"
      "# [groups.STEM], with the layers' depths in metres (ten, increasing downwards). Later\n"
      "# entries override earlier ones. Use it with --description FILE or RESTART_DESCRIPTION.\n";
  // Only groups[next_group] is checked against k, so the groups are met in the order of their
  // first index.
  std::size_t next_group = 0;
  const std::span<const LayerGroupDescription> groups = description.Groups();
  for (int k = 0; k < kValueCount; ++k) {
    const VariableDescription& variable = description.Variable(k);
    if (next_group < groups.size() && groups[next_group].indices.front() == k) {
      const LayerGroupDescription& group = groups[next_group++];
      const VariableDescription& first = description.Variable(group.indices.front());
      const VariableDescription& last = description.Variable(group.indices.back());
      text += "\n[groups." + std::string(group.stem) + "]\n";
      std::string facts = FactsComment(description, first);
      // The facts line loses its newline so that "; FIRST to LAST" can follow on the same line.
      text += facts.substr(0, facts.size() - 1) + "; " + std::string(first.name) + " to " +
              std::string(last.name) + "\n";
      // A key goes to the group when every layer has it alike.
      Keys common = Keys::Of(first);
      std::vector<Keys> layers;
      for (const int index : group.indices) {
        const Keys keys = Keys::Of(description.Variable(index));
        // A key drops out of common as soon as any layer differs from the first layer. A key unset
        // on every layer stays unset and becomes a placeholder.
        if (keys.long_name != common.long_name) common.long_name.reset();
        if (keys.units != common.units) common.units.reset();
        if (!SameNumber(keys.valid_min, common.valid_min)) common.valid_min.reset();
        if (!SameNumber(keys.valid_max, common.valid_max)) common.valid_max.reset();
        layers.push_back(keys);
      }
      common.Append(text, true);
      if (group.depths) {
        text += std::string(kDepths) + " = [";
        for (std::size_t n = 0; n < group.depths->size(); ++n) {
          if (n > 0) text += ", ";
          text += ExactText((*group.depths)[n]);
        }
        text += "]\n";
      } else {
        // kGroupSize * 3 - 2 dots, which is 28 for ten layers.
        text += "# depths = [" + std::string(kGroupSize * 3 - 2, '.') + "]\n";
      }
      // A layer gets its own table only for keys that the group table could not carry, and a layer
      // with nothing left is skipped. These tables follow the group's table, so on reading they
      // are applied after it.
      for (std::size_t n = 0; n < layers.size(); ++n) {
        Keys own = layers[n];
        if (common.long_name) own.long_name.reset();
        if (common.units) own.units.reset();
        if (common.valid_min) own.valid_min.reset();
        if (common.valid_max) own.valid_max.reset();
        if (!own.long_name && !own.units && !own.valid_min && !own.valid_max) continue;
        text += "\n[variables." + std::string(description.Variable(group.indices[n]).name) + "]\n";
        own.Append(text, false);
      }
      // The loop resumes after the group's last index, since the group's layers were written
      // above.
      k = group.indices.back();
      continue;
    }
    text += "\n[variables." + std::string(variable.name) + "]\n";
    // The row is the value number + 1, and substr(2) drops the "# " already written.
    text += "# row " + std::to_string(k + 1) + ": " + FactsComment(description, variable).substr(2);
    Keys::Of(variable).Append(text, true);
  }
  return text;
}

// A fresh Parser for each call, since Parse moves its description out.
StateDescription ParseDescription(std::string_view text, std::string_view source) {
  return Parser(source).Parse(text);
}

}  // namespace restart
