// The failures of the command-line tool, each shown as one line on stderr.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "restart/base/failures.h"
#include "restart/base/shown_field.h"
#include "restart/base/shown_text.h"
#include "restart/files/failure_text.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"

namespace restart::cli {

// A failure with its whole message, naming the file or argument concerned
// and the reason: "run1.rst: File not found", control bytes shown
// (ShownText). Exit status 2.
class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message) : std::runtime_error(ShownText(message)) {}
};

// A command line that cannot be run as given; its message gets a hint to
// --help.
class UsageError : public ToolError {
 public:
  using ToolError::ToolError;
};

// Runs `work` on the file at `path` and gives its result; memory running
// out on the way is raised as ToolError "<path>: Out of memory", so the user
// learns which file was too much.
template <typename Work>
auto NamingMemoryFailure(const std::string& path, Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    throw ToolError(FileFailureText(path, IoErrorMessage(io_code::kOutOfMemory)));
  }
}

// Runs `work` on the file at `path` and gives its result; a failure of the
// core on the way ("File not found", "Access denied", "Out of memory", ...)
// is raised as ToolError "<path>: <reason>" (FileFailureText of its
// FailureReason), as is memory running out (NamingMemoryFailure).
template <typename Work>
auto NamingFileFailure(const std::string& path, Work work) -> decltype(work()) {
  return NamingMemoryFailure(path, [&]() -> decltype(work()) {
    try {
      return work();
    } catch (const restart::Exception& failure) {
      throw ToolError(FileFailureText(path, FailureReason(failure)));
    }
  });
}

}  // namespace restart::cli
