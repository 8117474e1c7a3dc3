/*
 * Reads and replaces whole text files for the CSV side of the tool. Both go through
 * NamingFileFailure, so a core failure or running out of memory comes out as a ToolError naming
 * the file. ReadTextFile also turns a missing or oversized input into a ToolError of its own.
 */
#include "cli/text_file.h"

#include "cli/tool_error.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/files/whole_file.h"

namespace restart::cli {
std::string ShownSource(const std::string& path) {
  return path == kStandardStream ? "standard input" : path;
}

std::string ReadTextFile(const std::string& path) {
  const std::string shown = ShownSource(path);
  // Standard input and a named file share the 64 MiB limit. The outcome is sorted out below,
  // outside the failure wrapper, so these two messages keep their own words.
  TextFileRead read = NamingFileFailure(shown, [&] {
    return path == kStandardStream ? ReadWholeStandardInput(kMaxCsvBytes)
                                   : ReadWholeTextFile(path, kMaxCsvBytes);
  });
  switch (read.outcome) {
    case WholeReadOutcome::kRead:
      break;
    case WholeReadOutcome::kNotFound:
      throw ToolError(ShownField(shown) + ": " + IoErrorMessage(io_code::kFileNotFound));
    case WholeReadOutcome::kTooLarge:
      // Shifting right by 20 turns bytes into MiB: 64 << 20 gives back "64".
      throw ToolError(ShownField(shown) + ": more than " + std::to_string(kMaxCsvBytes >> 20) +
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
