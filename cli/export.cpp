// restart-tool export: a complete record as CSV name,value, to standard
// output or to a file of its own form; or many records as one netCDF file
// (restart/files/ensemble_netcdf.h).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv.h"
#include "cli/description_option.h"
#include "cli/each_file.h"
#include "cli/file_arguments.h"
#include "cli/restart_io.h"
#include "cli/text_file.h"
#include "restart/files/ensemble_netcdf.h"
#include "restart/files/restart_file.h"
#include "restart/files/safe_write.h"

namespace restart::cli {
namespace {

// The largest existing file that export checks for the tool's own CSV form;
// a record's CSV takes about 15 KB.
constexpr std::size_t kMaxCheckedCsvBytes = std::size_t{1} << 20;

enum class ExportFormat { kCsv, kNetcdf };

constexpr FormatName<ExportFormat> kExportFormats[] = {
    {"csv", ExportFormat::kCsv},
    {"netcdf", ExportFormat::kNetcdf},
};

// csv: one file; `output_file` empty or "-": standard output. netcdf: the
// files and those of the list, into `output_file`. An existing
// `output_file` is replaced only when it is of the format's own kind (a
// CSV of the tool's form, a netCDF file), or with `force`.
struct ExportOptions {
  FileArguments files;
  ExportFormat format = ExportFormat::kCsv;
  std::string output_file;
  bool force = false;
  std::optional<std::string> description;
};

std::string NotReplaced(const std::string& path, const std::string& kind) {
  return ShownField(path) + ": not " + kind + ", so not replaced; --force replaces it";
}

// The replace's look at the file at `path`: an existing one is replaced by
// an export only when it is a CSV of the tool's own form, never another
// file (a restart file above all).
ReplaceCheck OnlyToolCsv(const std::string& path) {
  return {kMaxCheckedCsvBytes, [&path](const TextFileRead& existing) {
            if (existing.outcome == WholeReadOutcome::kNotFound) return;
            if (existing.outcome == WholeReadOutcome::kRead && IsRestartCsvText(existing.bytes)) {
              return;
            }
            throw ToolError(NotReplaced(path, "a CSV of this tool (header " +
                                                  std::string(kRestartCsvHeader) + ")"));
          }};
}

// The same for a netCDF export: an empty file or a netCDF file (one that
// the library opens), never anything else.
ReplaceCheck OnlyNetcdf(const std::string& path) {
  return {kMaxNetcdfBytes, [&path](const TextFileRead& existing) {
            if (existing.outcome == WholeReadOutcome::kNotFound) return;
            if (existing.outcome == WholeReadOutcome::kRead) {
              if (existing.bytes.empty()) return;
              if (LooksLikeNetcdf(existing.bytes)) return;
            }
            throw ToolError(NotReplaced(path, "a netCDF file"));
          }};
}

int ExportCsv(const ExportOptions& options, CommandOutput& output) {
  if (options.files.files.size() != 1 || options.files.files_from) {
    throw UsageError("csv takes exactly one FILE (--format netcdf writes many)");
  }
  const std::string& file = options.files.files.front();
  const std::string& target = options.output_file;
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
    ReplaceTextFile(target, csv, options.force ? ReplaceCheck{} : OnlyToolCsv(target));
  }
  return kExitSuccess;
}

// A file that cannot be read is reported and left out (exit status 1); the
// file dimension holds those read, in order.
int ExportNetcdf(const ExportOptions& options, CommandOutput& output) {
  const std::string& target = options.output_file;
  if (target.empty() || target == kStandardStream) {
    throw UsageError("--format netcdf writes a file: --output OUT.nc");
  }
  FileSource files = FilesOf(options.files);
  const StateDescription description = ChosenDescription(options.description);
  EnsembleStates states;
  const std::size_t failed = ForEachFile(files, "export", output,
                                         [&](const std::string& path) { AppendMember(states, path); });
  if (states.paths.empty()) throw ToolError("no restart file could be read; nothing written");
  // Not over a member: a restart file is never a netCDF file, but a forced
  // export would replace it.
  if (options.force) RefuseMemberAsOutput("--output", target, states, "restart files");
  const std::string bytes = NamingMemoryFailure(target, [&] {
    try {
      return EncodeEnsembleNetcdf(states, description,
                                  "restart-tool " RESTART_VERSION " (restart-tool export)");
    } catch (const ENetcdfError& error) {
      throw ToolError(ShownField(target) + ": " + error.Message());
    }
  });
  ReplaceTextFile(target, bytes, options.force ? ReplaceCheck{} : OnlyNetcdf(target));
  return failed == 0 ? kExitSuccess : kExitSome;
}

int RunExport(const ExportOptions& options, CommandOutput& output) {
  return options.format == ExportFormat::kCsv ? ExportCsv(options, output)
                                              : ExportNetcdf(options, output);
}

CommandRun DeclareExport(CLI::App& command) {
  auto options = std::make_shared<ExportOptions>();
  AddFileArguments(command, options->files, CompleteRecordHelp("one for csv, any number for netcdf"),
                   "netcdf: also the files");
  AddFormat<ExportFormat>(command, kExportFormats, &options->format);
  AddFile(command, "-o,--output", options->output_file,
          "CSV file (default, or -: standard output), or the netCDF file to write");
  command.add_flag("--force", options->force,
                   "Replace --output even when it is no CSV of this tool (header name,value), or "
                   "for netcdf no netCDF file");
  AddDescription(command, options->description)
      ->description("netcdf: the description file (TOML) whose long names, units and bounds "
                    "become the variables' attributes; default: the file RESTART_DESCRIPTION "
                    "names, if any");
  command.footer(
      "netcdf: one file (64-bit offset form) with a dimension file, the members in order, and "
      "their paths in the variable path; per ten-layer group a variable (file, layer) named by "
      "its stem (soilw, soil1c), per other variable one over (file); the values exactly as "
      "read, with units, long_name, valid_min and valid_max where the description gives them. "
      "A file that cannot be read is reported and left out (exit status 1). restart-tool import "
      "OUT.nc --file N writes a member back.");
  return RunOver(options, RunExport);
}

}  // namespace

CommandEntry ExportCommand() {
  return {"export", "Write the values as CSV name,value, or many files as one netCDF file",
          DeclareExport};
}

}  // namespace restart::cli
