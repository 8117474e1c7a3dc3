// The loop of the commands over many files (table, diff, set): the files
// given as arguments, then those of a list (--files-from), one at a time;
// and the files a writing command has written, so that it writes each once.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/file_list.h"
#include "cli/progress.h"
#include "cli/tool_error.h"
#include "restart/files/restart_file.h"

namespace restart::cli {

// The files of a command over many files: `files`, then the paths of
// `list` when there is one. Keeps no path it has given.
class FileSource {
 public:
  explicit FileSource(const std::vector<std::string>& files,
                      std::optional<FileList> list = std::nullopt)
      : files_(files), list_(std::move(list)) {}

  // How many files there are, when known before they are all read (not
  // with a list).
  std::optional<std::size_t> Total() const {
    if (list_) return std::nullopt;
    return files_.size();
  }

  // The next path, or why a line of the list names none; nothing after the
  // last one. Raises ToolError when the list cannot be read on.
  std::optional<ListedPath> Next() {
    if (next_ < files_.size()) return ListedPath{files_[next_++], {}};
    if (list_) return list_->Next();
    return std::nullopt;
  }

 private:
  const std::vector<std::string>& files_;
  std::size_t next_ = 0;
  std::optional<FileList> list_;
};

// The files that a command over many files has written in this run, by the
// file each path leads to (FileKeyOf: device and inode, links followed),
// so that paths of one file (a link and the file it leads to, a name given
// twice) have it written once.
class WrittenFiles {
 public:
  // The path taken earlier in this run that led to the file that `path`
  // leads to now; else nothing, and `path` is taken: noted by its file now,
  // to be noted again (Written) once written.
  std::optional<std::string> TakenBefore(const std::string& path) {
    const std::optional<FileKey> key = FileKeyOf(path);
    if (!key) return std::nullopt;  // a new file, or one that fails on its own
    if (const auto earlier = paths_.find(*key); earlier != paths_.end()) return earlier->second;
    paths_.emplace(*key, path);
    return std::nullopt;
  }

  // Notes the file that `path` leads to after its write: a replace by
  // rename, and a create, make a new file.
  void Written(const std::string& path) {
    if (const std::optional<FileKey> key = FileKeyOf(path)) paths_.emplace(*key, path);
  }

 private:
  std::map<FileKey, std::string> paths_;
};

// Runs `work(path)` on each file of `source` in turn under a progress line.
// A file whose work fails (ToolError, memory running out), and a line of the
// list that names no file, is reported as a warning at once and the next
// one goes on; OutputError, and a list that cannot be read on, end the
// loop. Gives how many failed.
template <typename Work>
std::size_t ForEachFile(FileSource& source, std::string_view command, CommandOutput& output,
                        Work work) {
  Progress progress(command, source.Total());
  output.progress = &progress;
  struct Detach {
    CommandOutput& output;
    ~Detach() { output.progress = nullptr; }
  } detach{output};
  std::size_t done = 0;
  std::size_t failed = 0;
  for (progress.Step(done); std::optional<ListedPath> next = source.Next(); progress.Step(++done)) {
    try {
      if (!next->problem.empty()) throw ToolError(next->problem);
      NamingMemoryFailure(next->path, [&] { work(next->path); });
    } catch (const OutputError&) {
      throw;
    } catch (const ToolError& error) {
      output.Warn(error.what());
      ++failed;
    }
    output.FlushLarge();
  }
  progress.Finish(done);
  return failed;
}

// ForEachFile over `files` alone.
template <typename Work>
std::size_t ForEachFile(const std::vector<std::string>& files, std::string_view command,
                        CommandOutput& output, Work work) {
  FileSource source(files);
  return ForEachFile(source, command, output, work);
}

}  // namespace restart::cli
