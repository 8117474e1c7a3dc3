/*
 * Runs the show, get, set, diff, export, import and table commands declared in commands.h. Each
 * command reads restart files either whole or chunk by chunk through a RestartStream over a buffer
 * it owns, and appends its text to CommandOutput::out, which FlushLarge hands to the sink once it
 * grows large. Commands over many files go through ForEachFile. ForEachFile attaches a progress
 * line to the output while it runs, and turns each file's ToolError into a warning. An OutputError
 * still ends the whole command. A listing that needs its column widths first reads its streams
 * twice: one pass to measure, then one to write.
 */
#include "cli/commands.h"

#include <algorithm>
#include <cmath>

#include "cli/csv.h"
#include "cli/exact_text.h"
#include "cli/progress.h"
#include "cli/restart_io.h"
#include "cli/table_format.h"
#include "cli/text_file.h"
#include "cli/tool_error.h"
#include "restart/record_layout.h"
#include "restart/restart_file.h"
#include "restart/variable_names.h"

namespace restart::cli {
namespace {

// The largest existing file that export checks for the tool's own CSV form;
// a record's CSV takes about 15 KB.
constexpr std::size_t kMaxCheckedCsvBytes = std::size_t{1} << 20;

// Callers pass FragmentWarning results straight in; an empty text adds no line.
void Warn(CommandOutput& output, std::string warning) {
  if (!warning.empty()) output.warnings.push_back(std::move(warning));
}

// value_index is the record position that RequireValueIndex gave for the name.
struct Assignment {
  int value_index;
  double value;
};

// Splits at the first '=' only, so everything after it is the value text. The name is resolved
// before the value is parsed. A missing '=' is a UsageError, while a bad value is a ToolError.
Assignment ParseAssignment(const std::string& argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string::npos) {
    throw UsageError("\"" + ShownField(argument) + "\" is not of the form NAME=VALUE");
  }
  const std::string name = argument.substr(0, equals);
  const std::string text = argument.substr(equals + 1);
  const int index = RequireValueIndex(name);
  const ParsedValue parsed = ParseExactText(text);
  if (parsed.problem) {
    throw ToolError("value \"" + ShownField(text) + "\" of " + name + " is " +
                    std::string(ProblemText(*parsed.problem)));
  }
  return {index, parsed.value};
}

// Every assignment is parsed here, before any file is read, so one bad argument leaves every file
// untouched. Duplicates are found by resolved index, not by the text given, and the message uses
// the kVariableNames spelling.
std::vector<Assignment> ParseAssignments(const std::vector<std::string>& arguments) {
  std::vector<Assignment> parsed;
  std::vector<bool> assigned(kValueCount, false);
  for (const std::string& argument : arguments) {
    parsed.push_back(ParseAssignment(argument));
    if (assigned[parsed.back().value_index]) {
      throw UsageError(std::string(kVariableNames[parsed.back().value_index]) + " is set twice");
    }
    assigned[parsed.back().value_index] = true;
  }
  return parsed;
}

// Runs `work` on each of `files` in turn under a progress line. A file whose
// work fails is reported as a warning and the next one goes on; gives how
// many failed.
template <typename Work>
std::size_t ForEachFile(const std::vector<std::string>& files, std::string_view command,
                        CommandOutput& output, Work work) {
  Progress progress(command, files.size());
  // The local Detach object resets output.progress on every exit, exceptions included, so the
  // pointer never outlives the local Progress.
  output.progress = &progress;
  struct Detach {
    CommandOutput& output;
    ~Detach() { output.progress = nullptr; }
  } detach{output};
  std::size_t failed = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Step(i) comes before file i and Step(files.size()) after the loop, so the line ends showing
    // every file done.
    progress.Step(i);
    try {
      NamingMemoryFailure(files[i], [&] { work(files[i]); });
    } catch (const OutputError&) {
      throw;
    } catch (const ToolError& error) {
      output.warnings.emplace_back(error.what());
      ++failed;
    }
    // Flushes after failed files too, so the warnings and output of earlier files do not pile up.
    output.FlushLarge();
  }
  progress.Step(files.size());
  return failed;
}

// Calls `each(chunk, first_index)` for the values of `stream` from its
// first one on; gives how many there were.
template <typename Each>
std::uintmax_t ForEachChunk(RestartStream& stream, Each each) {
  // The rewind lets a second pass (measure, then write) start again from value 0. The index is the
  // absolute position of each chunk's first value: chunks of 3 and then 2 values get first indices
  // 0 and 3, and the call returns 5.
  stream.Rewind();
  std::uintmax_t index = 0;
  for (std::span<const double> chunk = stream.Next(); !chunk.empty(); chunk = stream.Next()) {
    each(chunk, index);
    index += chunk.size();
  }
  return index;
}

