// Whole text files for the CSV side of the tool: read at once, replaced all
// or nothing. Failures are raised as ToolError "<path>: <reason>" in the
// same words as restart files ("File not found", "Access denied", ...), the
// path cut as every message quotes it (ShownField).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "restart/files/safe_write.h"

namespace restart::cli {

// The path that stands for standard input (a CSV, a list) or standard
// output (export).
inline constexpr std::string_view kStandardStream = "-";

// The largest CSV read: one of the 361 values is a few tens of kilobytes; a
// file far beyond that is not one, and must not take the machine's memory
// to find out.
inline constexpr std::size_t kMaxCsvBytes = std::size_t{64} << 20;

// How messages name `path`: "standard input" for kStandardStream, else the
// path itself.
std::string ShownSource(const std::string& path);

// The bytes of the file at `path`; "-" reads standard input. More than
// 64 MiB is refused before it is read (a FIFO or standard input: once that
// much has come).
std::string ReadTextFile(const std::string& path);

// Replaces the file at `path` with `text`, as ReplaceFileContents does: by a
// temporary file and one rename where that keeps all the file had (a
// failure then leaves the old file as it was), in place otherwise. `check`
// looks at the existing file through the handle that is then written (see
// ReplaceCheck); what it raises passes through, and nothing is written.
void ReplaceTextFile(const std::string& path, std::string_view text,
                     const ReplaceCheck& check = {});

}  // namespace restart::cli
