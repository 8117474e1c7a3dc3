// The names that every command refuses before it reads or writes a file,
// with the code each gives: one table for the whole reads and the replace.
#pragma once

#include <string>
#include <vector>

#include "tests/support/file_test_support.h"

namespace restart::testing {

struct UnusableName {
  const char* what;
  std::string path;
  int code;
};

// The cases in `folder`, which gets an empty subfolder "folder" and a file
// "present.rst" (16 bytes) for them.
inline std::vector<UnusableName> UnusableNames(const fs::path& folder) {
  fs::create_directory(folder / "folder");
  WriteBytes(folder / "present.rst", CountingBytes(16));
  return {
      {"missing folder", Utf8(folder / "nowhere" / "x.rst"), 3},
      {"folder", Utf8(folder / "folder"), 5},
#ifndef _WIN32
      // One name of 300 bytes: more than a POSIX file system takes for a name
      // (Windows says so in its own words, which wine does not give).
      {"name the system finds too long", Utf8(folder / std::string(300, 'n')), 3},
#endif
      {"empty name", "", 102},
      // The system would take the name up to the NUL: present.rst.
      {"name holding a NUL byte", Utf8(folder / "present.rst") + std::string("\0.bak", 5), 123},
  };
}

}  // namespace restart::testing
