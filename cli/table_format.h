// The listing of `restart-tool table`: one row per file, its path first,
// then one column per chosen state variable, in exact value texts.
//   csv   header "file,soilw1,soilw2"; a path with a delimiter, a quote or
//         a line end in double quotes
//   tsv   header "file\tsoilw1\tsoilw2"; a path with a tab or a line end
//         cannot be written (tsv has no quoting) and fails its file
//   json  [{"file": "a.rst", "soilw1": 0.25, "soilw2": "nan"}, ...]; the
//         path as a JSON string, bytes that are no UTF-8 as U+FFFD
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/show_format.h"

namespace restart::cli {

// Every format of the table by the name the command line gives it, the
// default first.
inline constexpr ShowFormatName kTableFormatNames[] = {
    {"csv", ShowFormat::kCsv},
    {"tsv", ShowFormat::kTsv},
    {"json", ShowFormat::kJson},
};

class TableWriter {
 public:
  // Columns: value numbers in file order. Precondition: `format` is one of
  // kTableFormatNames.
  TableWriter(ShowFormat format, std::vector<int> columns);

  // The header (csv, tsv) or the opening bracket (json).
  void Begin(std::string& text) const;

  // Why `path` cannot be a row in this format, or empty.
  std::string PathProblem(std::string_view path) const;

  // Appends the row of the file `path`. Preconditions: PathProblem(path) is
  // empty; `values` hold every chosen column.
  void AppendRow(std::string& text, std::string_view path, std::span<const double> values);

  void End(std::string& text) const;

 private:
  ShowFormat format_;
  std::vector<int> columns_;
  JsonObjectList json_;
};

}  // namespace restart::cli
