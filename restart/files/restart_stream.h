// A restart file read in chunks, for tools that list the values of files of
// any length as they go: the values never need to fit in memory. Built on
// the same opening as the whole-file reads (whole_file.h), for tools built
// on the core, which then need no system call of their own.
//
// The file is opened by name, through links as the system follows them for
// this user, and sized through the handle that reads it. Only a regular
// file is read: a folder, a device (no end, and opening one can act), a
// pipe, FIFO or socket (no size to go by, and its data may be another
// program's) is refused, where the system can tell before opening it
// (POSIX; Windows knows only once open, and then reads nothing).
//
// Failures are raised as the I/O error of their code (RaiseIoError), in the
// words of every other file failure, naming no file (a caller adds the
// name): those of a read by name (io_codes.h), 102, 123, 2, 3, 5 (also for
// a device, a pipe, FIFO or socket), 100 for a read that fails or finds the
// file shorter than when it was opened, and the system's error for a close
// that fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace restart {

class RestartStream {
 public:
  // Opens and sizes the file at `path` (UTF-8). Raises as listed above.
  explicit RestartStream(std::string_view path);
  ~RestartStream();
  RestartStream(const RestartStream&) = delete;
  RestartStream& operator=(const RestartStream&) = delete;

  // The whole values, and the bytes after the last one (0 to 7), by the
  // file's size when it was opened (or last rewound).
  std::uint64_t ValueCount() const noexcept { return value_count_; }
  std::uint32_t FragmentBytes() const noexcept { return fragment_bytes_; }

  // Reads the next values into `values`: as many as it has room for, fewer
  // only at the end, none once the end is reached. The end is where the
  // size put it when the file was opened: values the file gains meanwhile
  // are not read, and one that shrank below it raises 100. The file is
  // closed when its last value has been read (a failed close raises).
  std::size_t Read(std::span<double> values);

  // Opens the file by its name again, sized anew, at its first value.
  void Rewind();

  bool AtEnd() const noexcept { return read_ == value_count_; }

 private:
  void Open();
  void Release() noexcept;

  std::string path_;
  std::intptr_t file_ = -1;  // the system handle or descriptor while open
  std::uint64_t value_count_ = 0;
  std::uint32_t fragment_bytes_ = 0;
  std::uint64_t read_ = 0;  // values given by Read since the opening
};

}  // namespace restart
