// The tool's reading and writing of restart files, through the core's
// raising reads and replace, so that its failures read as in the window
// ("File not found", "Access denied", "Disk Full", ...). Failures are raised
// as ToolError "<path>: <reason>".
//
// Every file is sized, through the handle that reads it, before it is read:
// a command that needs a file whole refuses a long one unread, and the
// commands that list values read them in chunks into a fixed buffer, so a
// huge (or sparse) file costs no memory. A restart file is a regular file:
// a folder, a device, a pipe or FIFO is refused before it is opened (where
// the system can tell), with "Access denied".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "restart/files/restart_stream.h"

namespace restart::cli {

// The most values a command reads whole (get, set, export, a target's
// check). A restart file holds kValueCount; a file of many times that is no
// restart file, and is refused before any of it is read.
inline constexpr std::size_t kMaxWholeValues = 4096;

// Values per chunk of a file that is read in chunks (show, diff).
inline constexpr std::size_t kChunkValues = 4096;

struct RestartValues {
  std::vector<double> values;
  // Bytes after the last whole value (0 to 7); never read as a value.
  std::uintmax_t fragment_bytes = 0;
};

// Every whole value of the file at `path`, opened read-only. A file of more
// than kMaxWholeValues values is refused unread; a missing one fails with
// "File not found".
RestartValues ReadRestartValues(const std::string& path);

// The values of a file that is exactly one complete record: kValueCount
// values and no trailing fragment. Any other file is refused unread:
// rewriting it would drop or invent values.
RestartValues ReadCompleteRecord(const std::string& path);

// "<path>: a trailing fragment of 3 bytes ignored", or empty when there is
// no fragment.
std::string FragmentWarning(const std::string& path, std::uintmax_t fragment_bytes);

// "<path>: holds only 360 values, so no dz_zoneCAPIL_unsat (row 361)": the
// failure of a command that needs value number `value_index` of a file
// holding `count` values.
std::string MissingValueMessage(const std::string& path, std::size_t count, int value_index);

// Replaces the file at `path` with `values`, all or nothing, where it may
// be replaced by a complete record: there is no file of that name in an
// existing folder, or it is a complete record itself (so a mistyped target
// that holds something else is never overwritten: "<path>: holds 360
// values; only a file of exactly 361 values is replaced"). The look at the
// target goes through the handle that the replace then writes, so what is
// checked is what is written: a name turned to another file meanwhile is
// refused ("Access denied"), never written. A file that cannot be looked
// at (a folder, no permission, a missing folder on the way) is a failure,
// never taken for "no file".
void ReplaceRecord(const std::string& path, std::span<const double> values);

// ReplaceRecord for a file replaced by its own values as edited: only while
// it still holds exactly `as_read`, the values it was read with, so that
// another file put under its name, or a change another program made since
// the read, is not overwritten with them ("<path>: changed since it was
// read; not replaced"; a file gone meanwhile is "File not found").
void ReplaceEditedRecord(const std::string& path, std::span<const double> as_read,
                         std::span<const double> values);

// A restart file read in chunks into a fixed buffer that the caller owns,
// for the commands that print values as they go.
class ValueChunks {
 public:
  // Opens `path` and sizes it (restart_stream.h). Raises ToolError.
  ValueChunks(const std::string& path, std::span<double> buffer);

  // The next values: as many as the buffer holds, fewer only at the end of
  // the file; empty once the end is reached. The end is where the file's
  // size put it when it was opened (values it gains meanwhile are not
  // read); a file that shrank below that raises ToolError "Read past end of
  // file".
  std::span<const double> Next();

  // Starts again at the first value, for a second pass. A file that fit in
  // the buffer is not read again.
  void Rewind();

  // The whole values and the bytes after the last one, by the file's size.
  std::uintmax_t ValueCount() const { return file_->ValueCount(); }
  std::uintmax_t FragmentBytes() const { return file_->FragmentBytes(); }

 private:
  std::string path_;
  std::span<double> buffer_;
  std::optional<RestartStream> file_;  // always set once constructed
  std::uintmax_t read_ = 0;       // values given by Next() since the opening
  bool whole_in_buffer_ = false;  // the first chunk held the whole file
  bool replay_ = false;           // Next() gives the buffer again, unread
  bool at_end_ = false;
};

}  // namespace restart::cli
