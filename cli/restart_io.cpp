#include "cli/restart_io.h"

#include <functional>
#include <string_view>

#include "cli/tool_error.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/record/record_layout.h"
#include "restart/files/record_messages.h"
#include "restart/files/safe_write.h"
#include "restart/files/whole_file.h"

namespace restart::cli {
namespace {

// Why a file of `size` bytes is not read, or empty to read it.
using Refusal = std::function<std::string(std::uint64_t size)>;

void Refuse(const std::string& path, const std::string& problem) {
  if (!problem.empty()) throw ToolError(ShownField(path) + ": " + problem);
}

// The file at `path` read whole, when it holds at most `max_values` whole
// values. `refusal` sees its size, also that of a file too long to be read
// (refused unread: every size beyond `max_values` values must be refused).
// A pipe is not read: a restart file has a size to go by.
RestartValues ReadWhole(const std::string& path, std::size_t max_values,
                        const Refusal& refusal) {
  RestartFileRead read = NamingFileFailure(
      path, [&] { return ReadWholeRestartFile(path, max_values, StreamReads::kRefused); });
  switch (read.outcome) {
    case WholeReadOutcome::kNotFound:
      throw ToolError(ShownField(path) + ": " + IoErrorMessage(io_code::kFileNotFound));
    case WholeReadOutcome::kRead:
      Refuse(path, refusal(read.size));
      return RestartValues{std::move(read.values), read.fragment_bytes};
    case WholeReadOutcome::kTooLarge:
      break;
  }
  Refuse(path, refusal(read.size));
  // Refused all the same when `refusal` lets it pass: nothing was read.
  throw ToolError(ShownField(path) + ": " + TooManyValuesText(read.size / kRecordSize, max_values));
}

// True when `bytes` are those of `values`, bit for bit.
bool HoldsValues(std::string_view bytes, std::span<const double> values) {
  if (bytes.size() != values.size() * kRecordSize) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto encoded = EncodeValue(values[i]);
    const std::string_view expected(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    if (bytes.substr(i * kRecordSize, kRecordSize) != expected) return false;
  }
  return true;
}

// The replace with `accept` as its look at the target, through the handle
// it then writes.
void ReplaceChecked(const std::string& path, std::span<const double> values,
                    const std::function<void(const TextFileRead&)>& accept) {
  NamingFileFailure(path, [&] { ReplaceRestartFile(path, values, {kRecordFileSize, accept}); });
}

}  // namespace

RestartValues ReadRestartValues(const std::string& path) {
  // Any extent that is read will do; one too long is refused by ReadWhole.
  return ReadWhole(path, kMaxWholeValues, [](std::uint64_t) { return std::string(); });
}

RestartValues ReadCompleteRecord(const std::string& path) {
  return ReadWhole(path, kValueCount, IncompleteRecordText);
}

std::string FragmentWarning(const std::string& path, std::uintmax_t fragment_bytes) {
  if (fragment_bytes == 0) return {};
  return ShownField(path) + ": " + FragmentText(fragment_bytes) + " ignored";
}

std::string MissingValueMessage(const std::string& path, std::size_t count, int value_index) {
  return ShownField(path) + ": " + MissingValueText(count, value_index);
}

void ReplaceRecord(const std::string& path, std::span<const double> values) {
  ReplaceChecked(path, values, [&](const TextFileRead& target) {
    if (target.outcome != WholeReadOutcome::kNotFound) {
      Refuse(path, UnreplacedRecordText(target.size));
    }
  });
}

void ReplaceEditedRecord(const std::string& path, std::span<const double> as_read,
                         std::span<const double> values) {
  ReplaceChecked(path, values, [&](const TextFileRead& target) {
    if (target.outcome == WholeReadOutcome::kNotFound) {
      throw ToolError(ShownField(path) + ": " + IoErrorMessage(io_code::kFileNotFound));
    }
    Refuse(path, UnreplacedRecordText(target.size));
    if (!HoldsValues(target.bytes, as_read)) {
      throw ToolError(ShownField(path) + ": changed since it was read; not replaced");
    }
  });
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
