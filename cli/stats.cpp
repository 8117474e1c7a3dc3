// restart-tool stats: an ensemble's figures per state variable and per
// ten-layer group's total: count, mean, standard deviation, minimum and
// maximum with the member holding each (restart/numerics/ensemble_stats.h
// says how they are made); the mean and the spread also as restart files.
//   table  aligned: name, count, mean, sd, min, min_member, max, max_member
//   tsv    the same columns, tab-separated, one header line
//   csv    the same, comma-separated; a member's path quoted where needed
//   json   [{"name": "soilw1", "count": 50, "mean": 0.25, "sd": 0.01,
//            "min": 0.23, "min_member": "ens/m01.rst", ...}, ...]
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
#include "cli/json_text.h"
#include "cli/restart_io.h"
#include "cli/text_table.h"
#include "restart/base/shown_field.h"
#include "restart/base/shown_text.h"
#include "restart/files/restart_file.h"
#include "restart/numerics/ensemble_stats.h"
#include "restart/record/record_layout.h"
#include "restart/text/exact_text.h"

namespace restart::cli {
namespace {

// The parsed command line. DeclareStats fills it and RunOver hands it to RunStats. When mean_file
// or spread_file is unset, that file is not written.
struct StatsOptions {
  FileArguments files;
  std::vector<std::string> names;
  ListingFormat format = ListingFormat::kTable;
  std::optional<std::string> mean_file;
  std::optional<std::string> spread_file;
};

// One output row. Its figures are copied either from one variable or from one group's totals.
struct StatsRow {
  std::string_view name;
  EnsembleFigures figures;
};


// The member's path for a row: empty where no member holds the extreme.
std::string_view MemberOf(const EnsembleStates& ensemble, const EnsembleFigures& figures,
                          std::size_t member) {
  // When count is 0, no member holds a finite value. The member index is then not used, and the
  // cell stays empty rather than indexing `paths`.
  return figures.count == 0 ? std::string_view() : std::string_view(ensemble.paths[member]);
}

// A row's texts; `shown` escapes the members' control bytes, so that a
// line end in a path cannot forge a row of the aligned table.
std::vector<std::string> Cells(const EnsembleStates& ensemble, const StatsRow& row, bool shown) {
  // The eight cells must follow the order of `headings` in AppendRows. The tsv and csv writer
  // picks the path columns by heading name at the same index.
  const EnsembleFigures& f = row.figures;
  const auto member = [&](std::size_t index) {
    const std::string_view path = MemberOf(ensemble, f, index);
    return shown ? ShownText(path) : std::string(path);
  };
  return {std::string(row.name), std::to_string(f.count), ExactText(f.mean), ExactText(f.sd),
          ExactText(f.min),      member(f.min_member),
          ExactText(f.max),      member(f.max_member)};
}

// Writes every row in the chosen format. Rows arrive already filtered and in record order.
void AppendRows(std::string& text, ListingFormat format, const EnsembleStates& ensemble,
                const std::vector<StatsRow>& rows) {
  // A heading ending in "_member" marks a column of member paths. Only those columns can hold a
  // delimiter or quote.
  const std::vector<std::string> headings = {"name", "count", "mean", "sd",
                                             "min",  "min_member", "max", "max_member"};
  switch (format) {
    // The aligned table needs every width before its header, so each row's cells are built twice:
    // once to measure, once to write.
    case ListingFormat::kTable: {
      std::vector<TableColumn> columns;
      for (const std::string& heading : headings) columns.push_back({heading, Align::kLeft});
      AlignedColumns aligned(columns);
      for (const StatsRow& row : rows) aligned.Measure(Cells(ensemble, row, true));
      aligned.AppendHeader(text);
      for (const StatsRow& row : rows) aligned.AppendRow(text, Cells(ensemble, row, true));
      return;
    }
    case ListingFormat::kTsv:
    case ListingFormat::kCsv: {
      const char delimiter = format == ListingFormat::kTsv ? '\t' : ',';
      const auto append_line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
          if (i > 0) text += delimiter;
          const bool path = headings[i].ends_with("_member");
          // In csv, paths are quoted where needed. In tsv they go out raw, because RunStats
          // already failed any path holding a tab or a line break.
          if (path && format == ListingFormat::kCsv) {
            AppendCsvField(text, cells[i]);
          } else {
            text += cells[i];  // names, counts and value texts hold no delimiter
          }
        }
        text += '\n';
      };
      append_line(headings);
      // These rows use raw paths (shown = false); only the aligned table escapes control bytes.
      for (const StatsRow& row : rows) append_line(Cells(ensemble, row, false));
      return;
    }
    case ListingFormat::kJson: {
      JsonObjectList json;
      JsonObjectList::Open(text);
      for (const StatsRow& row : rows) {
        const EnsembleFigures& f = row.figures;
        json.Next(text);
        text += "\"name\": \"" + std::string(row.name) + "\", \"count\": " + std::to_string(f.count);
        const auto value = [&](std::string_view key, double number) {
          text += ", \"" + std::string(key) + "\": ";
          AppendJsonValue(text, number);
        };
        // A member is null when count is 0. Otherwise it is a JSON string, escaped by
        // AppendJsonString.
        const auto member = [&](std::string_view key, std::size_t index) {
          text += ", \"" + std::string(key) + "\": ";
          if (f.count == 0) {
            text += "null";
          } else {
            AppendJsonString(text, ensemble.paths[index]);
          }
        };
        // Non-finite figures become strings through AppendJsonValue. For example, the sd of a
        // one-member ensemble is NaN, so it is written as a string.
        value("mean", f.mean);
        value("sd", f.sd);
        value("min", f.min);
        member("min_member", f.min_member);
        value("max", f.max);
        member("max_member", f.max_member);
      }
      json.Close(text);
      return;
    }
  }
}

