// restart-tool byteswap: a restart file in the other byte order, each
// value's 8 bytes reversed; a big-endian file made little-endian, or back.
#include <memory>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/restart_io.h"
#include "restart/base/byte_order.h"
#include "restart/base/shown_field.h"
#include "restart/files/restart_file.h"

namespace restart::cli {
namespace {

struct ByteswapOptions {
  std::string file;
  std::string output_file;
};

// Every whole value of FILE reversed into OUT, bit for bit. A trailing
// fragment is refused: no byte order makes it a value, and dropping it
// would lose it.
int RunByteswap(const ByteswapOptions& options, CommandOutput&) {
  RestartValues values = ReadRestartValues(options.file);
  if (values.fragment_bytes != 0) {
    throw ToolError(ShownField(options.file) + ": trailing bytes after the last whole value (" +
                    std::to_string(values.fragment_bytes) +
                    "), which no byte order makes a value; not swapped");
  }
  const std::vector<double> as_read = values.values;
  for (double& value : values.values) value = ByteSwapped(value);
  // The check is made by the write, on the file it writes; an output that
  // is the file itself (by another name too) is the file edited.
  if (options.output_file == options.file || SameFile(options.output_file, options.file)) {
    ReplaceEditedRecord(options.output_file, as_read, values.values);
  } else {
    ReplaceRecord(options.output_file, values.values);
  }
  return kExitSuccess;
}

CommandRun DeclareByteswap(CLI::App& command) {
  auto options = std::make_shared<ByteswapOptions>();
  AddFile(command, "FILE", options->file,
          "Restart file, of whole " + RecordSizeText() + "-byte values")
      ->required();
  AddFile(command, "-o,--output", options->output_file,
          "Restart file to write (FILE itself replaces it)")
      ->required();
  command.footer("Writes each value of FILE with its " + RecordSizeText() +
                 " bytes in reverse order: a file written big-endian becomes one this tool and the "
                 "model read, and back. A file with trailing bytes is refused. OUT is replaced in "
                 "one step, and only when it holds exactly " + ValueCountText() +
                 " values (or is new).");
  return RunOver(options, RunByteswap);
}

}  // namespace

CommandEntry ByteswapCommand() {
  return {"byteswap", "Reverse the bytes of each value: big-endian to little-endian, or back",
          DeclareByteswap};
}

}  // namespace restart::cli
