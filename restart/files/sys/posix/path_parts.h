// Internal to the POSIX layer: a path's folder and last part.
#pragma once

#include <string>

namespace restart::detail {

// The folder part of `path`: "a/b" -> "a", "b" -> ".", "/b" -> "/".
std::string FolderOf(const std::string& path);

// The last part of `path`, whose folder is FolderOf(path): "a/b" -> "b",
// "b" -> "b", "a/" -> "".
std::string BaseOf(const std::string& path);

}  // namespace restart::detail
