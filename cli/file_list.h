// The paths of a list (--files-from), one per line, read as they come: a
// list of any length costs no more memory than its longest line, and a
// list from a FIFO or pipe is read to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "restart/files/text_stream.h"

namespace restart::cli {

// The longest line taken for a path: more than any system's longest path
// in UTF-8 (Windows: 32,767 UTF-16 code units).
inline constexpr std::size_t kMaxListLineBytes = std::size_t{128} << 10;

// One line of a list: a path, or why the line names none.
struct ListedPath {
  std::string path;
  // "list.txt:7: a NUL byte in the path", "list.txt:8: longer than 128 KiB,
  // so no path"; empty when `path` is one.
  std::string problem;
};

class FileList {
 public:
  // Opens the list at `path`, "-" for standard input. Raises ToolError
  // "<path>: <reason>" ("list.txt: File not found").
  explicit FileList(const std::string& path);

  // The next line that is not empty, without its line end ("\n" or "\r\n";
  // the last line needs none); nothing at the end of the list. Raises
  // ToolError when the list cannot be read on.
  std::optional<ListedPath> Next();

 private:
  // Reads more of the list after what is kept; false at its end.
  bool Fill();
  // Drops the rest of the line being read.
  void SkipLine();
  // "list.txt:7": the line last given.
  std::string Where() const;

  std::string shown_;  // the list as messages name it
  std::optional<TextStream> stream_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;  // the unread bytes are buffer_[start_, end_)
  std::size_t end_ = 0;
  std::uintmax_t line_ = 0;  // number of the line last given
  bool at_end_ = false;
};

}  // namespace restart::cli