// A file that fails is reported and left out (exit status 1); --mean and
// --spread are then not written, since they would not be the ensemble's.
int RunStats(const StatsOptions& options, CommandOutput& output) {
  FileSource files = FilesOf(options.files);
  std::vector<bool> chosen;
  // An unknown name turns into a UsageError, which means exit status 2 and a hint to --help.
  try {
    chosen = ChosenStatisticsEntries(options.names);
  } catch (const EUnknownName& unknown) {
    throw UsageError("--names: " + unknown.Message());
  }
  EnsembleStates ensemble;
  // ForEachFile reports each file whose work throws and leaves it out. It returns how many files
  // failed.
  const std::size_t failed = ForEachFile(files, "stats", output, [&](const std::string& path) {
    // This check runs before reading, so a tsv-unsafe path fails its own file and counts in
    // `failed`.
    if (options.format == ListingFormat::kTsv &&
        path.find_first_of("\t\r\n") != std::string::npos) {
      throw ToolError(ShownField(path) + ": a tab or line break in the path, which tsv cannot hold");
    }
    AppendMember(ensemble, path);
  });
  // When every file failed, nothing is listed and the run ends with an error.
  if (ensemble.paths.empty()) throw ToolError("no member could be read");

  const std::span<const StatisticsEntry> entries = StatisticsEntries();
  // Every variable, listed or not, for --mean and --spread; the groups'
  // totals member by member, in a table of their own.
  const std::vector<EnsembleFigures> variables = MeasureEnsembleRows(ensemble.values, kValueCount);
  const std::span<const NameGroup> groups = NameGroups();
  // Totals are laid out member by member, each member's groups in order. Element m * groups.size()
  // + g is member m's total of group g. For example, 50 members and 3 groups give 150 elements,
  // which is exactly what is reserved.
  std::vector<double> totals;
  totals.reserve(ensemble.paths.size() * groups.size());
  for (std::size_t m = 0; m < ensemble.paths.size(); ++m) {
    for (const NameGroup& group : groups) totals.push_back(GroupTotal(ensemble.Record(m), group));
  }
  const std::vector<EnsembleFigures> group_figures = MeasureEnsembleRows(totals, groups.size());
  std::vector<StatsRow> rows;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const StatisticsEntry& entry = entries[e];
    if (!chosen[e]) continue;
    if (entry.group != nullptr) {
      // entry.group points into NameGroups(), so subtracting the span's start gives the group's
      // index.
      const auto group = static_cast<std::size_t>(entry.group - groups.data());
      rows.push_back({entry.name, group_figures[group]});
    } else {
      rows.push_back({entry.name, variables[static_cast<std::size_t>(entry.value_index)]});
    }
  }
  // These are the two records written by --mean and --spread: one mean and one sd for each value.
  std::vector<double> means(kValueCount);
  std::vector<double> spreads(kValueCount);
  for (std::size_t k = 0; k < variables.size(); ++k) {
    means[k] = variables[k].mean;
    spreads[k] = variables[k].sd;
  }
  // The listing is appended before the failure check below, so it comes out even when the files
  // are then refused.
  AppendRows(output.out, options.format, ensemble, rows);

  const bool writes = options.mean_file || options.spread_file;
  // For example, 2 failures among 50 files gives "2 of 50". ensemble.paths holds only the members
  // that were read.
  if (writes && failed > 0) {
    throw ToolError(std::to_string(failed) + " of " + std::to_string(failed + ensemble.paths.size()) +
                    " files could not be read; --mean and --spread not written");
  }
  // Both refusals come before either write, so a --spread that names a member also keeps --mean
  // from being written.
  if (options.mean_file) RefuseMemberAsOutput("--mean", *options.mean_file, ensemble, "members");
  if (options.spread_file) RefuseMemberAsOutput("--spread", *options.spread_file, ensemble, "members");
  if (options.mean_file) ReplaceRecord(*options.mean_file, means);
  if (options.spread_file) ReplaceRecord(*options.spread_file, spreads);
  // This status is reached only when nothing had to be written or no file failed.
  return failed == 0 ? kExitSuccess : kExitSome;
}

