// restart-tool table: one row per file, its path first, then one column per
// chosen state variable, in exact value texts.
//   csv   header "file,soilw1,soilw2"; a path with a delimiter, a quote or
//         a line end in double quotes
//   tsv   header "file\tsoilw1\tsoilw2"; a path with a tab or a line end
//         cannot be written (tsv has no quoting) and fails its file
//   json  [{"file": "a.rst", "soilw1": 0.25, "soilw2": "nan"}, ...]; the
//         path as a JSON string, each byte that is no UTF-8 as \udcNN
//         (json_text.h)
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv.h"
#include "cli/each_file.h"
#include "cli/file_arguments.h"
#include "restart/text/exact_text.h"
#include "cli/json_text.h"
#include "cli/restart_io.h"
#include "restart/record/record_layout.h"
#include "restart/record/variable_names.h"

namespace restart::cli {
namespace {

enum class TableFormat { kCsv, kTsv, kJson };

constexpr FormatName<TableFormat> kTableFormats[] = {
    {"csv", TableFormat::kCsv},
    {"tsv", TableFormat::kTsv},
    {"json", TableFormat::kJson},
};

constexpr std::string_view kPathColumn = "file";

// The rows of the FILE arguments and then of the list (--files-from; "-":
// standard input; one path per line, a "\r" before the line end dropped,
// empty lines skipped), in that order; the columns named or matched by
// `names` (all when empty), in file order.
struct TableOptions {
  FileArguments files;
  std::vector<std::string> names;
  TableFormat format = TableFormat::kCsv;
  bool partial = false;
};

class TableWriter {
 public:
  // Columns: value numbers in file order.
  TableWriter(TableFormat format, std::vector<int> columns)
      : format_(format), columns_(std::move(columns)) {}

  // The header (csv, tsv) or the opening bracket (json).
  void Begin(std::string& text) const {
    if (format_ == TableFormat::kJson) {
      JsonObjectList::Open(text);
      return;
    }
    text += kPathColumn;
    for (const int index : columns_) {
      text += Delimiter();
      text += kVariableNames[index];
    }
    text += '\n';
  }

  // Why `path` cannot be a row in this format, or empty.
  std::string PathProblem(std::string_view path) const {
    if (format_ == TableFormat::kTsv && path.find_first_of("\t\r\n") != std::string_view::npos) {
      return "a tab or line break in the path, which tsv cannot hold";
    }
    return {};
  }

  // Appends the row of the file `path`. Preconditions: PathProblem(path) is
  // empty; `values` hold every chosen column.
  void AppendRow(std::string& text, std::string_view path, std::span<const double> values) {
    switch (format_) {
      case TableFormat::kCsv:
      case TableFormat::kTsv:
        if (format_ == TableFormat::kCsv) {
          AppendCsvField(text, path);
        } else {
          text += path;
        }
        for (const int index : columns_) {
          text += Delimiter();
          AppendExactText(text, values[index]);
        }
        text += '\n';
        break;
      case TableFormat::kJson:
        json_.Next(text);
        text += '"';
        text += kPathColumn;
        text += "\": ";
        AppendJsonString(text, path);
        for (const int index : columns_) {
          text += ", \"";
          text += kVariableNames[index];  // names hold nothing to escape
          text += "\": ";
          AppendJsonValue(text, values[index]);
        }
        break;
    }
  }

  void End(std::string& text) const {
    if (format_ == TableFormat::kJson) json_.Close(text);
  }

 private:
  char Delimiter() const { return format_ == TableFormat::kTsv ? '\t' : ','; }

  TableFormat format_;
  std::vector<int> columns_;
  JsonObjectList json_;
};

// A file that fails, that is not one complete record (unless --partial),
// or that holds too few values for a chosen column, is reported and its row
// left out; the status is then kExitSome.
int RunTable(const TableOptions& options, CommandOutput& output) {
  std::vector<int> columns;
  if (options.names.empty()) {
    for (int k = 0; k < kValueCount; ++k) columns.push_back(k);
  } else {
    columns = ValueIndicesOfNames(options.names);
  }
  // The list is read as the rows go out, a line at a time.
  FileSource files = FilesOf(options.files);
  // Only the values up to the last chosen column are read.
  const auto needed = static_cast<std::size_t>(columns.back()) + 1;
  std::vector<double> buffer(needed);
  TableWriter writer(options.format, columns);
  writer.Begin(output.out);
  const std::size_t failed = ForEachFile(files, "table", output, [&](const std::string& path) {
    if (const std::string problem = writer.PathProblem(path); !problem.empty()) {
      throw ToolError(ShownField(path) + ": " + problem);
    }
    const std::uint32_t fragment_bytes = ReadRecordPrefix(
        path, columns, buffer, options.partial ? Partial::kAllowed : Partial::kRefused);
    output.Warn(FragmentWarning(path, fragment_bytes));
    writer.AppendRow(output.out, path, buffer);
  });
  writer.End(output.out);
  return failed == 0 ? kExitSuccess : kExitSome;
}

CommandRun DeclareTable(CLI::App& command) {
  auto options = std::make_shared<TableOptions>();
  AddFileArguments(command, options->files, "Restart files, one row each", "Also the files");
  AddNames(command, options->names,
           "Columns: names or patterns such as soilw* (* ? [a-z]), comma-separated, in file order "
           "whatever the order given (default: all " + ValueCountText() + ")",
           "NAMES");
  command.add_flag("--partial", options->partial,
                   "Also list files that are not one complete record of " + ValueCountText() +
                       " values (fewer or more values, trailing bytes): the values there are, up "
                       "to the last chosen column");
  AddFormat<TableFormat>(command, kTableFormats, &options->format);
  command.footer("The first column is the file's path as given. A file that cannot be read, that "
                 "is not one complete record of " + ValueCountText() +
                 " values (without --partial), or that holds fewer values than a chosen column "
                 "needs, is reported on stderr and its row left out; the others go on. Exit "
                 "status 0 when every file is listed, 1 when some failed, 2 on a usage error.");
  return RunOver(options, RunTable);
}

}  // namespace

CommandEntry TableCommand() {
  return {"table", "One row per file, one column per chosen value: csv, tsv or json", DeclareTable};
}

}  // namespace restart::cli
