// Writes a whole restart file, all or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace restart {

// Replaces the file at `path` (UTF-8) with exactly `values`, 8 bytes each,
// least significant byte first.
//
// The values go to a new temporary file in the target's folder (a unique
// name, created exclusively), which is flushed to disk and then moved over
// the target in one step. On any failure the target keeps its old bytes, no
// temporary file is left, and the failure is raised as the I/O error of its
// code (RaiseIoError). Found before anything is written:
//   5 "Access denied": a folder, a read-only target (Windows: read-only,
//     hidden or system; POSIX: no write permission bit for anyone, even as
//     root), a target the user may not write, one that another program holds
//     open (Windows), or a device or other non-regular file (POSIX);
//   3 "Invalid filename": a path through a missing folder, or a name longer
//     than 255 UTF-16 code units;
//   123 (Windows) a name with characters that Windows rejects;
//   102 "File not assigned": the empty path.
// Found while writing: 101 "Disk Full", and whatever else the system reports.
// Where the target is a link, the file it points to is replaced and the link
// stays. A replaced file keeps its permission bits (POSIX mode; Windows
// attributes); a new file gets those of a plain create.
void ReplaceRestartFile(std::string_view path, std::span<const double> values);

// The same replace, all or nothing and with the same failures, for a file of
// any other contents (the command line tool's CSV files). The fault hook
// below does not apply.
void ReplaceFileContents(std::string_view path, std::string_view contents);

namespace detail {

// Tests only: when set, ReplaceRestartFile calls it before writing value
// number `value_index` to the temporary file; a non-zero result is taken as
// the Windows error of that write, which then fails.
using WriteFaultHook = std::uint32_t (*)(std::size_t value_index);
inline WriteFaultHook replace_write_fault = nullptr;

}  // namespace detail
}  // namespace restart
