// The tool's reading and writing of restart files, through the core's file
// layer, so that its failures read as in the window ("File not found",
// "Access denied", "Disk Full", ...). Failures are raised as ToolError
// "<path>: <reason>".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace restart::cli {

struct RestartValues {
  std::vector<double> values;
  // Bytes after the last whole value (0 to 7); never read as a value.
  std::uintmax_t fragment_bytes = 0;
};

// Every whole value of the file at `path`, opened read-only.
RestartValues ReadRestartValues(const std::string& path);

// "<path>: a trailing fragment of 3 bytes ignored", or empty when there is
// no fragment.
std::string FragmentWarning(const std::string& path, const RestartValues& file);

// Raises unless `file` is exactly one complete record: kValueCount values
// and no trailing fragment. Rewriting any other file would drop or invent
// values.
void RequireCompleteRecord(const std::string& path, const RestartValues& file);

// Raises unless `path` may be replaced by a complete record: it does not
// exist yet, or it is a complete record itself (so a mistyped target that
// holds something else is never overwritten).
void RequireReplaceableTarget(const std::string& path);

// Replaces the file at `path` with `values`, all or nothing.
void WriteRestartValues(const std::string& path, std::span<const double> values);

}  // namespace restart::cli
