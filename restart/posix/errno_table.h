// Internal: turns errno values into the Windows error number that the same
// condition gives on Windows, so that the POSIX layer reports the same codes.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace restart::detail {

// The Windows error for `error_number`, met by an operation on `path`
// (UTF-8). ENOENT needs the path: a missing folder on the way gives 3, a
// missing last component 2.
std::uint32_t WindowsErrorFromErrno(int error_number, const std::string& path);

// Read-only, as Windows has it: no write permission bit for anyone. Root
// could write such a file anyway; the tool refuses it, as Windows does.
constexpr bool IsReadOnly(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// The folder part of `path`: "a/b" -> "a", "b" -> ".", "/b" -> "/".
std::string FolderOf(const std::string& path);

}  // namespace restart::detail
