// restart-tool get: the values of the names asked for, one per line.
#include <memory>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "restart/text/exact_text.h"
#include "cli/restart_io.h"
#include "restart/record/variable_names.h"

namespace restart::cli {
namespace {

struct GetOptions {
  std::string file;
  std::vector<std::string> names;
};

// The values of `names`, in the order given: every name is looked up
// before the file is read.
int RunGet(const GetOptions& options, CommandOutput& output) {
  const std::string& file = options.file;
  std::vector<int> indices;
  for (const std::string& name : options.names) indices.push_back(RequireValueIndex(name));
  const RestartValues values = ReadRestartValues(file);
  output.Warn(FragmentWarning(file, values.fragment_bytes));
  for (const int index : indices) {
    if (static_cast<std::size_t>(index) >= values.values.size()) {
      throw ToolError(MissingValueMessage(file, values.values.size(), index));
    }
    AppendExactText(output.out, values.values[index]);
    output.out += '\n';
  }
  return kExitSuccess;
}

CommandRun DeclareGet(CLI::App& command) {
  auto options = std::make_shared<GetOptions>();
  AddFile(command, "FILE", options->file, "Restart file")->required();
  command.add_option("NAME", options->names, "State variable names, such as soilw1")->required();
  return RunOver(options, RunGet);
}

}  // namespace

CommandEntry GetCommand() {
  return {"get", "Print the values of NAMEs, one per line", DeclareGet};
}

}  // namespace restart::cli
