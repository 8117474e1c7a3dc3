#include "restart/files/record_files.h"

#include <algorithm>
#include <functional>
#include <string>

#include "restart/base/failures.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/files/record_messages.h"
#include "restart/files/restart_stream.h"
#include "restart/files/safe_write.h"
#include "restart/files/whole_file.h"
#include "restart/record/record_layout.h"

namespace restart {
namespace {

// Why a file of `size` bytes is not read, or empty to read it.
using Refusal = std::function<std::string(std::uint64_t size)>;

void Refuse(const std::string& problem) {
  if (!problem.empty()) throw ERecordLength(problem);
}

// The file at `path` read whole, when it holds at most `max_values` whole
// values. `refusal` sees its size, also that of a file too long to be read
// (refused unread: every size beyond `max_values` values must be refused).
// A pipe is not read: a restart file has a size to go by.
RestartValues ReadWhole(std::string_view path, std::size_t max_values, const Refusal& refusal) {
  RestartFileRead read = ReadWholeRestartFile(path, max_values, StreamReads::kRefused);
  switch (read.outcome) {
    case WholeReadOutcome::kNotFound:
      RaiseIoError(io_code::kFileNotFound);
    case WholeReadOutcome::kRead:
      Refuse(refusal(read.size));
      return RestartValues{std::move(read.values), read.fragment_bytes};
    case WholeReadOutcome::kTooLarge:
      break;
  }
  Refuse(refusal(read.size));
  // Refused all the same when `refusal` lets it pass: nothing was read.
  throw ERecordLength(TooManyValuesText(read.size / kRecordSize, max_values));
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
void ReplaceChecked(std::string_view path, std::span<const double> values,
                    const std::function<void(const TextFileRead&)>& accept) {
  ReplaceRestartFile(path, values, {kRecordFileSize, accept});
}

}  // namespace

RestartValues ReadRestartValues(std::string_view path) {
  // Any extent that is read will do; one too long is refused by ReadWhole.
  return ReadWhole(path, kMaxWholeValues, [](std::uint64_t) { return std::string(); });
}

RestartValues ReadCompleteRecord(std::string_view path) {
  return ReadWhole(path, static_cast<std::size_t>(kValueCount), IncompleteRecordText);
}

std::uint32_t ReadRecordPrefix(std::string_view path, std::span<const int> columns,
                               std::span<double> values, Partial partial) {
  const auto needed = static_cast<std::size_t>(columns.back()) + 1;
  RestartStream file(path);
  if (partial == Partial::kRefused) {
    RequireCompleteRecord(file.ValueCount() * kRecordSize + file.FragmentBytes());
  }
  const std::size_t got = file.Read(values.first(needed));
  if (got < needed) {
    // The first chosen value that the file lacks.
    const auto missing = std::lower_bound(columns.begin(), columns.end(), static_cast<int>(got));
    throw ERecordLength(MissingValueText(got, *missing));
  }
  return file.FragmentBytes();
}

void ReplaceRecordFile(std::string_view path, std::span<const double> values) {
  ReplaceChecked(path, values, [](const TextFileRead& target) {
    if (target.outcome != WholeReadOutcome::kNotFound) Refuse(UnreplacedRecordText(target.size));
  });
}

void CreateRecordFile(std::string_view path, std::span<const double> values) {
  // The replace looks again when a file appears before the new one has its
  // name (which it then never takes over another file), and sees it then.
  ReplaceChecked(path, values, [](const TextFileRead& target) {
    if (target.outcome != WholeReadOutcome::kNotFound) throw EFileExists("exists; not replaced");
  });
}

void ReplaceRecordFileIfUnchanged(std::string_view path, std::span<const double> as_read,
                                  std::span<const double> values) {
  ReplaceChecked(path, values, [as_read](const TextFileRead& target) {
    if (target.outcome == WholeReadOutcome::kNotFound) RaiseIoError(io_code::kFileNotFound);
    Refuse(UnreplacedRecordText(target.size));
    if (!HoldsValues(target.bytes, as_read)) {
      throw ERecordChanged("changed since it was read; not replaced");
    }
  });
}

}  // namespace restart