struct Compared {
  std::uintmax_t differing = 0;
  std::uintmax_t compared = 0;
};

// Compares `a` and `b` from their first values on, chunk by chunk (chunks of
// both cover the same values: each is full until its file ends); `each`
// sees the differences of each chunk.
template <typename Each>
Compared CompareStreams(RestartStream& a, RestartStream& b,
                        const std::optional<Tolerance>& tolerance, Each each) {
  a.Rewind();
  b.Rewind();
  Compared result;
  while (true) {
    const std::span<const double> chunk_a = a.Next();
    const std::span<const double> chunk_b = b.Next();
    // Stops only when both files are exhausted. A longer file keeps being compared against empty
    // chunks of the shorter one.
    if (chunk_a.empty() && chunk_b.empty()) return result;
    const std::vector<Difference> differences =
        DiffValues(chunk_a, chunk_b, tolerance, result.compared);
    result.differing += differences.size();
    // The longer chunk counts, so the values past the end of the shorter file count as compared:
    // 10 values against 8 gives M = 10.
    result.compared += std::max(chunk_a.size(), chunk_b.size());
    each(differences);
  }
}

// The table of the differing values, written as they are found: a first
// pass measures the columns, a second writes the rows (a file that fit in
// its buffer is not read again).
Compared ListDifferences(RestartStream& a, RestartStream& b,
                         const std::optional<Tolerance>& tolerance, CommandOutput& output) {
  AlignedColumns columns = DiffColumns();
  const Compared found = CompareStreams(a, b, tolerance, [&](const std::vector<Difference>& chunk) {
    for (const Difference& d : chunk) columns.Measure(DiffCells(d));
  });
  // No differences means no header and no second read.
  if (found.differing == 0) return found;
  columns.AppendHeader(output.out);
  // The second pass rewinds both streams inside CompareStreams and writes each row, flushing as it
  // goes.
  CompareStreams(a, b, tolerance, [&](const std::vector<Difference>& chunk) {
    for (const Difference& d : chunk) columns.AppendRow(output.out, DiffCells(d));
    output.FlushLarge();
  });
  return found;
}

void SetFile(const std::string& file, const std::string& output_file,
             const std::vector<Assignment>& assignments) {
  RestartValues values = ReadCompleteRecord(file);
  // Writing in place needs no target check, since the file was just read as a complete record. A
  // separate target must pass RequireReplaceableTarget.
  const std::string& target = output_file.empty() ? file : output_file;
  if (target != file) RequireReplaceableTarget(target);
  // Duplicates were refused earlier, so the order of assignments does not matter.
  for (const Assignment& assignment : assignments) {
    values.values[assignment.value_index] = assignment.value;
  }
  WriteRestartValues(target, values.values);
}

// Raises unless the existing file at `path` may be replaced by an export: a
// CSV of the tool's own form, never another file (a restart file above all).
void RequireReplaceableCsv(const std::string& path) {
  // At most kMaxCheckedCsvBytes are looked at. Any outcome other than absent, or read with the
  // tool's header, refuses the replacement. An empty file counts as the tool's own CSV
  // (IsRestartCsvText).
  const TextFileRead existing = LookAtTextFile(path, kMaxCheckedCsvBytes);
  if (existing.outcome == WholeReadOutcome::kNotFound) return;
  if (existing.outcome == WholeReadOutcome::kRead && IsRestartCsvText(existing.bytes)) return;
  throw ToolError(ShownField(path) + ": not a CSV of this tool (header " +
                  std::string(kRestartCsvHeader) + "), so not replaced; --force replaces it");
}

// The paths in the list `path`, one per line.
std::vector<std::string> ListedFiles(const std::string& path) {
  const std::string text = ReadTextFile(path);
  std::vector<std::string> files;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::string_view line = NextLine(rest);
    // NextLine already drops a trailing "\r"; lines are not otherwise trimmed.
    if (!line.empty()) files.emplace_back(line);
  }
  return files;
}

// The listing of one file, written as the file is read in chunks.
int ShowFile(const ShowOptions& options, CommandOutput& output) {
  std::vector<double> buffer(kChunkValues);
  RestartStream stream(options.file, buffer);
  // The fragment warning is recorded before any value is written.
  Warn(output, FragmentWarning(options.file, stream.FragmentBytes()));
  ShowWriter writer(options.format, options.bits);
  // Only formats that need widths cost an extra full pass over the file.
  if (writer.NeedsMeasuring()) {
    ForEachChunk(stream, [&](std::span<const double> chunk, std::uintmax_t first) {
      writer.Measure(chunk, first);
    });
  }
  writer.Begin(output.out);
  ForEachChunk(stream, [&](std::span<const double> chunk, std::uintmax_t first) {
    writer.Append(output.out, chunk, first);
    output.FlushLarge();
  });
  writer.End(output.out);
  return kExitSuccess;
}

}  // namespace

