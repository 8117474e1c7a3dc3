// restart-tool diff: the values that differ between a base file and each
// other file, compared chunk by chunk.
#include "cli/diff.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/each_file.h"
#include "cli/restart_io.h"
#include "restart/base/binary64.h"
#include "restart/base/shown_text.h"
#include "restart/record/value_labels.h"
#include "restart/text/exact_text.h"

namespace restart::cli {

bool ValuesMatch(double a, double b, const std::optional<Tolerance>& tolerance) {
  if (!tolerance) return binary64::BitsOf(a) == binary64::BitsOf(b);
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (a == b) return true;
  if (std::isinf(a) || std::isinf(b)) return false;  // no tolerance bridges the gap to infinity
  const double allowed = tolerance->atol + tolerance->rtol * std::max(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) <= allowed;
}

std::vector<Difference> DiffValues(std::span<const double> a, std::span<const double> b,
                                   const std::optional<Tolerance>& tolerance,
                                   std::uintmax_t first_index) {
  std::vector<Difference> differences;
  const std::size_t count = std::max(a.size(), b.size());
  for (std::size_t k = 0; k < count; ++k) {
    const std::uintmax_t index = first_index + k;
    if (k >= a.size()) {
      differences.push_back({index, std::nullopt, b[k]});
    } else if (k >= b.size()) {
      differences.push_back({index, a[k], std::nullopt});
    } else if (!ValuesMatch(a[k], b[k], tolerance)) {
      differences.push_back({index, a[k], b[k]});
    }
  }
  return differences;
}

AlignedColumns DiffColumns() {
  return AlignedColumns({{"row", Align::kRight},
                         {"name", Align::kLeft},
                         {"a", Align::kLeft},
                         {"b", Align::kLeft},
                         {"b-a", Align::kLeft}});
}

std::vector<std::string> DiffCells(const Difference& d) {
  const auto text_of = [](const std::optional<double>& value) {
    return value ? ExactText(*value) : std::string("-");
  };
  return {RowText(d.value_index), DisplayName(d.value_index), text_of(d.a), text_of(d.b),
          d.a && d.b ? ExactText(*d.b - *d.a) : std::string("-")};
}

std::string DiffSummary(std::uintmax_t differing, std::uintmax_t compared) {
  return std::to_string(differing) + " of " + std::to_string(compared) + " values differ\n";
}

namespace {

// With one file (and no `verbose`): the listing of the differing values and
// the line "N of M values differ", as always. With several: a line
// "<file>: N of M values differ" per file, after its listing when
// `verbose`. The tolerances are the texts given for --rtol and --atol;
// without either, values must match bit for bit.
struct DiffOptions {
  std::string base;
  std::vector<std::string> files;
  std::optional<std::string> rtol;
  std::optional<std::string> atol;
  bool verbose = false;
};

// The tolerance value given for `option` (--rtol, --atol): an exact value
// text of a finite number >= 0. Raises UsageError otherwise.
double ParseToleranceArgument(const std::string& option, const std::string& text) {
  const ParsedValue parsed = ParseExactText(text);
  if (parsed.problem || !std::isfinite(parsed.value) || parsed.value < 0) {
    throw UsageError(option + ": \"" + ShownField(text) + "\" is not a number >= 0");
  }
  return parsed.value;
}

struct Compared {
  std::uintmax_t differing = 0;
  std::uintmax_t compared = 0;
};

// Compares `a` and `b` from their first values on, chunk by chunk (chunks of
// both cover the same values: each is full until its file ends); `each`
// sees the differences of each chunk.
template <typename Each>
Compared CompareStreams(ValueChunks& a, ValueChunks& b,
                        const std::optional<Tolerance>& tolerance, Each each) {
  a.Rewind();
  b.Rewind();
  Compared result;
  while (true) {
    const std::span<const double> chunk_a = a.Next();
    const std::span<const double> chunk_b = b.Next();
    if (chunk_a.empty() && chunk_b.empty()) return result;
    const std::vector<Difference> differences =
        DiffValues(chunk_a, chunk_b, tolerance, result.compared);
    result.differing += differences.size();
    result.compared += std::max(chunk_a.size(), chunk_b.size());
    each(differences);
  }
}

// The table of the differing values, written as they are found: a first
// pass measures the columns, a second writes the rows (a file that fit in
// its buffer is not read again).
Compared ListDifferences(ValueChunks& a, ValueChunks& b,
                         const std::optional<Tolerance>& tolerance, CommandOutput& output) {
  AlignedColumns columns = DiffColumns();
  const Compared found = CompareStreams(a, b, tolerance, [&](const std::vector<Difference>& chunk) {
    for (const Difference& d : chunk) columns.Measure(DiffCells(d));
  });
  if (found.differing == 0) return found;
  columns.AppendHeader(output.out);
  CompareStreams(a, b, tolerance, [&](const std::vector<Difference>& chunk) {
    for (const Difference& d : chunk) columns.AppendRow(output.out, DiffCells(d));
    output.FlushLarge();
  });
  return found;
}

// Exit status 0 when no value differs, 1 when some do, 2 when `base` or any
// file cannot be read (the others are still compared).
int RunDiff(const DiffOptions& options, CommandOutput& output) {
  std::optional<Tolerance> tolerance;
  if (options.rtol || options.atol) {
    tolerance.emplace();
    if (options.rtol) tolerance->rtol = ParseToleranceArgument("--rtol", *options.rtol);
    if (options.atol) tolerance->atol = ParseToleranceArgument("--atol", *options.atol);
  }
  std::vector<double> base_buffer(kChunkValues);
  std::vector<double> file_buffer(kChunkValues);
  ValueChunks base(options.base, base_buffer);
  output.Warn(FragmentWarning(options.base, base.FragmentBytes()));

  // One FILE against BASE; the summary line after `prefix`.
  const auto compare_one = [&](const std::string& path, bool list, const std::string& prefix) {
    ValueChunks file(path, file_buffer);
    output.Warn(FragmentWarning(path, file.FragmentBytes()));
    const Compared found = list ? ListDifferences(base, file, tolerance, output)
                                : CompareStreams(base, file, tolerance, [](const auto&) {});
    output.out += prefix + DiffSummary(found.differing, found.compared);
    return found.differing != 0;
  };
  if (options.files.size() == 1) {  // the listing of two files, as it always was
    return compare_one(options.files.front(), true, {}) ? kExitSome : kExitSuccess;
  }
  bool differs = false;
  const auto compare = [&](const std::string& path) {
    differs = compare_one(path, options.verbose, ShownText(path) + ": ") || differs;
  };
  const std::size_t failed = ForEachFile(options.files, "diff", output, compare);
  if (failed != 0) return kExitError;
  return differs ? kExitSome : kExitSuccess;
}

CommandRun DeclareDiff(CLI::App& command) {
  auto options = std::make_shared<DiffOptions>();
  AddFile(command, "BASE", options->base, "Restart file to compare with")->required();
  AddFile(command, "FILE", options->files, "Restart files, each compared with BASE")->required();
  command.add_option("--rtol", options->rtol, "Relative tolerance (default: compare bit patterns)");
  command.add_option("--atol", options->atol, "Absolute tolerance (default: compare bit patterns)");
  command.add_flag("-v,--verbose", options->verbose,
                   "With several FILEs, list the differing values of each, not just its summary");
  command.footer("With one FILE: the differing values and \"N of M values differ\". With several: "
                 "a line \"FILE: N of M values differ\" for each. Exit status 0 when no value "
                 "differs, 1 when some do, 2 when a file cannot be read (the others are still "
                 "compared).");
  return RunOver(options, RunDiff);
}

}  // namespace

CommandEntry DiffCommand() {
  return {"diff", "Show the values that differ between BASE and each FILE", DeclareDiff};
}

}  // namespace restart::cli
