// Writes a whole restart file, all or nothing.
#pragma once

#include <span>
#include <string_view>

namespace restart {

// Replaces the file at `path` (UTF-8) with exactly `values`, 8 bytes each,
// least significant byte first.
//
// The values go to a new temporary file in the target's folder, which then
// replaces the target in one step. On any failure the target keeps its old
// bytes, no temporary file is left, and the failure is raised as the I/O
// error of its code (CheckIo): "Access denied" for a read-only, hidden or
// system target, a folder, a target the user may not write or one that
// another program holds open; "Invalid filename" for a path through a
// missing folder; "Disk Full"; and so on. These are found before anything is
// replaced. Where the target is a link, the file it points to is replaced; a
// replaced file keeps its permission bits. An empty path fails with code 102.
void ReplaceRestartFile(std::string_view path, std::span<const double> values);

}  // namespace restart
