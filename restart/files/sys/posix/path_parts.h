// Internal to the POSIX layer: a path's folder and last part, and how a
// folder is opened to work in.
#pragma once

#include <fcntl.h>

#include <string>

namespace restart::detail {

// The folder part of `path`: "a/b" -> "a", "b" -> ".", "/b" -> "/".
std::string FolderOf(const std::string& path);

// The last part of `path`, whose folder is FolderOf(path): "a/b" -> "b",
// "b" -> "b", "a/" -> "".
std::string BaseOf(const std::string& path);

// A folder is only a place to create, rename and list names in: it need not
// be readable.
#ifdef O_PATH
inline constexpr int kFolderFlags = O_PATH | O_DIRECTORY;
#else
inline constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY;
#endif

}  // namespace restart::detail
