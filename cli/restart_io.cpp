#include "cli/restart_io.h"

#include <filesystem>
#include <functional>

#include "cli/names.h"
#include "cli/tool_error.h"
#include "restart/failures.h"
#include "restart/io_codes.h"
#include "restart/io_error.h"
#include "restart/record_layout.h"
#include "restart/safe_write.h"

namespace restart::cli {
namespace {

// "a trailing fragment of 3 bytes", "... of 1 byte".
std::string FragmentText(std::uintmax_t bytes) {
  return "a trailing fragment of " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

[[noreturn]] void RaiseFor(const std::string& path, const restart::Exception& failure) {
  throw ToolError(ShownField(path) + ": " + failure.Message());
}

struct Extent {
  std::uintmax_t values = 0;
  std::uintmax_t fragment_bytes = 0;
};

Extent ExtentOfSize(std::uintmax_t size) { return {size / kRecordSize, size % kRecordSize}; }

// What keeps a file of `extent` from being one complete record, or empty.
std::string RecordProblem(const Extent& extent) {
  if (extent.values != static_cast<std::uintmax_t>(kValueCount)) {
    return "holds " + std::to_string(extent.values) + " values";
  }
  if (extent.fragment_bytes != 0) {
    return "holds " + std::to_string(kValueCount) + " values and " +
           FragmentText(extent.fragment_bytes);
  }
  return {};
}

// Why a file of `extent` is not read, or empty to read it.
using Refusal = std::function<std::string(const Extent& extent)>;

std::string TooLongProblem(const Extent& extent) {
  if (extent.values <= kMaxWholeValues) return {};
  return "holds " + std::to_string(extent.values) + " values, more than the " +
         std::to_string(kMaxWholeValues) + " read whole";
}

std::string IncompleteRecordProblem(const Extent& extent) {
  const std::string problem = RecordProblem(extent);
  if (problem.empty()) return {};
  return problem + "; expected exactly " + std::to_string(kValueCount);
}

void Refuse(const std::string& path, const std::string& problem) {
  if (!problem.empty()) throw ToolError(ShownField(path) + ": " + problem);
}

// The whole file, sized first: `refusal` sees its extent before any value is
// read (and again after, for a file that grew meanwhile).
RestartValues ReadWhole(const std::string& path, const Refusal& refusal) {
  RestartValues file;
  Extent extent;
  NamingMemoryFailure(path, [&] {
    try {
      RestartFile handle;
      handle.Bind(path);
      handle.OpenForReading();
      CheckIo();
      extent = ExtentOfSize(FileSize(path).value_or(0));
      Refuse(path, refusal(extent));
      file.values.resize(extent.values);
      const std::size_t read = handle.ReadValues(file.values);
      CheckIo();
      // Fewer values than the size promised: the file shrank meanwhile.
      if (read < file.values.size()) SetIoError(io_code::kReadPastEnd);
      CheckIo();
      // Values a file that grew meanwhile has gained, up to one past the
      // longest file read whole.
      while (file.values.size() <= kMaxWholeValues) {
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
  });
  // The file layer never reads the fragment.
  if (file.values.size() == extent.values) file.fragment_bytes = extent.fragment_bytes;
  Refuse(path, refusal({file.values.size(), file.fragment_bytes}));
  return file;
}

}  // namespace

std::optional<std::uintmax_t> FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

RestartValues ReadRestartValues(const std::string& path) { return ReadWhole(path, TooLongProblem); }

RestartValues ReadCompleteRecord(const std::string& path) {
  return ReadWhole(path, IncompleteRecordProblem);
}

std::string FragmentWarning(const std::string& path, std::uintmax_t fragment_bytes) {
  if (fragment_bytes == 0) return {};
  return ShownField(path) + ": " + FragmentText(fragment_bytes) + " ignored";
}

std::string MissingValueMessage(const std::string& path, std::size_t count, int value_index) {
  return ShownField(path) + ": holds only " + std::to_string(count) + " values, so no " +
         DisplayName(value_index) + " (row " + std::to_string(RowOfValue(value_index)) + ")";
}

void RequireReplaceableTarget(const std::string& path) {
  if (!FileExists(path)) return;
  ReadWhole(path, [](const Extent& extent) {
    const std::string problem = RecordProblem(extent);
    if (problem.empty()) return problem;
    return problem + "; only a file of exactly " + std::to_string(kValueCount) +
           " values is replaced";
  });
}

void WriteRestartValues(const std::string& path, std::span<const double> values) {
  NamingMemoryFailure(path, [&] {
    try {
      ReplaceRestartFile(path, values);
    } catch (const restart::Exception& failure) {
      RaiseFor(path, failure);
    }
  });
}

RestartStream::RestartStream(const std::string& path, std::span<double> buffer)
    : path_(path), buffer_(buffer) {
  Open();
}

void RestartStream::Open() {
  try {
    handle_.Bind(path_);
    handle_.OpenForReading();
    CheckIo();
  } catch (const restart::Exception& failure) {
    RaiseFor(path_, failure);
  }
  const Extent extent = ExtentOfSize(FileSize(path_).value_or(0));
  sized_values_ = extent.values;
  fragment_bytes_ = extent.fragment_bytes;
  read_ = 0;
  at_end_ = false;
}

std::span<const double> RestartStream::Next() {
  if (at_end_) return {};
  if (replay_) {
    replay_ = false;
    at_end_ = true;
    return buffer_.first(read_);
  }
  // Never past the size the file had when opened: a device such as
  // /dev/zero (of no size) gives no values rather than endless ones.
  const auto wanted = static_cast<std::size_t>(
      std::min<std::uintmax_t>(buffer_.size(), sized_values_ - read_));
  std::size_t count = 0;
  try {
    count = handle_.ReadValues(buffer_.first(wanted));
    CheckIo();
    if (count < wanted) SetIoError(io_code::kReadPastEnd);  // the file shrank meanwhile
    CheckIo();
    if (read_ + count == sized_values_) {
      handle_.Close();
      CheckIo();
    }
  } catch (const restart::Exception& failure) {
    RaiseFor(path_, failure);
  }
  if (read_ + count == sized_values_) {
    at_end_ = true;
    whole_in_buffer_ = read_ == 0;
  }
  read_ += count;
  return buffer_.first(count);
}

void RestartStream::Rewind() {
  if (read_ == 0 && !at_end_) return;  // nothing read yet
  if (whole_in_buffer_) {
    replay_ = true;
    at_end_ = false;
    return;
  }
  Open();
}

}  // namespace restart::cli
