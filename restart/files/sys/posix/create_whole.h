// Internal to the POSIX layer: a new file created whole, complete under a
// temporary name (or unnamed) in its folder before it takes its own name,
// also where the name is a link to a missing file.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "restart/files/sys/system_file.h"

namespace restart::detail {

// A new file, complete under its name `base` in `folder` or not there at
// all; `created` then describes it. Nothing decided when another program
// created the name meanwhile.
Decided CreateNew(int folder, const std::string& base, std::string_view contents,
                  const std::string& path, struct stat& created);

// A link (or a chain of links) `base` in `folder`, the last part of `path`,
// that leads to a missing file: that file is created whole, through a
// temporary file in its own folder, where the kernel would create it
// through the link for this user. Nothing decided when the names change
// meanwhile.
Decided CreateThroughLink(const std::string& path, int folder, const std::string& base,
                          std::string_view contents);

}  // namespace restart::detail
