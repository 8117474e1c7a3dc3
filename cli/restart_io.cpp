#include "cli/restart_io.h"

#include <filesystem>

#include "cli/tool_error.h"
#include "restart/failures.h"
#include "restart/io_error.h"
#include "restart/record_layout.h"
#include "restart/restart_file.h"
#include "restart/safe_write.h"

namespace restart::cli {
namespace {

// "a trailing fragment of 3 bytes", "... of 1 byte".
std::string FragmentText(std::uintmax_t bytes) {
  return "a trailing fragment of " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

[[noreturn]] void RaiseFor(const std::string& path, const restart::Exception& failure) {
  throw ToolError(path + ": " + failure.Message());
}

// What keeps `file` from being one complete record, or empty.
std::string RecordProblem(const RestartValues& file) {
  if (file.values.size() != static_cast<std::size_t>(kValueCount)) {
    return "holds " + std::to_string(file.values.size()) + " values";
  }
  if (file.fragment_bytes != 0) {
    return "holds " + std::to_string(kValueCount) + " values and " + FragmentText(file.fragment_bytes);
  }
  return {};
}

}  // namespace

RestartValues ReadRestartValues(const std::string& path) {
  RestartValues file;
  std::uintmax_t size = 0;
  try {
    RestartFile handle;
    handle.Bind(path);
    handle.OpenForReading();
    CheckIo();
    // The length is asked once and the whole values are read in one go; the
    // end test then confirms the end (or finds what a growing file gained).
    std::error_code error;
    size = std::filesystem::file_size(path, error);
    if (error) size = 0;
    file.values.resize(size / kRecordSize);
    const std::size_t read = handle.ReadValues(file.values);
    CheckIo();
    if (read < file.values.size()) SetIoError(100);  // the file shrank meanwhile
    CheckIo();
    while (true) {  // values a file that grew meanwhile has gained
      const bool at_end = handle.AtEnd();
      CheckIo();
      if (at_end) break;
      file.values.push_back(handle.ReadValue());
      CheckIo();
    }
    handle.Close();
    CheckIo();
  } catch (const restart::Exception& failure) {
    RaiseFor(path, failure);
  }
  // The file layer never reads the fragment.
  const std::uintmax_t read = file.values.size() * std::uintmax_t{kRecordSize};
  if (size > read) file.fragment_bytes = (size - read) % kRecordSize;
  return file;
}

std::string FragmentWarning(const std::string& path, const RestartValues& file) {
  if (file.fragment_bytes == 0) return {};
  return path + ": " + FragmentText(file.fragment_bytes) + " ignored";
}

void RequireCompleteRecord(const std::string& path, const RestartValues& file) {
  const std::string problem = RecordProblem(file);
  if (!problem.empty()) {
    throw ToolError(path + ": " + problem + "; expected exactly " + std::to_string(kValueCount));
  }
}

void RequireReplaceableTarget(const std::string& path) {
  if (!FileExists(path)) return;
  const std::string problem = RecordProblem(ReadRestartValues(path));
  if (!problem.empty()) {
    throw ToolError(path + ": " + problem + "; only a file of exactly " +
                    std::to_string(kValueCount) + " values is replaced");
  }
}

void WriteRestartValues(const std::string& path, std::span<const double> values) {
  try {
    ReplaceRestartFile(path, values);
  } catch (const restart::Exception& failure) {
    RaiseFor(path, failure);
  }
}

}  // namespace restart::cli