void CommandOutput::FlushLarge() {
  // Without a sink everything stays in out. Exactly kOutputChunkBytes bytes is still kept, because
  // only more than that is handed over.
  if (!sink || out.size() <= kOutputChunkBytes) return;
  // The progress line is cleared first so that it is not mixed into output on the same terminal.
  if (progress != nullptr) progress->Clear();
  sink(out);
  out.clear();
}

int RunShow(const ShowOptions& options, CommandOutput& output) {
  return NamingMemoryFailure(options.file, [&] { return ShowFile(options, output); });
}

int RunGet(const GetOptions& options, CommandOutput& output) {
  const std::string& file = options.file;
  std::vector<int> indices;
  // Names are resolved before the file is read, so an unknown name fails without any file access.
  // A name given twice is printed twice.
  for (const std::string& name : options.names) indices.push_back(RequireValueIndex(name));
  const RestartValues values = ReadRestartValues(file);
  Warn(output, FragmentWarning(file, values.fragment_bytes));
  for (const int index : indices) {
    // A short file fails at the first requested index past its end, in the order the names were
    // given.
    if (static_cast<std::size_t>(index) >= values.values.size()) {
      throw ToolError(MissingValueMessage(file, values.values.size(), index));
    }
    AppendExactText(output.out, values.values[index]);
    output.out += '\n';
  }
  return kExitSuccess;
}

int RunSet(const SetOptions& options, CommandOutput& output) {
  // With --assign, `set a b --assign X=1` sets files {a, b}. Without it, `set a X=1 Y=2` has file
  // a and two assignments.
  const bool assign_form = !options.assign.empty();
  std::vector<std::string> files = {options.file};
  if (assign_form) files.insert(files.end(), options.arguments.begin(), options.arguments.end());
  const std::vector<std::string>& texts = assign_form ? options.assign : options.arguments;
  if (texts.empty()) throw UsageError("NAME=VALUE is required");
  if (std::find(files.begin(), files.end(), std::string()) != files.end()) {
    throw UsageError("FILE: empty file name");
  }
  if (!options.output_file.empty() && files.size() > 1) {
    throw UsageError("--output: only with a single FILE");
  }
  const std::vector<Assignment> assignments = ParseAssignments(texts);
  const std::size_t failed = ForEachFile(files, "set", output, [&](const std::string& file) {
    SetFile(file, options.output_file, assignments);
  });
  // Any failed file gives kExitError here, unlike table, which gives kExitSome.
  return failed == 0 ? kExitSuccess : kExitError;
}

int RunDiff(const DiffOptions& options, CommandOutput& output) {
  // With neither option the tolerance stays empty, and values must match bit for bit. An option
  // not given keeps Tolerance's default for its field.
  std::optional<Tolerance> tolerance;
  if (options.rtol || options.atol) {
    tolerance.emplace();
    if (options.rtol) tolerance->rtol = ParseToleranceArgument("--rtol", *options.rtol);
    if (options.atol) tolerance->atol = ParseToleranceArgument("--atol", *options.atol);
  }
  std::vector<double> base_buffer(kChunkValues);
  std::vector<double> file_buffer(kChunkValues);
  // BASE is opened once and rewound by each comparison. file_buffer is reused by the RestartStream
  // of every FILE in turn.
  RestartStream base(options.base, base_buffer);
  Warn(output, FragmentWarning(options.base, base.FragmentBytes()));

  // One FILE against BASE; the summary line after `prefix`.
  const auto compare_one = [&](const std::string& path, bool list, const std::string& prefix) {
    RestartStream file(path, file_buffer);
    Warn(output, FragmentWarning(path, file.FragmentBytes()));
    const Compared found = list ? ListDifferences(base, file, tolerance, output)
                                : CompareStreams(base, file, tolerance, [](const auto&) {});
    output.out += prefix + DiffSummary(found.differing, found.compared);
    return found.differing != 0;
  };
  if (options.files.size() == 1) {  // the listing of two files, as it always was
    // With a single FILE the call is not wrapped in ForEachFile, so a read failure ends the
    // command instead of becoming a warning.
    return compare_one(options.files.front(), true, {}) ? kExitSome : kExitSuccess;
  }
  bool differs = false;
  const auto compare = [&](const std::string& path) {
    // compare_one is called before the ||, so an earlier difference never short-circuits the next
    // file's comparison.
    differs = compare_one(path, options.verbose, path + ": ") || differs;
  };
  const std::size_t failed = ForEachFile(options.files, "diff", output, compare);
  // A failed file outranks differences: the status is 2 even if other files differ.
  if (failed != 0) return kExitError;
  return differs ? kExitSome : kExitSuccess;
}

