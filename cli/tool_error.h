// The failures of the command-line tool, each shown as one line on stderr.
#pragma once

#include <stdexcept>
#include <string>

namespace restart::cli {

// A failure with its whole message, naming the file or argument concerned
// and the reason: "run1.rst: File not found". Exit status 2.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line that cannot be run as given; its message gets a hint to
// --help.
class UsageError : public ToolError {
 public:
  using ToolError::ToolError;
};

}  // namespace restart::cli
