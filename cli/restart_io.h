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
#include <string_view>

#include "restart/files/ensemble_states.h"
#include "restart/files/record_files.h"
#include "restart/files/restart_stream.h"

namespace restart::cli {

// Values per chunk of a file that is read in chunks (show, diff).
inline constexpr std::size_t kChunkValues = 4096;

// The core's reads and replaces of records (record_files.h), their
// failures raised as ToolError "<path>: <reason>": the reads of the same
// names; ReplaceRecord is ReplaceRecordFile, ReplaceEditedRecord is
// ReplaceRecordFileIfUnchanged.
RestartValues ReadRestartValues(const std::string& path);
RestartValues ReadCompleteRecord(const std::string& path);
std::uint32_t ReadRecordPrefix(const std::string& path, std::span<const int> columns,
                               std::span<double> values, Partial partial);
void ReplaceRecord(const std::string& path, std::span<const double> values);
void ReplaceEditedRecord(const std::string& path, std::span<const double> as_read,
                         std::span<const double> values);

// Reads `path`'s complete record (ReadCompleteRecord) onto the end of
// `states`.
void AppendMember(EnsembleStates& states, const std::string& path);

// Raises UsageError "<option>: <target> is one of the <what>" when `target`
// is the same file as one of `states`' members: writing it would lose one.
void RefuseMemberAsOutput(const std::string& option, const std::string& target,
                          const EnsembleStates& states, std::string_view what);

// "<path>: a trailing fragment of 3 bytes ignored", or empty when there is
// no fragment.
std::string FragmentWarning(const std::string& path, std::uintmax_t fragment_bytes);

// "<path>: holds only 360 values, so no dz_zoneCAPIL_unsat (row 361)": the
// failure of a command that needs value number `value_index` of a file
// holding `count` values.
std::string MissingValueMessage(const std::string& path, std::size_t count, int value_index);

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
