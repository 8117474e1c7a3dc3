// restart-tool import: a restart file written from a CSV name,value, or
// from one member of a netCDF file that export wrote.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv.h"
#include "cli/restart_io.h"
#include "cli/text_file.h"
#include "restart/files/ensemble_netcdf.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/files/whole_file.h"

namespace restart::cli {
namespace {

// `input_file` "-": standard input (a CSV). A netCDF file's member is chosen
// by `member` (its place in the file dimension, from 1) or by `path` (as
// export stored it).
struct ImportOptions {
  std::string input_file;
  std::string output_file;
  std::optional<std::size_t> member;
  std::optional<std::string> path;
};

// Parses the CSV text into values. A CsvError becomes a ToolError named by the input as messages
// show it, with its line when the error gives one; a line of 0 means no line is named.
std::vector<double> CsvValues(const std::string& input_file, const std::string& text) {
  const std::string source = ShownSource(input_file);
  try {
    return NamingMemoryFailure(source, [&] { return ParseRestartCsv(text); });
  } catch (const CsvError& error) {
    const std::string where = error.Line() > 0
                                  ? ShownField(source) + ":" + std::to_string(error.Line())
                                  : ShownField(source);
    throw ToolError(where + ": " + error.what());
  }
}

// The bytes of the input: a CSV (of at most 64 MiB, as ReadTextFile takes
// it), or a netCDF file, which may be far larger.
std::string ReadInput(const std::string& path) {
  // Standard input gets a single read at ReadTextFile's limit, never the second read at the netCDF
  // limit.
  if (path == kStandardStream) return ReadTextFile(path);
  // Tried first at the CSV limit, so an ordinary CSV costs one read; only a file too large for
  // that is read again at the netCDF limit.
  TextFileRead read = NamingFileFailure(path, [&] { return ReadWholeTextFile(path, kMaxCsvBytes); });
  if (read.outcome == WholeReadOutcome::kTooLarge) {
    read = NamingFileFailure(path, [&] { return ReadWholeTextFile(path, kMaxNetcdfBytes); });
    // A file past the CSV limit is kept only when its first bytes look like netCDF; otherwise it
    // counts as too large and ends in the message below.
    if (read.outcome == WholeReadOutcome::kRead && !LooksLikeNetcdf(read.bytes)) {
      read.outcome = WholeReadOutcome::kTooLarge;
    }
  }
  switch (read.outcome) {
    case WholeReadOutcome::kRead:
      return std::move(read.bytes);
    case WholeReadOutcome::kNotFound:
      throw ToolError(ShownField(path) + ": " + IoErrorMessage(io_code::kFileNotFound));
    case WholeReadOutcome::kTooLarge:
      break;
  }
  throw ToolError(ShownField(path) + ": more than " + std::to_string(kMaxCsvBytes >> 20) +
                  " MiB and no netCDF file of at most " + std::to_string(kMaxNetcdfBytes >> 30) +
                  " GiB; not read");
}

// Decodes the netCDF bytes and picks one member's values: by --path, by --file (counted from 1),
// or the only member when neither is given. Library errors become a ToolError named by the input.
std::vector<double> NetcdfMember(const ImportOptions& options, std::string bytes) {
  const std::string& file = options.input_file;
  try {
    const NetcdfEnsemble ensemble(std::move(bytes));
    std::size_t member = 0;
    if (options.path) {
      const std::optional<std::size_t> found = ensemble.FindPath(*options.path);
      // A file that stores no paths as text gets its own message pointing to --file, since --path
      // cannot match there.
      if (!found && !ensemble.HasPaths()) {
        throw ToolError(ShownField(file) + ": holds no paths as text; choose the member with --file N");
      }
      if (!found) {
        throw ToolError(ShownField(file) + ": no member " + ShownField(*options.path));
      }
      member = *found;
    } else if (options.member) {
      // Example: --file 0, or --file 3 in a file of 2 members, is refused; --file 2 becomes index
      // 1.
      if (*options.member < 1 || *options.member > ensemble.Size()) {
        throw UsageError("--file: " + std::to_string(*options.member) + " is not a member of " +
                         ShownField(file) + ", which holds " + std::to_string(ensemble.Size()));
      }
      member = *options.member - 1;
    } else if (ensemble.Size() != 1) {
      throw UsageError(ShownField(file) + " holds " + std::to_string(ensemble.Size()) +
                       " members: choose one with --file N or --path PATH");
    }
    // member stays 0 when the only member is taken.
    return ensemble.Values(member);
  } catch (const ENetcdfError& error) {
    throw ToolError(ShownField(file) + ": " + error.Message());
  }
}

// Reads the whole input, then replaces `output_file`: an input that fails
// touches no file.
int RunImport(const ImportOptions& options, CommandOutput&) {
  // Refused before any read, so a conflicting choice costs no input.
  if (options.member && options.path) throw UsageError("--file and --path choose one member");
  std::string bytes = ReadInput(options.input_file);
  std::vector<double> values;
  // The first bytes decide the format, whatever the input's name.
  if (LooksLikeNetcdf(bytes)) {
    values = NamingMemoryFailure(options.input_file,
                                 [&] { return NetcdfMember(options, std::move(bytes)); });
  } else {
    // --file and --path choose a netCDF member only; with a CSV input they are a usage error
    // rather than ignored.
    if (options.member || options.path) {
      throw UsageError(std::string(options.member ? "--file" : "--path") + ": " +
                       ShownField(ShownSource(options.input_file)) + " is no netCDF file");
    }
    values = CsvValues(options.input_file, bytes);
  }
  ReplaceRecord(options.output_file, values);
  return kExitSuccess;
}

CommandRun DeclareImport(CLI::App& command) {
  auto options = std::make_shared<ImportOptions>();
  AddFile(command, "IN", options->input_file,
          "CSV file (- for standard input), or a netCDF file of restart-tool export")
      ->required();
  AddFile(command, "-o,--output", options->output_file, "Restart file to write")->required();
  // Stored as given; NetcdfMember checks that it lies in 1..Size and subtracts 1.
  command.add_option("--file", options->member,
                     "netCDF: the member to write, by its place in the file dimension (1 for the "
                     "first, xarray's isel(file=0))")
      ->type_name("N");
  command.add_option("--path", options->path,
                     "netCDF: the member to write, by the path export stored for it")
      ->type_name("PATH");
  command.footer("A netCDF file is told by its first bytes; its member is written exactly as "
                 "stored. --file or --path is needed when it holds more than one.");
  return RunOver(options, RunImport);
}

}  // namespace

// Registers the command's name, its one-line summary and the function that declares its options.
CommandEntry ImportCommand() {
  return {"import", "Write a restart file from CSV name,value, or from a member of a netCDF file",
          DeclareImport};
}

}  // namespace restart::cli
