// Internal to the POSIX layer: errno values as the Windows error number that
// the same condition gives on Windows, so that it reports the same codes;
// and the few file tests its two halves (reading, replacing) share.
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

// True when both describe the same file: one inode on one device.
constexpr bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder part of `path`: "a/b" -> "a", "b" -> ".", "/b" -> "/".
std::string FolderOf(const std::string& path);

}  // namespace restart::detail
