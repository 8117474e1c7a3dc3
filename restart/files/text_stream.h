// A text read a chunk at a time, to its end, for input whose length nothing
// bounds (a list of paths, from a file, a FIFO, a pipe or standard input):
// the reader keeps only what it has not taken yet. For tools built on the
// core, which then need no system call of their own.
//
// Opened by name as the whole-file reads open a stream (whole_file.h): a
// regular file, or a pipe, FIFO or socket read to its end (a FIFO waits for
// its writer, as any reader of one does); a folder or device is refused
// unopened where the system can tell. Failures are raised as the I/O error
// of their code (RaiseIoError), naming no file: those of a read by name
// (io_codes.h), 102, 123, 2, 3, 5 (also for a device), 6 when the process
// has no standard input, and the system's error for a read that fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace restart {

class TextStream {
 public:
  // Opens the file at `path` (UTF-8). Raises as listed above.
  explicit TextStream(std::string_view path);

  // The process's standard input, left open when the stream ends. Raises
  // as listed above; a terminal is read as a stream.
  static TextStream StandardInput();

  ~TextStream();
  TextStream(TextStream&& other) noexcept;
  TextStream& operator=(TextStream&&) = delete;
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // Reads the next bytes into `buffer`, at most its size, as many as one
  // read call gives; 0 at the end (and after it). Raises the system's error.
  std::size_t Read(std::span<char> buffer);

 private:
  TextStream(std::intptr_t file, bool owned) noexcept : file_(file), owned_(owned) {}

  std::intptr_t file_;  // the system handle or descriptor; -1 once at the end
  bool owned_;          // closed here (not standard input)
};

}  // namespace restart
