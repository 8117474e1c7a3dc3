// Internal to the POSIX layer: what both its halves (reading, replacing)
// ask of a file's status, and the two ways the replace asks whether a name
// still holds a file it has open (`file` being that file's fstat).
#pragma once

#include <sys/stat.h>

#include <string>

namespace restart::detail {

// Read-only, as Windows has it: no write permission bit for anyone. Root
// could write such a file anyway; the tool refuses it, as Windows does.
constexpr bool IsReadOnly(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// True when `path`, links followed as the kernel follows them, leads to
// the file `file` describes: one inode on one device.
bool PathLeadsToFile(const std::string& path, const struct stat& file);

// True when the entry `name` in the open folder `folder` is the regular
// file `file` describes itself, not a link to it: one inode on one device.
bool EntryIsFile(int folder, const std::string& name, const struct stat& file);

}  // namespace restart::detail
