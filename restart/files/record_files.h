// Restart files as records: what a command may read of a file and what it
// may overwrite, for restart-tool and the Python module alike. The reads
// take whole values only, never more than a restart file can hold; the
// replaces write a record only over a file that is one (or none), checked
// by the replace itself through the handle that it then writes, so that
// what is checked is what is written, even if another program turns the
// name to another file meanwhile.
//
// A restart file is a regular file: a folder, a device, a pipe or FIFO is
// refused ("Access denied"; the codes of a read by name, io_codes.h).
// Failures name no file (a caller puts "<path>: " before the message):
// - the I/O error of their code (RaiseIoError), "File not found" for a
//   missing file among them;
// - ERecordLength for a file that does not hold the values asked for, in
//   the words of record_messages.h: "holds 360 values; expected exactly
//   361";
// - ERecordChanged for a file changed since it was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace restart {

// The most values a file read whole may hold. A restart file holds
// kValueCount; a file of many times that is no restart file, and is refused
// before any of it is read.
inline constexpr std::size_t kMaxWholeValues = 4096;

struct RestartValues {
  std::vector<double> values;
  // Bytes after the last whole value (0 to 7); never read as a value.
  std::uint32_t fragment_bytes = 0;
};

// Every whole value of the file at `path` (UTF-8), bit for bit. A file of
// more than kMaxWholeValues values is refused unread: "holds 5000 values,
// more than the 4096 read whole".
RestartValues ReadRestartValues(std::string_view path);

// The values of a file that is exactly one complete record: kValueCount
// values and no trailing fragment (so `fragment_bytes` is 0). Any other
// file is refused, unread when it is longer: "holds 360 values; expected
// exactly 361", "holds 361 values and a trailing fragment of 3 bytes;
// expected exactly 361". Rewriting such a file would drop or invent values.
RestartValues ReadCompleteRecord(std::string_view path);

// Which files a prefix read takes.
enum class Partial {
  kRefused,  // only a file that is one complete record
  kAllowed,  // any file that holds the values asked for
};

// The first values of the file at `path`, as far as the value numbers
// `columns` (ascending, each below kValueCount, not empty) need, into
// `values`: values 0 to columns.back(), never more, and never past the size
// the file had when opened (one that shrank meanwhile is "Read past end of
// file"). With Partial::kRefused a file that is not one complete record is
// refused by its size, unread, as ReadCompleteRecord refuses it ("holds 362
// values; expected exactly 361"). With Partial::kAllowed a file that holds
// fewer values than asked for is refused, naming the first of `columns`
// that it lacks ("holds only 360 values, so no dz_zoneCAPIL_unsat (row
// 361)"); more values and a trailing fragment are no failure. Returns the
// bytes after the file's last whole value (0 to 7).
// Precondition: values.size() > columns.back().
std::uint32_t ReadRecordPrefix(std::string_view path, std::span<const int> columns,
                               std::span<double> values, Partial partial);

// Replaces the file at `path` with `values` (one complete record), all or
// nothing (ReplaceRestartFile, which keeps links, owner, group and ACLs),
// where a record may replace it: there is no file of that name in an
// existing folder, or it is a complete record itself. Any other file is
// refused before anything is written, so that a mistyped target that holds
// something else is never overwritten: "holds 52 values; only a file of
// exactly 361 values is replaced", "holds 361 values and a trailing
// fragment of 1 byte; only a file of exactly 361 values is replaced". A
// file that cannot be looked at (a folder, no permission, a missing folder
// on the way) is a failure, never taken for "no file".
void ReplaceRecordFile(std::string_view path, std::span<const double> values);

// ReplaceRecordFile for a file replaced by its own values as edited: only
// while it still holds exactly `as_read`, the values it was read with, so
// that another file put under its name, or a change another program made
// since the read, is not overwritten with them: ERecordChanged "changed
// since it was read; not replaced". A file gone meanwhile is "File not
// found", one of another length refused as ReplaceRecordFile refuses it.
void ReplaceRecordFileIfUnchanged(std::string_view path, std::span<const double> as_read,
                                  std::span<const double> values);

}  // namespace restart
