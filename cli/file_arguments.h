// The files of a command over many files: FILE arguments, then the paths
// of a list (--files-from LIST). One declaration, one reading and one
// refusal for every such command (table, export, stats, inflate).
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/each_file.h"

namespace restart::cli {

struct FileArguments {
  std::vector<std::string> files;
  std::optional<std::string> files_from;  // "-": standard input
};

// Declares FILE (with `files_help`) and --files-from LIST into `arguments`,
// the list's help being `list_help_start` and " listed in LIST, one path
// per line (-: standard input)": "Also the members" gives "Also the members
// listed in LIST, ...". Neither is required on its own (FilesOf refuses
// neither). `arguments` must live as long as the command. Gives FILE's
// option.
CLI::Option* AddFileArguments(CLI::App& command, FileArguments& arguments,
                              const std::string& files_help, std::string_view list_help_start);

// The files of `arguments`, FILE arguments first, then the list's paths as
// they are read (FileList: "-" is standard input, one path per line, empty
// lines skipped). Raises UsageError "FILE or --files-from is required" when
// there are neither, and ToolError "<list>: <reason>" when the list cannot
// be opened. `arguments` must outlive the source.
FileSource FilesOf(const FileArguments& arguments);

}  // namespace restart::cli
