#include "cli/text_file.h"

#include "cli/tool_error.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/files/whole_file.h"

namespace restart::cli {
namespace {

// A CSV of the 361 values is a few tens of kilobytes; a file far beyond that
// is not one, and must not take the machine's memory to find out.
constexpr std::size_t kMaxTextBytes = std::size_t{64} << 20;

}  // namespace

std::string ShownSource(const std::string& path) {
  return path == kStandardStream ? "standard input" : path;
}

std::string ReadTextFile(const std::string& path) {
  const std::string shown = ShownSource(path);
  TextFileRead read = NamingFileFailure(shown, [&] {
    return path == kStandardStream ? ReadWholeStandardInput(kMaxTextBytes)
                                   : ReadWholeTextFile(path, kMaxTextBytes);
  });
  switch (read.outcome) {
    case WholeReadOutcome::kRead:
      break;
    case WholeReadOutcome::kNotFound:
      throw ToolError(ShownField(shown) + ": " + IoErrorMessage(io_code::kFileNotFound));
    case WholeReadOutcome::kTooLarge:
      throw ToolError(ShownField(shown) + ": more than " + std::to_string(kMaxTextBytes >> 20) +
                      " MiB; not a CSV of restart values");
  }
  return std::move(read.bytes);
}

void ReplaceTextFile(const std::string& path, std::string_view text, const ReplaceCheck& check) {
  // The restart files' writer, so a CSV is replaced just as safely and fails
  // in the same words.
  NamingFileFailure(path, [&] { ReplaceFileContents(path, text, check); });
}

}  // namespace restart::cli
