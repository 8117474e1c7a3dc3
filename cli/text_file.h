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

// The bytes of the file at `path`; "-" reads standard input.
std::string ReadTextFile(const std::string& path);

// Replaces the file at `path` with `text`: a temporary file in its folder,
// then one rename, so a failure leaves the old file as it was.
void ReplaceTextFile(const std::string& path, std::string_view text);

}  // namespace restart::cli
