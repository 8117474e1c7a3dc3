// restart-tool drift: the change per pool between two restart files of a
// spin-up, a ten-element group summed over its layers, and of the totals of
// soil, litter and ecosystem carbon, ecosystem nitrogen and soil water,
// against thresholds that batch scripts branch on; or, over a series of
// files, each step and the file from which the spin-up is steady.
//   table  aligned: name, a, b, change, relative (and exceeds, with --max-rel)
//   tsv    the same columns, tab-separated, one header line
//   csv    the same, comma-separated
//   json   [{"name": "soil1c", "a": 5500, "b": 5505, "change": 5,
//            "relative": 0.000909...}, ...]
// Over three files or more: table gives a line per step and the verdict
// ("steady from FILEk on", "not steady") last; tsv and csv the rows of
// every step with columns from and to first; json {"steps": [{"from": ...,
// "to": ..., "rows": [...]}, ...], "steady_from": FILEk or null}.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv.h"
#include "cli/json_text.h"
#include "cli/restart_io.h"
#include "cli/text_table.h"
#include "restart/base/shown_field.h"
#include "restart/base/shown_text.h"
#include "restart/numerics/drift.h"
#include "restart/record/variable_names.h"
#include "restart/text/exact_text.h"

namespace restart::cli {
namespace {

struct DriftOptions {
  std::vector<std::string> files;
  std::optional<std::string> years;
  std::optional<std::string> max_relative;
  std::optional<std::string> max_absolute;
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
  std::optional<bool> exceeds;  // with --max-rel or --max-abs
};

// The rows of one step, from `a` to `b`.
struct DriftStep {
  std::string from;
  std::string to;
  std::vector<DriftRow> rows;
  std::size_t exceeding = 0;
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

// The rows of a step: for a series in csv or tsv, each after the step's
// `from` and `to` (`step`); json rows alone, as the array of a pair.
void AppendRows(std::string& text, ListingFormat format, const std::vector<std::string>& headings,
                const std::vector<DriftRow>& rows, const DriftStep* step = nullptr,
                bool header = true) {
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
      const auto append_line = [&](const std::vector<std::string>& cells,
                                   std::string_view from, std::string_view to) {
        if (step != nullptr) {
          for (const std::string_view path : {from, to}) {
            if (format == ListingFormat::kCsv) {
              AppendCsvField(text, path);
            } else {
              text += ShownText(path);  // tsv holds no tab or line end in a field
            }
            text += delimiter;
          }
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
          if (i > 0) text += delimiter;
          text += cells[i];  // names and value texts hold no delimiter
        }
        text += '\n';
      };
      if (header) append_line(headings, "from", "to");
      for (const DriftRow& row : rows) {
        append_line(Cells(row), step != nullptr ? step->from : "", step != nullptr ? step->to : "");
      }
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

// "3.5e-3" of a step's largest |relative change| among the rows that exceed.
std::string StepLine(const DriftStep& step) {
  std::string line = ShownText(step.from) + " -> " + ShownText(step.to) + ": ";
  if (step.exceeding == 0) return line + "none of " + std::to_string(step.rows.size()) + " exceed\n";
  const DriftRow* largest = nullptr;
  for (const DriftRow& row : step.rows) {
    if (!*row.exceeds) continue;
    if (largest == nullptr || std::isnan(row.drift.relative) ||
        std::fabs(row.drift.relative) > std::fabs(largest->drift.relative)) {
      largest = &row;
    }
    if (std::isnan(largest->drift.relative)) break;
  }
  return line + std::to_string(step.exceeding) + " of " + std::to_string(step.rows.size()) +
         " exceed, the most " + std::string(largest->name) + " (relative change " +
         ExactText(largest->drift.relative) + ")\n";
}

// The series' verdict: the index of the first file from which every step
// is within the limits, or none when the last step is not.
std::optional<std::size_t> SteadyFrom(const std::vector<DriftStep>& steps) {
  std::optional<std::size_t> from;
  for (std::size_t i = steps.size(); i-- > 0;) {
    if (steps[i].exceeding != 0) break;
    from = i;
  }
  return from;
}

void AppendSeries(std::string& text, ListingFormat format, const std::vector<std::string>& headings,
                  const std::vector<DriftStep>& steps, const std::vector<std::string>& files) {
  const std::optional<std::size_t> steady = SteadyFrom(steps);
  switch (format) {
    case ListingFormat::kTable:
      for (const DriftStep& step : steps) text += StepLine(step);
      text += steady ? "steady from " + ShownText(files[*steady]) + " on\n" : "not steady\n";
      return;
    case ListingFormat::kTsv:
    case ListingFormat::kCsv: {
      for (std::size_t i = 0; i < steps.size(); ++i) {
        AppendRows(text, format, headings, steps[i].rows, &steps[i], i == 0);
      }
      return;
    }
    case ListingFormat::kJson: {
      text += "{\"steps\": [";
      for (std::size_t i = 0; i < steps.size(); ++i) {
        text += i == 0 ? "\n" : ",\n";
        text += "{\"from\": ";
        AppendJsonString(text, steps[i].from);
        text += ", \"to\": ";
        AppendJsonString(text, steps[i].to);
        text += ", \"exceeding\": " + std::to_string(steps[i].exceeding) + ", \"rows\": ";
        std::string rows;
        AppendRows(rows, format, headings, steps[i].rows);
        rows.pop_back();  // the line end after "]"
        text += rows + "}";
      }
      text += "],\n\"steady_from\": ";
      if (steady) {
        AppendJsonString(text, files[*steady]);
      } else {
        text += "null";
      }
      text += "}\n";
      return;
    }
  }
}

// Exit status 1 when any change (per year with --years) is within neither
// --max-rel nor --max-abs, or, over a series, when the last step has such
// a change; 0 otherwise; 2 when a file cannot be read.
int RunDrift(const DriftOptions& options, CommandOutput& output) {
  std::optional<double> years;
  if (options.years) years = ParseLimit("--years", *options.years, false);
  DriftLimits limits;
  if (options.max_relative) limits.max_relative = ParseLimit("--max-rel", *options.max_relative, true);
  if (options.max_absolute) limits.max_absolute = ParseLimit("--max-abs", *options.max_absolute, true);
  if (options.files.size() < 2) throw UsageError("drift needs two files or more, FILE1 FILE2 ...");
  const bool series = options.files.size() > 2;
  if (series && !limits.Any()) {
    throw UsageError("a series of " + std::to_string(options.files.size()) +
                     " files needs --max-rel or --max-abs to tell when it is steady");
  }
  const std::span<const DriftEntry> entries = DriftEntries();
  std::vector<bool> chosen(entries.size(), true);
  if (!options.names.empty()) {
    try {
      chosen = ChosenDriftEntries(options.names);
    } catch (const EUnknownName& unknown) {
      throw UsageError("--names: " + unknown.Message());
    }
  }
  std::vector<DriftStep> steps;
  RestartValues a = ReadCompleteRecord(options.files.front());
  for (std::size_t f = 1; f < options.files.size(); ++f) {
    RestartValues b = ReadCompleteRecord(options.files[f]);
    DriftStep step{options.files[f - 1], options.files[f], {}, 0};
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if (!chosen[e]) continue;
      DriftRow row{entries[e].name, MeasureDrift(entries[e], a.values, b.values, years), {}};
      if (limits.Any()) {
        row.exceeds = ExceedsDrift(row.drift, limits);
        step.exceeding += *row.exceeds ? 1 : 0;
      }
      step.rows.push_back(row);
    }
    steps.push_back(std::move(step));
    a = std::move(b);
  }
  const std::vector<std::string> headings = Headings(years.has_value(), limits.Any());
  if (!series) {
    AppendRows(output.out, options.format, headings, steps.front().rows);
    return steps.front().exceeding != 0 ? kExitSome : kExitSuccess;
  }
  AppendSeries(output.out, options.format, headings, steps, options.files);
  return SteadyFrom(steps) ? kExitSuccess : kExitSome;
}

CommandRun DeclareDrift(CLI::App& command) {
  auto options = std::make_shared<DriftOptions>();
  AddFile(command, "FILE", options->files,
          "Restart files of " + ValueCountText() + " values in the order of the spin-up: A B, or a series")
      ->required()
      ->expected(2, -1);
  command.add_option("--years", options->years,
                     "Years from one file to the next: the change and the relative change per year");
  command.add_option("--max-rel", options->max_relative,
                     "Largest |relative change| (per year with --years) at equilibrium; adds the "
                     "column exceeds")
      ->type_name("R");
  command.add_option("--max-abs", options->max_absolute,
                     "Largest |change| (per year with --years) at equilibrium; with --max-rel a "
                     "row passes when either holds, so near-empty pools do not fail a converged "
                     "run")
      ->type_name("A");
  AddNames(command, options->names,
           "Rows: names, group stems (soil1c) or patterns (soil?c*), comma-separated or "
           "repeated; an element chooses its group (default: all)",
           "PATTERN");
  AddFormat<ListingFormat>(command, kListingFormats, &options->format);
  command.footer(
      "One row per ten-element group (the ten values whose names end in 1 to 10, such as soil1c1 "
      "to soil1c10, summed; named by its stem: soil1c, NH4, soilw) and per other variable, in "
      "record order, then the totals: soil_carbon (soil1c to soil4c, every layer), litter_carbon "
      "(litr1c to litr4c), ecosystem_carbon and ecosystem_nitrogen (every carbon or nitrogen "
      "stock: plant parts with their storage and transfer pools, cpool or npool and retransn, "
      "the STDB and CTDB pools, coarse woody debris, litter, soil, ammonium and nitrate; not the "
      "annual maxima, zone contents, litrc_above or cwdc_above), soil_water (soilw1 to soilw10); "
      "restart-tool describe says which variables each counts. Columns: the value in A, in B, "
      "the change B - A and the relative change (B - A) / |A| (0 when both are 0, inf when only "
      "A is), each divided by Y with --years. Sums that would overflow are taken scaled, and a "
      "file against itself drifts by exactly 0; a NaN change shows as nan. A row exceeds when "
      "its change is within neither R nor A (or is NaN). Two files: exit status 1 when a row "
      "exceeds, 0 otherwise. Three files or more (FILE1 FILE2 FILE3 ..., each step from one to "
      "the next): a line per step, then \"steady from FILEk on\" (every step from FILEk on "
      "within the limits; exit status 0) or \"not steady\" (the last step exceeds; exit status "
      "1). Exit status 2 on error.");
  return RunOver(options, RunDrift);
}

}  // namespace

CommandEntry DriftCommand() {
  return {"drift",
          "Change per pool and in total from A to B, or over a series: is the spin-up steady?",
          DeclareDrift};
}

}  // namespace restart::cli