CommandRun DeclareStats(CLI::App& command) {
  auto options = std::make_shared<StatsOptions>();
  AddFileArguments(command, options->files, CompleteRecordHelp("the members"), "Also the members");
  AddNames(command, options->names,
           "Rows: names, group stems (soil1c: the total of its ten layers) or patterns (soil1c* "
           "gives the layers and their total), comma-separated or repeated (default: all)",
           "PATTERN");
  AddFormat<ListingFormat>(command, kListingFormats, &options->format);
  AddFile(command, "--mean", options->mean_file,
          "Also write the members' mean of every variable as a restart file")
      ->type_name("OUT");
  AddFile(command, "--spread", options->spread_file,
          "Also write the members' standard deviation of every variable as a restart file")
      ->type_name("OUT");
  // The footer states the rules RunStats and the ensemble figures follow: finite values only, n -
  // 1, the first member holding an extreme, and the exit statuses.
  command.footer(
      "One row per variable, and per ten-layer group (named by its stem: soilw, soil1c, NH4) the "
      "total of its layers, in record order: how many members have a finite value (NaN and "
      "infinite values are left out), the mean (the exact sum divided by the count, rounded "
      "once), the sample standard deviation (n - 1; NaN for fewer than 2), the minimum and "
      "maximum and the first member holding each. --mean and --spread replace only a file of "
      "exactly " + ValueCountText() + " values (or create one), never a member. A member that "
      "cannot be read is reported and left out; the files are then not written. Exit status 0 "
      "when every member is in, 1 when some failed, 2 on error.");
  return RunOver(options, RunStats);
}

}  // namespace

// The entry that registers "stats" with its one-line summary and DeclareStats.
CommandEntry StatsCommand() {
  return {"stats", "An ensemble's count, mean, standard deviation and extremes per variable",
          DeclareStats};
}

}  // namespace restart::cli
