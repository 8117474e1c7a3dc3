// Internal to the POSIX layer: what both its halves (reading, replacing)
// ask of a file's status.
#pragma once

#include <sys/stat.h>

namespace restart::detail {

// Read-only, as Windows has it: no write permission bit for anyone. Root
// could write such a file anyway; the tool refuses it, as Windows does.
constexpr bool IsReadOnly(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// True when both describe the same file: one inode on one device.
constexpr bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace restart::detail
