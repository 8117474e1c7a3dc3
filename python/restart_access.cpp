#include "python/restart_access.h"

#include <algorithm>
#include <new>

#include "restart/files/failures.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/record/record_layout.h"
#include "restart/files/record_messages.h"
#include "restart/files/restart_stream.h"
#include "restart/files/safe_write.h"
#include "restart/text/shown_field.h"
#include "restart/text/shown_text.h"
#include "restart/files/whole_file.h"

namespace restart::python {
namespace {

constexpr auto kRecordValues = static_cast<std::uint64_t>(kValueCount);

// Runs `work` on the file at `path`; a failure of the core on the way is
// raised as a Failure naming the file, as is memory running out.
template <typename Work>
auto NamingFile(const std::string& path, Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const EInOutError& failure) {
    throw Failure(FailureKind::kFile, path, failure.Message(),
                  static_cast<std::uint16_t>(failure.ErrorCode()));
  } catch (const ERunError& failure) {
    throw Failure(FailureKind::kFile, path, failure.Message(),
                  static_cast<std::uint16_t>(failure.ErrorCode()));
  } catch (const EOutOfMemory& failure) {
    throw Failure(FailureKind::kMemory, path, failure.Message());
  } catch (const Exception& failure) {
    throw Failure(FailureKind::kFile, path, failure.Message());
  } catch (const std::bad_alloc&) {
    throw Failure(FailureKind::kMemory, path, IoErrorMessage(io_code::kOutOfMemory));
  }
}

[[noreturn]] void RaiseNotFound(const std::string& path) {
  throw Failure(FailureKind::kFile, path, IoErrorMessage(io_code::kFileNotFound),
                io_code::kFileNotFound);
}

// Raises a kLength failure with `refusal` unless it is empty.
void Refuse(const std::string& path, std::string refusal) {
  if (!refusal.empty()) throw Failure(FailureKind::kLength, path, std::move(refusal));
}

// The first values of the file at `path` into `buffer`, as many as it
// holds, as restart-tool's table reads them: never past the size the file
// had when opened, so one that shrank meanwhile is "Read past end of file".
// Without `partial`, only from a file that is one complete record.
std::size_t ReadFirstValues(const std::string& path, std::span<double> buffer, bool partial) {
  return NamingFile(path, [&] {
    RestartStream stream(path);
    if (!partial && (stream.ValueCount() != kRecordValues || stream.FragmentBytes() != 0)) {
      throw IncompleteRecordFailure(path, stream.ValueCount() * kRecordSize + stream.FragmentBytes());
    }
    return stream.Read(buffer);
  });
}

}  // namespace

Failure::Failure(FailureKind kind, std::string path, std::string reason, std::uint16_t io_code)
    : kind_(kind),
      path_(std::move(path)),
      reason_(std::move(reason)),
      message_(ShownText(ShownField(path_) + ": " + reason_)),
      io_code_(io_code) {}

Failure IncompleteRecordFailure(const std::string& path, std::uint64_t size) {
  return Failure(FailureKind::kLength, path, IncompleteRecordText(size));
}

Failure MissingValueFailure(const std::string& path, std::size_t count, int value_index) {
  return Failure(FailureKind::kLength, path, MissingValueText(count, value_index));
}

RecordRead ReadRecord(const std::string& path, bool allow_partial) {
  const std::size_t max_values = allow_partial ? kMaxPartialValues : kRecordValues;
  RestartFileRead read = NamingFile(path, [&] {
    return ReadWholeRestartFile(path, max_values, StreamReads::kRefused);
  });
  switch (read.outcome) {
    case WholeReadOutcome::kNotFound:
      RaiseNotFound(path);
    case WholeReadOutcome::kRead:
      if (!allow_partial) Refuse(path, IncompleteRecordText(read.size));
      return {std::move(read.values), read.fragment_bytes};
    case WholeReadOutcome::kTooLarge:
      break;
  }
  if (!allow_partial) Refuse(path, IncompleteRecordText(read.size));
  throw Failure(FailureKind::kLength, path,
                TooManyValuesText(read.size / kRecordSize, kMaxPartialValues));
}

void WriteRecord(const std::string& path, std::span<const double> values) {
  // Checked by the replace, through the handle it writes: what is checked
  // is what is written, even if the name is turned to another file.
  const ReplaceCheck only_records{kRecordFileSize, [&path](const TextFileRead& target) {
                                    if (target.outcome == WholeReadOutcome::kNotFound) return;
                                    Refuse(path, UnreplacedRecordText(target.size));
                                  }};
  NamingFile(path, [&] { ReplaceRestartFile(path, values, only_records); });
}

TableRead ReadTable(std::span<const std::string> paths, std::span<const int> columns,
                    std::span<double> values, bool stop_at_failure, bool partial) {
  const auto needed = static_cast<std::size_t>(columns.back()) + 1;
  const bool every_value = columns.size() == needed;  // 0 .. needed - 1, in order
  std::vector<double> buffer(every_value ? 0 : needed);
  TableRead table;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    const std::span<double> row =
        values.subspan(table.rows.size() * columns.size(), columns.size());
    try {
      const std::span<double> into = every_value ? row : std::span<double>(buffer);
      const std::size_t got = ReadFirstValues(path, into, partial);
      if (got < needed) {
        // The first chosen value that the file lacks.
        const auto missing =
            std::lower_bound(columns.begin(), columns.end(), static_cast<int>(got));
        throw MissingValueFailure(path, got, *missing);
      }
      if (!every_value) {
        for (std::size_t c = 0; c < columns.size(); ++c) row[c] = buffer[columns[c]];
      }
      table.rows.push_back(i);
    } catch (const Failure& failure) {
      if (stop_at_failure) throw;
      table.failures.push_back(failure);
    }
  }
  return table;
}

}  // namespace restart::python
