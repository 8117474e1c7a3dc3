#include "cli/csv.h"

#include <algorithm>
#include <optional>

#include "restart/base/ascii.h"
#include "restart/record/record_layout.h"
#include "restart/record/value_labels.h"
#include "restart/record/variable_names.h"
#include "restart/text/exact_text.h"

namespace restart::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDelimiters = ",;\t";
// How many missing names a message lists before it says "and N more".
constexpr std::size_t kMissingNamesListed = 5;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view field) {
  while (!field.empty() && IsBlank(field.front())) field.remove_prefix(1);
  while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
  return field;
}

// The fields of one line, read one at a time, so that a line of millions of
// fields costs no memory beyond the fields kept: split at `delimiter`; a
// field in double quotes may hold the delimiter and "" for a quote; blanks
// outside quotes are dropped. A line has at least one field.
class FieldCursor {
 public:
  FieldCursor(std::string_view line, char delimiter, int line_number)
      : line_(line), delimiter_(delimiter), line_number_(line_number) {}

  // Reads the next field into `*field` (or past it, when null); false after
  // the last. Raises CsvError for a quoted field without its end quote or
  // with text after it.
  bool Next(std::string* field) {
    if (done_) return false;
    if (field != nullptr) field->clear();
    i_ = SkipBlanks(i_);
    if (i_ < line_.size() && line_[i_] == '"') {
      for (++i_;; ++i_) {
        if (i_ >= line_.size()) throw CsvError(line_number_, "unterminated quoted field");
        if (line_[i_] == '"') {
          if (i_ + 1 >= line_.size() || line_[i_ + 1] != '"') break;
          ++i_;  // "" stands for one quote
        }
        if (field != nullptr) *field += line_[i_];
      }
      i_ = SkipBlanks(i_ + 1);
      if (i_ < line_.size() && line_[i_] != delimiter_) {
        throw CsvError(line_number_, "text after a quoted field");
      }
    } else {
      const std::size_t end = std::min(line_.find(delimiter_, i_), line_.size());
      if (field != nullptr) *field = TrimBlanks(line_.substr(i_, end - i_));
      i_ = end;
    }
    if (i_ >= line_.size()) {
      done_ = true;
    } else {
      ++i_;  // past the delimiter
    }
    return true;
  }

 private:
  std::size_t SkipBlanks(std::size_t i) const {
    while (i < line_.size() && IsBlank(line_[i]) && line_[i] != delimiter_) ++i;
    return i;
  }

  std::string_view line_;
  char delimiter_;
  int line_number_;
  std::size_t i_ = 0;
  bool done_ = false;
};

struct Columns {
  char delimiter = ',';
  std::size_t count = 0;
  std::size_t name = 0;
  std::size_t value = 0;
};

Columns ReadHeader(std::string_view line, int line_number) {
  Columns columns;
  const std::size_t first = line.find_first_of(kDelimiters);
  if (first != std::string_view::npos) columns.delimiter = line[first];
  // The whole line is split before its columns are looked at, as any line
  // is: a broken quote anywhere is reported before a column.
  for (FieldCursor all(line, columns.delimiter, line_number); all.Next(nullptr);) ++columns.count;
  std::optional<std::size_t> name, value, row;
  FieldCursor fields(line, columns.delimiter, line_number);
  std::string field;
  for (std::size_t i = 0; fields.Next(&field); ++i) {
    const std::string column = AsciiLowered(field);
    std::optional<std::size_t>* slot = column == "name"    ? &name
                                       : column == "value" ? &value
                                       : column == "row"   ? &row
                                                           : nullptr;
    if (slot == nullptr) {
      throw CsvError(line_number,
                     "unknown column \"" + ShownField(field) + "\" (expected name,value)");
    }
    if (slot->has_value()) throw CsvError(line_number, "column \"" + column + "\" given twice");
    *slot = i;
  }
  if (!name || !value) throw CsvError(line_number, "the header needs the columns name,value");
  columns.name = *name;
  columns.value = *value;
  return columns;
}

std::string MissingNamesMessage(const std::vector<int>& first_line) {
  std::vector<std::string_view> missing;
  for (int k = 0; k < kValueCount; ++k) {
    if (first_line[k] == 0) missing.push_back(kVariableNames[k]);
  }
  std::string message = std::to_string(missing.size()) +
                        (missing.size() == 1 ? " name missing: " : " names missing: ");
  for (std::size_t i = 0; i < std::min(missing.size(), kMissingNamesListed); ++i) {
    if (i > 0) message += ", ";
    message += missing[i];
  }
  if (missing.size() > kMissingNamesListed) {
    message += " and " + std::to_string(missing.size() - kMissingNamesListed) + " more";
  }
  return message;
}

}  // namespace

std::string RestartCsv(std::span<const double> values) {
  std::string text(kRestartCsvHeader);
  text += '\n';
  text.reserve(values.size() * 32);
  for (std::size_t k = 0; k < values.size(); ++k) {
    text += DisplayName(k);
    text += ',';
    text += ExactText(values[k]);
    text += '\n';
  }
  return text;
}

bool IsRestartCsvText(std::string_view text) {
  if (text.empty()) return true;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (!text.starts_with(kRestartCsvHeader)) return false;
  const std::string_view end = text.substr(kRestartCsvHeader.size());
  return end.starts_with("\n") || end.starts_with("\r\n");
}

void AppendCsvField(std::string& text, std::string_view field) {
  const bool quoted = field.find_first_of("\",;\t\r\n") != std::string_view::npos ||
                      (!field.empty() && (IsBlank(field.front()) || IsBlank(field.back())));
  if (!quoted) {
    text += field;
    return;
  }
  text += '"';
  for (const char c : field) {
    if (c == '"') text += '"';
    text += c;
  }
  text += '"';
}

std::string_view NextLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::vector<double> ParseRestartCsv(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<double> values(kValueCount);
  std::vector<int> first_line(kValueCount, 0);  // 0: not seen yet
  std::optional<Columns> columns;
  std::string name, value_text;  // of the line at hand
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::string_view line = NextLine(text);
    if (TrimBlanks(line).empty()) continue;

    if (!columns) {
      columns = ReadHeader(line, line_number);
      continue;
    }
    // Only the name and the value are kept; the other fields are counted.
    std::size_t count = 0;
    for (FieldCursor fields(line, columns->delimiter, line_number);
         fields.Next(count == columns->name    ? &name
                     : count == columns->value ? &value_text
                                               : nullptr);) {
      ++count;
    }
    if (count != columns->count) {
      throw CsvError(line_number, "expected " + std::to_string(columns->count) + " fields, found " +
                                      std::to_string(count));
    }
    const std::optional<int> index = ValueIndexOfName(name);
    if (!index) throw CsvError(line_number, UnknownNameMessage(name));
    if (first_line[*index] != 0) {
      throw CsvError(line_number, "duplicate name \"" + name + "\" (first on line " +
                                      std::to_string(first_line[*index]) + ")");
    }
    const ParsedValue parsed = ParseExactText(value_text);
    if (parsed.problem) {
      throw CsvError(line_number, "value \"" + ShownField(value_text) + "\" of " + name + " is " +
                                      std::string(ProblemText(*parsed.problem)));
    }
    values[*index] = parsed.value;
    first_line[*index] = line_number;
  }
  if (!columns) throw CsvError(1, "no header line (expected name,value)");
  if (std::count(first_line.begin(), first_line.end(), 0) > 0) {
    throw CsvError(0, MissingNamesMessage(first_line));
  }
  return values;
}

}  // namespace restart::cli
