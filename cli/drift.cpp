// restart-tool drift: the change per pool between two restart files of a
// spin-up, a ten-element group summed over its layers, against a threshold
// that batch scripts branch on.
//   table  aligned: name, a, b, change, relative (and exceeds, with --max-rel)
//   tsv    the same columns, tab-separated, one header line
//   csv    the same, comma-separated
//   json   [{"name": "soil1c", "a": 5500, "b": 5505, "change": 5,
//            "relative": 0.000909...}, ...]
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/json_text.h"
#include "cli/restart_io.h"
#include "cli/text_table.h"
#include "restart/numerics/drift.h"
#include "restart/text/exact_text.h"
#include "restart/text/shown_field.h"
#include "restart/record/variable_names.h"

namespace restart::cli {
namespace {

struct DriftOptions {
  std::string a;
  std::string b;
  std::optional<std::string> years;
  std::optional<std::string> max_relative;
  std::vector<std::string> names;
  ListingFormat format = ListingFormat::kTable;
};

// The number given for `option`: an exact value text of a finite number,
// above 0 or (with `zero_allowed`) at least 0.
double ParseLimit(const std::string& option, const std::string& text, bool zero_allowed) {
  const ParsedValue parsed = ParseExactText(text);
  if (parsed.problem || !std::isfinite(parsed.value) || parsed.value < 0 ||
      (parsed.value == 0 && !zero_allowed)) {
    throw UsageError(option + ": \"" + ShownField(text) + "\" is not a number " +
                     (zero_allowed ? ">= 0" : "> 0"));
  }
  return parsed.value;
}

struct DriftRow {
  std::string_view name;
  Drift drift;
  std::optional<bool> exceeds;  // with --max-rel
};

std::vector<std::string> Headings(bool per_year, bool limited) {
  std::vector<std::string> headings = {"name", "a", "b", per_year ? "change_per_year" : "change",
                                       per_year ? "relative_per_year" : "relative"};
  if (limited) headings.emplace_back("exceeds");
  return headings;
}

std::vector<std::string> Cells(const DriftRow& row) {
  std::vector<std::string> cells = {std::string(row.name), ExactText(row.drift.a),
                                    ExactText(row.drift.b), ExactText(row.drift.change),
                                    ExactText(row.drift.relative)};
  if (row.exceeds) cells.emplace_back(*row.exceeds ? "yes" : "no");
  return cells;
}

void AppendRows(std::string& text, ListingFormat format, const std::vector<std::string>& headings,
                const std::vector<DriftRow>& rows) {
  switch (format) {
    case ListingFormat::kTable: {
      std::vector<TableColumn> columns;
      for (const std::string& heading : headings) columns.push_back({heading, Align::kLeft});
      AlignedColumns aligned(columns);
      for (const DriftRow& row : rows) aligned.Measure(Cells(row));
      aligned.AppendHeader(text);
      for (const DriftRow& row : rows) aligned.AppendRow(text, Cells(row));
      return;
    }
    case ListingFormat::kTsv:
    case ListingFormat::kCsv: {
      const char delimiter = format == ListingFormat::kTsv ? '\t' : ',';
      const auto append_line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
          if (i > 0) text += delimiter;
          text += cells[i];  // names and value texts hold no delimiter
        }
        text += '\n';
      };
      append_line(headings);
      for (const DriftRow& row : rows) append_line(Cells(row));
      return;
    }
    case ListingFormat::kJson: {
      JsonObjectList json;
      JsonObjectList::Open(text);
      for (const DriftRow& row : rows) {
        json.Next(text);
        const double values[] = {row.drift.a, row.drift.b, row.drift.change, row.drift.relative};
        text += "\"name\": \"" + std::string(row.name) + "\"";
        for (std::size_t i = 0; i < std::size(values); ++i) {
          text += ", \"" + headings[i + 1] + "\": ";
          AppendJsonValue(text, values[i]);
        }
        if (row.exceeds) text += std::string(", \"exceeds\": ") + (*row.exceeds ? "true" : "false");
      }
      json.Close(text);
      return;
    }
  }
}

// Exit status 1 when any |relative change| (per year with --years) exceeds
// --max-rel, 0 otherwise; 2 when a file cannot be read.
int RunDrift(const DriftOptions& options, CommandOutput& output) {
  std::optional<double> years;
  if (options.years) years = ParseLimit("--years", *options.years, false);
  std::optional<double> max_relative;
  if (options.max_relative) max_relative = ParseLimit("--max-rel", *options.max_relative, true);
  const std::span<const DriftEntry> entries = DriftEntries();
  std::vector<bool> chosen(entries.size(), true);
  if (!options.names.empty()) {
    try {
      chosen = ChosenDriftEntries(options.names);
    } catch (const EUnknownName& unknown) {
      throw UsageError("--names: " + unknown.Message());
    }
  }
  const RestartValues a = ReadCompleteRecord(options.a);
  const RestartValues b = ReadCompleteRecord(options.b);

  std::vector<DriftRow> rows;
  bool exceeded = false;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    if (!chosen[e]) continue;
    DriftRow row{entries[e].name, MeasureDrift(entries[e], a.values, b.values, years), {}};
    if (max_relative) {
      row.exceeds = ExceedsDrift(row.drift, *max_relative);
      exceeded = exceeded || *row.exceeds;
    }
    rows.push_back(row);
  }
  AppendRows(output.out, options.format, Headings(years.has_value(), max_relative.has_value()),
             rows);
  return exceeded ? kExitSome : kExitSuccess;
}

CommandRun DeclareDrift(CLI::App& command) {
  auto options = std::make_shared<DriftOptions>();
  AddFile(command, "A", options->a, CompleteRecordHelp("the earlier state"))->required();
  AddFile(command, "B", options->b, CompleteRecordHelp("the later state"))->required();
  command.add_option("--years", options->years,
                     "Years from A to B: the change and the relative change per year");
  command.add_option("--max-rel", options->max_relative,
                     "Largest |relative change| (per year with --years) at equilibrium; adds the "
                     "column exceeds")
      ->type_name("R");
  AddNames(command, options->names,
           "Rows: names, group stems (soil1c) or patterns (soil?c*), comma-separated or "
           "repeated; an element chooses its group (default: all)",
           "PATTERN");
  AddFormat<ListingFormat>(command, kListingFormats, &options->format);
  command.footer(
      "One row per ten-element group (the ten values whose names end in 1 to 10, such as soil1c1 "
      "to soil1c10, summed; named by its stem: soil1c, NH4, soilw) and per other variable, in "
      "record order: the value in A, in B, the change B - A and the relative change "
      "(B - A) / |A| (0 when both are 0, inf when only A is), each divided by Y with --years. "
      "Exit status 1 when any |relative change| exceeds R (or is NaN), 0 otherwise, 2 on "
      "error.");
  return RunOver(options, RunDrift);
}

}  // namespace

CommandEntry DriftCommand() {
  return {"drift", "Change per pool from A to B, groups summed: is the spin-up at equilibrium?",
          DeclareDrift};
}

}  // namespace restart::cli
