// restart-tool check: what is wrong with each of many restart files, one
// line per finding, from the file's length and values alone.
//   text  "run1.rst: soilw3 (row 3) is nan"
//   json  [{"file": "run1.rst", "kind": "nan", "finding": "soilw3 (row 3) is nan"}, ...]
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/description_option.h"
#include "cli/each_file.h"
#include "cli/json_text.h"
#include "cli/restart_io.h"
#include "restart/base/shown_text.h"
#include "restart/numerics/restart_check.h"
#include "restart/numerics/value_bounds.h"
#include "restart/record/value_labels.h"
#include "restart/text/exact_text.h"

namespace restart::cli {
namespace {

// Checks each named restart file and reports every finding as one line of text or one JSON object.
// RunCheck walks the files through ForEachFile. Each file is streamed in chunks through one shared
// buffer into a fresh RestartCheck, and its findings are written by a FindingWriter. Begin, then
// one Append per finding, then End must come in that order, so that the JSON list is opened,
// separated and closed. FindingText turns a finding's counts, index and value into the sentence
// both formats carry, and KindName gives JSON its kind key.
enum class CheckFormat { kText, kJson };

// AddFormat takes the first entry as the default, so text is what check prints without --format.
constexpr FormatName<CheckFormat> kCheckFormats[] = {
    {"text", CheckFormat::kText},
    {"json", CheckFormat::kJson},
};

struct CheckOptions {
  std::vector<std::string> files;
  std::optional<std::string> description;
  CheckFormat format = CheckFormat::kText;
};

// "3 values", "1 value".
std::string Counted(std::uint64_t count, std::string_view one, std::string_view many) {
  // The singular is used only for exactly one, so zero reads "0 values".
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The kind as JSON names it.
std::string_view KindName(FindingKind kind) {
  // No default case, so a compiler can warn when a FindingKind gets no name here; the empty return
  // below covers a value outside the enum.
  switch (kind) {
    case FindingKind::kFewerValues: return "fewer_values";
    case FindingKind::kMoreValues: return "more_values";
    case FindingKind::kTrailingBytes: return "trailing_bytes";
    case FindingKind::kNan: return "nan";
    case FindingKind::kInfinite: return "infinite";
    case FindingKind::kMoreNotListed: return "more_not_listed";
    case FindingKind::kOtherByteOrder: return "other_byte_order";
    case FindingKind::kNotARecord: return "not_a_record";
    case FindingKind::kBelowMinimum: return "below_minimum";
    case FindingKind::kAboveMaximum: return "above_maximum";
  }
  return "";
}

std::string FindingText(const Finding& finding) {
  // Shared by the value findings: the variable's label, then its value as ExactText writes it.
  const auto value_is = [&] {
    return ValueLabel(finding.value_index) + " is " + ExactText(finding.value);
  };
  switch (finding.kind) {
    case FindingKind::kFewerValues:
      // Here count is below of, so 300 of 361 gives "300 values, 61 fewer than 361".
      return Counted(finding.count, "value", "values") + ", " +
             std::to_string(finding.of - finding.count) + " fewer than " + std::to_string(finding.of);
    case FindingKind::kMoreValues:
      // Here count exceeds of, so 400 of 361 gives "400 values, 39 more than 361".
      return Counted(finding.count, "value", "values") + ", " +
             std::to_string(finding.count - finding.of) + " more than " + std::to_string(finding.of);
    case FindingKind::kTrailingBytes:
      return Counted(finding.count, "trailing byte", "trailing bytes") +
             " after the last whole value";
    case FindingKind::kNan:
    case FindingKind::kInfinite:
      return value_is();
    case FindingKind::kMoreNotListed:
      return Counted(finding.count, "more NaN, infinite or out-of-bounds value",
                     "more NaN, infinite or out-of-bounds values") +
             ", not listed";
    case FindingKind::kNotARecord:
      return "does not look like a restart record: " + std::to_string(finding.count) + " of " +
             Counted(finding.of, "value", "values") +
             " implausible (random bytes, text or single-precision values?)";
    case FindingKind::kBelowMinimum:
    case FindingKind::kAboveMaximum: {
      // Rebuilds the OutOfBounds that OutOfBoundsText expects from the side, bound and sign rule
      // the finding carries.
      const OutOfBounds outside{finding.kind == FindingKind::kBelowMinimum
                                    ? BoundSide::kBelowMinimum
                                    : BoundSide::kAboveMaximum,
                                finding.bound, finding.cannot_be_negative};
      // The variable's kind is looked up by value_index in the built-in description, so that
      // OutOfBoundsText can word the bound for that kind.
      const VariableKind kind =
          BuiltInDescription().Variable(static_cast<int>(finding.value_index)).kind;
      return value_is() + ", " + OutOfBoundsText(kind, outside);
    }
    case FindingKind::kOtherByteOrder:
      return std::to_string(finding.count) + " of " +
             Counted(finding.of, "non-zero value", "non-zero values") +
             " look like the other byte order: implausible as little-endian doubles, plausible "
             "with their bytes reversed (restart-tool byteswap converts the file)";
  }
  // Reached only for a kind value outside the enum.
  return {};
}

// Holds the JSON list state across Append calls, so one writer must serve the whole run, from
// Begin to End.
class FindingWriter {
 public:
  explicit FindingWriter(CheckFormat format) : format_(format) {}

  void Begin(std::string& text) const {
    if (format_ == CheckFormat::kJson) JsonObjectList::Open(text);
  }

  void Append(std::string& text, std::string_view path, const Finding& finding) {
    // Text findings need no separators: each is a line of its own, path first.
    if (format_ == CheckFormat::kText) {
      text += ShownText(path);  // a line end in a path would forge a finding
      text += ": ";
      text += FindingText(finding);
      text += '\n';
      return;
    }
    // Next writes whatever separates this object from the one before it.
    json_.Next(text);
    text += "\"file\": ";
    AppendJsonString(text, path);
    text += ", \"kind\": \"";
    text += KindName(finding.kind);
    text += "\", \"finding\": ";
    AppendJsonString(text, FindingText(finding));
  }

  void End(std::string& text) const {
    if (format_ == CheckFormat::kJson) json_.Close(text);
  }

 private:
  CheckFormat format_;
  JsonObjectList json_;
};

// Exit status 0 when no file has a finding, 1 when some have, 2 when a file
// cannot be read (the others are still checked).
int RunCheck(const CheckOptions& options, CommandOutput& output) {
  const StateDescription description = ChosenDescription(options.description);
  // One buffer for all files, so memory stays at kChunkValues doubles however many files are
  // checked.
  std::vector<double> buffer(kChunkValues);
  FindingWriter writer(options.format);
  writer.Begin(output.out);
  // Set by any finding of any file; it decides between exit statuses 1 and 0.
  bool found = false;
  // The lambda runs once per file, and a file that cannot be read is counted here while the others
  // go on.
  const std::size_t failed = ForEachFile(options.files, "check", output, [&](const std::string& path) {
    ValueChunks stream(path, buffer);
    // A fresh check per file, so findings never carry over from one file to the next.
    RestartCheck check(description);
    // A file too long to be a record is not read: only its count goes in, and its length is
    // reported from that alone.
    if (stream.ValueCount() > kMaxCheckedValues) {
      check.AddUnread(stream.ValueCount());  // its size says all: no restart file
    } else {
      // An empty chunk marks the end of the file.
      for (std::span<const double> chunk = stream.Next(); !chunk.empty(); chunk = stream.Next()) {
        check.Add(chunk);
      }
    }
    // The trailing bytes are known only once the whole stream has been read, so they are passed in
    // at the end.
    for (const Finding& finding : check.Findings(stream.FragmentBytes())) {
      writer.Append(output.out, path, finding);
      found = true;
    }
  });
  // Runs even when some files failed, so the JSON output is still a closed list.
  writer.End(output.out);
  // An unreadable file outranks findings: the status is 2 even when other files had findings.
  if (failed != 0) return kExitError;
  return found ? kExitSome : kExitSuccess;
}

CommandRun DeclareCheck(CLI::App& command) {
  auto options = std::make_shared<CheckOptions>();
  AddFile(command, "FILE", options->files, "Restart files")->required();
  AddDescription(command, options->description);
  AddFormat<CheckFormat>(command, kCheckFormats, &options->format);
  command.footer(
      "Findings, one line each as FILE: finding: a length other than " + ValueCountText() +
      " values of " + RecordSizeText() +
      " bytes (fewer or more values, trailing bytes); NaN and infinite values, by name; values "
      "outside their bounds, by name: a negative amount of water, carbon or nitrogen, thickness "
      "or water content, or a value below valid_min or above valid_max of the description (a "
      "negative subnormal counts as zero); values that look written in the other byte order "
      "(most non-zero values NaN, infinite, subnormal or beyond 1e30 or below 1e-30 in "
      "magnitude, while plausible with their bytes reversed), once per file; a file that is no "
      "restart record (more than half of its values finite yet implausible: subnormal, beyond "
      "1e30 or below 1e-30 in magnitude, or two single-precision values side by side, as random "
      "bytes, text or a file of floats give them), once per file. A file of zeros is fine, and "
      "so are -0, whole numbers, tiny pools and the odd subnormal. A file of more than " +
      std::to_string(kMaxCheckedValues) + " values is reported by its length alone, unread. "
      "Exit status 0 when no file "
      "has a finding, 1 when some have, 2 when a file cannot be read (the others are still "
      "checked).");
  return RunOver(options, RunCheck);
}

}  // namespace

CommandEntry CheckCommand() {
  return {"check",
          "Find files that are short, long, hold NaN, infinity or values out of bounds, are "
          "byte-swapped or no restart record at all",
          DeclareCheck};
}

}  // namespace restart::cli
