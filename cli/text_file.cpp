#include "cli/text_file.h"

#include "cli/tool_error.h"
#include "restart/failures.h"
#include "restart/io_codes.h"
#include "restart/io_error.h"
#include "restart/safe_write.h"
#include "restart/whole_file.h"

namespace restart::cli {
namespace {

// A CSV of the 361 values is a few tens of kilobytes; a file far beyond that
// is not one, and must not take the machine's memory to find out.
constexpr std::size_t kMaxTextBytes = std::size_t{64} << 20;

}  // namespace

// The core's one table, so a CSV fails in the same words as a restart file.
std::string SystemErrorReason(int error, const std::string& path) {
  return IoErrorMessage(IoCodeFromErrno(error, path));
}

std::string ReadTextFile(const std::string& path) {
  const bool standard_input = path == "-";
  const std::string shown = standard_input ? "standard input" : path;
  TextFileRead read;
  try {
    read = standard_input ? ReadWholeStandardInput(kMaxTextBytes)
                          : ReadWholeTextFile(path, kMaxTextBytes);
  } catch (const restart::Exception& failure) {
    throw ToolError(shown + ": " + failure.Message());
  }
  switch (read.outcome) {
    case WholeReadOutcome::kRead:
      break;
    case WholeReadOutcome::kNotFound:
      throw ToolError(shown + ": " + IoErrorMessage(io_code::kFileNotFound));
    case WholeReadOutcome::kTooLarge:
      throw ToolError(shown + ": more than " + std::to_string(kMaxTextBytes >> 20) +
                      " MiB; not a CSV of restart values");
  }
  return std::move(read.bytes);
}

void ReplaceTextFile(const std::string& path, std::string_view text) {
  // The restart files' writer, so a CSV is replaced just as safely and fails
  // in the same words.
  try {
    ReplaceFileContents(path, text);
  } catch (const restart::Exception& failure) {
    throw ToolError(path + ": " + failure.Message());
  }
}

}  // namespace restart::cli
