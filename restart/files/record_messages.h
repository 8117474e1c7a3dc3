// Why a file is not the restart file a command asked for, in the words that
// restart-tool, the Python module and the window all use. Each text names
// no file: the caller puts "<path>: " before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace restart {

// "a trailing fragment of 3 bytes", "a trailing fragment of 1 byte".
std::string FragmentText(std::uint64_t bytes);

// What keeps a file of `size` bytes from being one complete record (exactly
// kRecordFileSize bytes): "holds 360 values", "holds 361 values and a
// trailing fragment of 3 bytes"; empty for a complete record.
std::string RecordProblem(std::uint64_t size);

// The refusal of a file of `size` bytes that is read as one complete
// record: "holds 360 values; expected exactly 361"; empty for a complete
// record.
std::string IncompleteRecordText(std::uint64_t size);

// Raises ERecordLength with IncompleteRecordText(size) unless `size` is
// that of one complete record: the one test of a file read as one.
void RequireCompleteRecord(std::uint64_t size);

// The refusal of a file of `size` bytes that would be replaced by one
// complete record: "holds 360 values; only a file of exactly 361 values is
// replaced"; empty for a complete record.
std::string UnreplacedRecordText(std::uint64_t size);

// The refusal of a file of `values` whole values, more than the
// `max_values` a whole read takes: "holds 5000 values, more than the 4096
// read whole".
std::string TooManyValuesText(std::uint64_t values, std::size_t max_values);

// The failure of a file of `count` values where value number `value_index`
// is needed: "holds only 360 values, so no dz_zoneCAPIL_unsat (row 361)".
// Precondition: count <= value_index < kValueCount.
std::string MissingValueText(std::uint64_t count, int value_index);

}  // namespace restart