int RunExport(const ExportOptions& options, CommandOutput& output) {
  const std::string& file = options.file;
  const std::string& target = options.output_file;
  // The record is read before the target is checked, so an unreadable input fails before anything
  // is written.
  const RestartValues values = ReadCompleteRecord(file);
  const std::string csv = RestartCsv(values.values);
  if (target.empty() || target == kStandardStream) {
    output.out += csv;
  } else {
    // Replacing the restart file with its own CSV would leave the model a
    // file it cannot read; not even --force does that.
    if (SameFile(file, target)) {
      throw UsageError("--output: " + ShownField(target) + " is the restart file being exported");
    }
    // force skips only the CSV-form check; the SameFile refusal above holds regardless.
    if (!options.force) RequireReplaceableCsv(target);
    ReplaceTextFile(target, csv);
  }
  return kExitSuccess;
}

int RunImport(const ImportOptions& options) {
  const std::string& csv_file = options.csv_file;
  const std::string& target = options.output_file;
  const std::string text = ReadTextFile(csv_file);
  const std::string source = ShownSource(csv_file);
  std::vector<double> values;
  try {
    values = NamingMemoryFailure(source, [&] { return ParseRestartCsv(text); });
  } catch (const CsvError& error) {
    const std::string where = error.Line() > 0
                                  ? ShownField(source) + ":" + std::to_string(error.Line())
                                  : ShownField(source);
    throw ToolError(where + ": " + error.what());
  }
  // The target is checked only after the CSV parsed, so a bad CSV never touches it.
  RequireReplaceableTarget(target);
  WriteRestartValues(target, values);
  return kExitSuccess;
}

int RunTable(const TableOptions& options, CommandOutput& output) {
  std::vector<int> columns;
  if (options.names.empty()) {
    // With no names, every value index becomes a column, in file order.
    for (int k = 0; k < kValueCount; ++k) columns.push_back(k);
  } else {
    columns = ValueIndicesOfNames(options.names);
  }
  std::vector<std::string> files = options.files;
  // Listed paths come after those given directly. A --files-from list that turns out empty is not
  // an error and gives a table with no rows.
  if (options.files_from) {
    const std::vector<std::string> listed = ListedFiles(*options.files_from);
    files.insert(files.end(), listed.begin(), listed.end());
  } else if (files.empty()) {
    throw UsageError("FILE or --files-from is required");
  }
  // Only the values up to the last chosen column are read.
  const auto needed = static_cast<std::size_t>(columns.back()) + 1;
  // The buffer holds exactly `needed` values, so Next reads no further than the last chosen
  // column. This relies on columns ascending: with columns {2, 5, 9}, needed is 10.
  std::vector<double> buffer(needed);
  TableWriter writer(options.format, columns);
  writer.Begin(output.out);
  const std::size_t failed = ForEachFile(files, "table", output, [&](const std::string& path) {
    if (const std::string problem = writer.PathProblem(path); !problem.empty()) {
      throw ToolError(ShownField(path) + ": " + problem);
    }
    RestartStream stream(path, buffer);
    const std::span<const double> values = stream.Next();
    if (values.size() < needed) {
      // values.size() is at most the last column here, so lower_bound always finds a column. With
      // 6 values read and columns {2, 5, 9}, the message names index 9.
      const int missing = *std::lower_bound(columns.begin(), columns.end(),
                                            static_cast<int>(values.size()));
      throw ToolError(MissingValueMessage(path, values.size(), missing));
    }
    // The fragment warning comes only for files whose row is written.
    Warn(output, FragmentWarning(path, stream.FragmentBytes()));
    writer.AppendRow(output.out, path, values);
  });
  writer.End(output.out);
  return failed == 0 ? kExitSuccess : kExitSome;
}

double ParseToleranceArgument(const std::string& option, const std::string& text) {
  const ParsedValue parsed = ParseExactText(text);
  // NaN, infinities and negatives are refused; -0 passes, since it is not < 0.
  if (parsed.problem || !std::isfinite(parsed.value) || parsed.value < 0) {
    throw UsageError(option + ": \"" + ShownField(text) + "\" is not a number >= 0");
  }
  return parsed.value;
}

}  // namespace restart::cli
