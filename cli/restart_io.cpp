/*
 * Wraps the core's record reads and replaces so that each failure is raised naming its file, by
 * passing each call as a lambda to NamingFileFailure with the path. ValueChunks holds a
 * RestartStream opened in its constructor. Next fills the caller's buffer from it, and Rewind
 * either replays that buffer when the first chunk held the whole file or rewinds the stream for a
 * second read.
 */
#include "cli/restart_io.h"

#include "cli/tool_error.h"
#include "restart/base/shown_field.h"
#include "restart/files/record_messages.h"
#include "restart/files/restart_file.h"

namespace restart::cli {

RestartValues ReadRestartValues(const std::string& path) {
  return NamingFileFailure(path, [&] { return restart::ReadRestartValues(path); });
}

RestartValues ReadCompleteRecord(const std::string& path) {
  return NamingFileFailure(path, [&] { return restart::ReadCompleteRecord(path); });
}

void AppendMember(EnsembleStates& states, const std::string& path) {
  // The read comes before both appends, so a read that raises leaves `states` untouched.
  const RestartValues record = ReadCompleteRecord(path);
  states.values.insert(states.values.end(), record.values.begin(), record.values.end());
  states.paths.push_back(path);
}

void RefuseMemberAsOutput(const std::string& option, const std::string& target,
                          const EnsembleStates& states, std::string_view what) {
  for (const std::string& path : states.paths) {
    // The first member that SameFile matches with `target` raises; when none matches, the function
    // returns normally.
    if (SameFile(path, target)) {
      throw UsageError(option + ": " + ShownField(target) + " is one of the " + std::string(what));
    }
  }
}

std::uint32_t ReadRecordPrefix(const std::string& path, std::span<const int> columns,
                               std::span<double> values, Partial partial) {
  return NamingFileFailure(
      path, [&] { return restart::ReadRecordPrefix(path, columns, values, partial); });
}

void ReplaceRecord(const std::string& path, std::span<const double> values) {
  NamingFileFailure(path, [&] { ReplaceRecordFile(path, values); });
}

void ReplaceEditedRecord(const std::string& path, std::span<const double> as_read,
                         std::span<const double> values) {
  NamingFileFailure(path, [&] { ReplaceRecordFileIfUnchanged(path, as_read, values); });
}

std::string FragmentWarning(const std::string& path, std::uintmax_t fragment_bytes) {
  // An empty result means there is nothing to warn about.
  if (fragment_bytes == 0) return {};
  return ShownField(path) + ": " + FragmentText(fragment_bytes) + " ignored";
}

std::string MissingValueMessage(const std::string& path, std::size_t count, int value_index) {
  return ShownField(path) + ": " + MissingValueText(count, value_index);
}

ValueChunks::ValueChunks(const std::string& path, std::span<double> buffer)
    : path_(path), buffer_(buffer) {
  // Emplacing inside the lambda makes an opening failure a ToolError that names path_; the
  // optional lets the stream be built there rather than in the initializer list.
  NamingFileFailure(path_, [&] { file_.emplace(path_); });
}

std::span<const double> ValueChunks::Next() {
  if (at_end_) return {};
  // A replay hands back the first read_ values once and marks the end, so the following call
  // returns empty.
  if (replay_) {
    replay_ = false;
    at_end_ = true;
    return buffer_.first(read_);
  }
  const std::size_t count = NamingFileFailure(path_, [&] { return file_->Read(buffer_); });
  if (file_->AtEnd()) {
    at_end_ = true;
    // The check reads read_ before this chunk's count is added. For example, a 360-value file with
    // a 4096-value buffer ends on the first read with read_ still 0, so a later Rewind replays
    // those 360 values unread.
    whole_in_buffer_ = read_ == 0;
  }
  read_ += count;
  return buffer_.first(count);
}

void ValueChunks::Rewind() {
  // An empty file read to its end has read_ 0 but at_end_ set, so it still takes the replay path
  // and then yields one empty span.
  if (read_ == 0 && !at_end_) return;  // nothing read yet
  if (whole_in_buffer_) {
    replay_ = true;
    at_end_ = false;
    return;
  }
  NamingFileFailure(path_, [&] { file_->Rewind(); });
  // With read_ back at 0, values are counted again from the first one.
  read_ = 0;
  at_end_ = false;
}

}  // namespace restart::cli
