/*
 * Declares a command's FILE arguments and its --files-from option into one FileArguments, and
 * later turns the filled-in arguments into a FileSource that gives the FILE paths before the
 * list's.
 */
#include "cli/file_arguments.h"

#include <utility>

#include "cli/command_options.h"
#include "cli/file_list.h"
#include "cli/tool_error.h"

namespace restart::cli {

CLI::Option* AddFileArguments(CLI::App& command, FileArguments& arguments,
                              const std::string& files_help, std::string_view list_help_start) {
  CLI::Option* files = AddFile(command, "FILE", arguments.files, files_help)->required(false);
  AddFile(command, "--files-from", arguments.files_from,
          std::string(list_help_start) + " listed in LIST, one path per line (-: standard input)")
      ->type_name("LIST");
  return files;
}

FileSource FilesOf(const FileArguments& arguments) {
  // The parser cannot refuse this case because either option alone is enough, so the check runs
  // here, before the list is opened.
  if (!arguments.files_from && arguments.files.empty()) {
    throw UsageError("FILE or --files-from is required");
  }
  std::optional<FileList> list;
  if (arguments.files_from) list.emplace(*arguments.files_from);
  return FileSource(arguments.files, std::move(list));
}

}  // namespace restart::cli
