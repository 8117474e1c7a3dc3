/*
 * Chooses the description file (the given path, else RESTART_DESCRIPTION) and reads it with a size
 * bound; with no path the built-in description is used. Only a file that was read whole reaches
 * ParseDescription.
 */
#include "restart/files/description_files.h"

#include "restart/base/shown_field.h"
#include "restart/files/console.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/files/whole_file.h"

namespace restart {

StateDescription ReadDescriptionFile(const std::string& path) {
  TextFileRead read = ReadWholeTextFile(path, kMaxDescriptionBytes);
  switch (read.outcome) {
    case WholeReadOutcome::kRead:
      break;
    case WholeReadOutcome::kNotFound:
      RaiseIoError(io_code::kFileNotFound);
    case WholeReadOutcome::kTooLarge:
      // kMaxDescriptionBytes >> 20 is 1, so the message says "more than 1 MiB".
      throw EDescriptionError(ShownField(path) + ": more than " +
                                  std::to_string(kMaxDescriptionBytes >> 20) +
                                  " MiB; not a description file",
                              0);
  }
  return ParseDescription(read.bytes, path);
}

std::optional<std::string> DescriptionPath(const std::optional<std::string>& chosen) {
  // A chosen path wins over the variable, even an empty one.
  if (chosen) return chosen;
  std::optional<std::string> named = EnvironmentText(kDescriptionVariable);
  // A variable set to the empty text counts as unset and gives the built-in description.
  if (named && named->empty()) return std::nullopt;
  return named;
}

StateDescription LoadDescription(const std::optional<std::string>& chosen) {
  const std::optional<std::string> path = DescriptionPath(chosen);
  if (!path) return BuiltInDescription();
  return ReadDescriptionFile(*path);
}

}  // namespace restart
