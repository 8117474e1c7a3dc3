#include "cli/restart_io.h"

#include <functional>
#include <optional>

#include "cli/tool_error.h"
#include "cli/value_labels.h"
#include "restart/grid_layout.h"
#include "restart/io_codes.h"
#include "restart/io_error.h"
#include "restart/record_layout.h"
#include "restart/safe_write.h"
#include "restart/whole_file.h"

namespace restart::cli {
namespace {

// "a trailing fragment of 3 bytes", "... of 1 byte".
std::string FragmentText(std::uintmax_t bytes) {
  return "a trailing fragment of " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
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

// "holds 5000 values, more than the 4096 read whole".
std::string TooLongText(std::uintmax_t values, std::size_t max_values) {
  return "holds " + std::to_string(values) + " values, more than the " +
         std::to_string(max_values) + " read whole";
}

std::string IncompleteRecordProblem(const Extent& extent) {
  const std::string problem = RecordProblem(extent);
  if (problem.empty()) return {};
  return problem + "; expected exactly " + std::to_string(kValueCount);
}

void Refuse(const std::string& path, const std::string& problem) {
  if (!problem.empty()) throw ToolError(ShownField(path) + ": " + problem);
}

// What a whole read is for: input, which must be there; or a look at a
// target before it is replaced, which may be missing. Neither reads a pipe:
// a restart file has a size to go by, and the replace refuses a pipe (its
// data is another program's).
enum class Reading { kInput, kTarget };

// The file at `path` read whole, when it holds at most `max_values` whole
// values. `refusal` sees its extent, also that of a file too long to be
// read (refused unread: every extent beyond `max_values` must be refused).
// Nothing when a target is not there.
std::optional<RestartValues> ReadWhole(const std::string& path, std::size_t max_values,
                                       const Refusal& refusal, Reading reading) {
  RestartFileRead read = NamingFileFailure(
      path, [&] { return ReadWholeRestartFile(path, max_values, StreamReads::kRefused); });
  switch (read.outcome) {
    case WholeReadOutcome::kNotFound:
      if (reading == Reading::kTarget) return std::nullopt;
      throw ToolError(ShownField(path) + ": " + IoErrorMessage(io_code::kFileNotFound));
    case WholeReadOutcome::kRead:
      Refuse(path, refusal({read.values.size(), read.fragment_bytes}));
      return RestartValues{std::move(read.values), read.fragment_bytes};
    case WholeReadOutcome::kTooLarge:
      break;
  }
  const Extent extent = ExtentOfSize(read.size);
  Refuse(path, refusal(extent));
  // Refused all the same when `refusal` lets it pass: nothing was read.
  throw ToolError(ShownField(path) + ": " + TooLongText(extent.values, max_values));
}

}  // namespace

RestartValues ReadRestartValues(const std::string& path) {
  // Any extent that is read will do; one too long is refused by ReadWhole.
  return *ReadWhole(path, kMaxWholeValues, [](const Extent&) { return std::string(); },
                    Reading::kInput);
}

RestartValues ReadCompleteRecord(const std::string& path) {
  return *ReadWhole(path, kValueCount, IncompleteRecordProblem, Reading::kInput);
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
  const auto refusal = [](const Extent& extent) {
    const std::string problem = RecordProblem(extent);
    if (problem.empty()) return problem;
    return problem + "; only a file of exactly " + std::to_string(kValueCount) +
           " values is replaced";
  };
  ReadWhole(path, kValueCount, refusal, Reading::kTarget);
}

void WriteRestartValues(const std::string& path, std::span<const double> values) {
  NamingFileFailure(path, [&] { ReplaceRestartFile(path, values); });
}

ValueChunks::ValueChunks(const std::string& path, std::span<double> buffer)
    : path_(path), buffer_(buffer) {
  NamingFileFailure(path_, [&] { file_.emplace(path_); });
}

std::span<const double> ValueChunks::Next() {
  if (at_end_) return {};
  if (replay_) {
    replay_ = false;
    at_end_ = true;
    return buffer_.first(read_);
  }
  const std::size_t count = NamingFileFailure(path_, [&] { return file_->Read(buffer_); });
  if (file_->AtEnd()) {
    at_end_ = true;
    whole_in_buffer_ = read_ == 0;
  }
  read_ += count;
  return buffer_.first(count);
}

void ValueChunks::Rewind() {
  if (read_ == 0 && !at_end_) return;  // nothing read yet
  if (whole_in_buffer_) {
    replay_ = true;
    at_end_ = false;
    return;
  }
  NamingFileFailure(path_, [&] { file_->Rewind(); });
  read_ = 0;
  at_end_ = false;
}

}  // namespace restart::cli
