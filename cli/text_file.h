// Whole text files for the CSV side of the tool: read at once, replaced all
// or nothing. Failures are raised as ToolError "<path>: <reason>" in the
// same words as restart files ("File not found", "Access denied", ...).
#pragma once

#include <string>
#include <string_view>

namespace restart::cli {

// The tool's words for the errno of a failed system call on `path`: "Disk
// Full", "Access denied", ...
std::string SystemErrorReason(int error, const std::string& path);

// The bytes of the file at `path`; "-" reads standard input. More than
// 64 MiB is refused before it is read (a FIFO or standard input: once that
// much has come).
std::string ReadTextFile(const std::string& path);

// Replaces the file at `path` with `text`, as ReplaceFileContents does: by a
// temporary file and one rename where that keeps all the file had (a
// failure then leaves the old file as it was), in place otherwise.
void ReplaceTextFile(const std::string& path, std::string_view text);

}  // namespace restart::cli
