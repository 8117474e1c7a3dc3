// The Python module's reads and writes of restart files, on the core alone,
// with no Python in them: the bindings (module.cpp) call these with the
// interpreter released and turn a Failure into the Python exception of its
// kind.
//
// Every failure reads as restart-tool's line for the same file and reason,
// without the "restart-tool: " in front: "run1.rst: File not found",
// "run1.rst: holds 360 values; expected exactly 361".
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "restart/files/record_files.h"

namespace restart::python {

enum class FailureKind {
  kFile,    // the system refused or failed (OSError): "File not found", ...
  kLength,  // the file holds other values than asked for (ValueError)
  kMemory,  // the values do not fit in memory (MemoryError)
  kChanged,  // the file changed since it was read, and is kept (OSError)
};

// A failed read or write of one file.
class Failure : public std::exception {
 public:
  Failure(FailureKind kind, std::string path, std::string reason, std::uint16_t io_code = 0);

  FailureKind Kind() const noexcept { return kind_; }
  const std::string& Path() const noexcept { return path_; }
  // What went wrong, naming no file, as restart-tool words it
  // (FailureReason): "File not found", "Unknown Run-Time error : 150
  // (read-only file system)".
  const std::string& Reason() const noexcept { return reason_; }
  // The whole message, "<path>: <reason>" (FileFailureText, as restart-tool
  // builds it).
  const std::string& Message() const noexcept { return message_; }
  // The core's I/O error code of a kFile failure (2 "File not found", 5
  // "Access denied", ...); 0 for the others.
  std::uint16_t IoCode() const noexcept { return io_code_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  FailureKind kind_;
  std::string path_;
  std::string reason_;
  std::string message_;
  std::uint16_t io_code_;
};

// The failure of a file of `size` bytes where a complete record is needed:
// "<path>: holds 360 values; expected exactly 361".
// Precondition: size is not kRecordFileSize.
Failure IncompleteRecordFailure(const std::string& path, std::uint64_t size);

// The failure of a file of `count` values for value number `value_index`:
// "<path>: holds only 360 values, so no dz_zoneCAPIL_unsat (row 361)".
Failure MissingValueFailure(const std::string& path, std::size_t count, int value_index);

// The values of the file at `path` (UTF-8 or the system's bytes), read
// whole, as restart-tool's get/set/export read a file (record_files.h):
// with `allow_partial` every whole value there is, up to kMaxWholeValues
// (ReadRestartValues); without, exactly one complete record
// (ReadCompleteRecord). A file that holds other values is a kLength
// failure, the others kFile failures in the core's words ("File not
// found", "Access denied").
RestartValues ReadRecord(const std::string& path, bool allow_partial);

// Replaces the file at `path` with `values` (one complete record), as
// restart-tool's set --output and import do (ReplaceRecordFile): only a
// file that holds exactly kValueCount values, or none; any other file is a
// kLength failure before anything is written. Precondition: values.size()
// == kValueCount.
void WriteRecord(const std::string& path, std::span<const double> values);

// WriteRecord of a file replaced by its own values as edited, only while
// it still holds `as_read`, as restart-tool's set does
// (ReplaceRecordFileIfUnchanged): a change another program made since the
// read is a kChanged failure, "changed since it was read; not replaced".
// Precondition: as_read.size() == values.size() == kValueCount.
void WriteRecordIfUnchanged(const std::string& path, std::span<const double> as_read,
                            std::span<const double> values);

// Which files of a table were read, and why the others were not.
struct TableRead {
  std::vector<std::size_t> rows;  // the index in `paths` of each row filled
  std::vector<Failure> failures;  // the files left out, in `paths` order
};

// The values numbered `columns` (strictly ascending, each below
// kValueCount, not empty) of each file of `paths`, as restart-tool's table
// reads them (ReadRecordPrefix): a file that is not one complete record
// fails ("holds 362 values; expected exactly 361"), as do the files that
// cannot be read. With `partial`, as table --partial: only the values up
// to the last chosen one are read; a file holding fewer values than that
// fails ("holds only 360 values, so no dz_zoneCAPIL_unsat (row 361)"), more
// values and a trailing fragment are no failure. Row r of `values`
// (columns.size() values from r * columns.size() on, in the order of
// `columns`) gets the values of the r-th file read; rows after the last
// one read are left as they were. With `stop_at_failure` the first failure
// is raised instead of collected, and no further file is read.
// Precondition: values.size() >= paths.size() * columns.size().
TableRead ReadTable(std::span<const std::string> paths, std::span<const int> columns,
                    std::span<double> values, bool stop_at_failure, bool partial);

}  // namespace restart::python
