/*
 * Wraps the core's record reads and writes so that every failure leaves as a Failure carrying the
 * file's path, a kind and, for system errors, the I/O code. NamingFile runs each operation and
 * converts the core's exception types. ReadRecord, WriteRecord and WriteRecordIfUnchanged are
 * single calls through it. ReadTable loops over the files and packs the chosen values of each file
 * it reads into the next free row of the caller's buffer.
 */
#include "python/restart_access.h"

#include <new>

#include "restart/base/failures.h"
#include "restart/files/failure_text.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/files/record_files.h"
#include "restart/files/record_messages.h"

namespace restart::python {
namespace {

// Runs `work` on the file at `path`; a failure of the core on the way is
// raised as a Failure naming the file, as is memory running out.
template <typename Work>
auto NamingFile(const std::string& path, Work work) -> decltype(work()) {
  try {
    // The catch clauses are tried in order: an exception that matches none of the core's specific
    // kinds falls to Exception and becomes a kFile failure with I/O code 0.
    return work();
  } catch (const EInOutError& failure) {
    throw Failure(FailureKind::kFile, path, FailureReason(failure),
                  static_cast<std::uint16_t>(failure.ErrorCode()));
  } catch (const ERunError& failure) {
    throw Failure(FailureKind::kFile, path, failure.Message(),
                  static_cast<std::uint16_t>(failure.ErrorCode()));
  } catch (const EOutOfMemory& failure) {
    throw Failure(FailureKind::kMemory, path, failure.Message());
  } catch (const ERecordLength& failure) {
    throw Failure(FailureKind::kLength, path, failure.Message());
  } catch (const ERecordChanged& failure) {
    throw Failure(FailureKind::kChanged, path, failure.Message());
  } catch (const Exception& failure) {
    throw Failure(FailureKind::kFile, path, failure.Message());
  } catch (const std::bad_alloc&) {
    // A std::bad_alloc carries no core message, so the core's own out-of-memory text is used.
    throw Failure(FailureKind::kMemory, path, IoErrorMessage(io_code::kOutOfMemory));
  }
}

}  // namespace

Failure::Failure(FailureKind kind, std::string path, std::string reason, std::uint16_t io_code)
    : kind_(kind),
      path_(std::move(path)),
      reason_(std::move(reason)),
      message_(FileFailureText(path_, reason_)),
      io_code_(io_code) {}

Failure IncompleteRecordFailure(const std::string& path, std::uint64_t size) {
  return Failure(FailureKind::kLength, path, IncompleteRecordText(size));
}

Failure MissingValueFailure(const std::string& path, std::size_t count, int value_index) {
  return Failure(FailureKind::kLength, path, MissingValueText(count, value_index));
}

RestartValues ReadRecord(const std::string& path, bool allow_partial) {
  return NamingFile(path, [&] {
    return allow_partial ? ReadRestartValues(path) : ReadCompleteRecord(path);
  });
}

void WriteRecord(const std::string& path, std::span<const double> values) {
  NamingFile(path, [&] { ReplaceRecordFile(path, values); });
}

void WriteRecordIfUnchanged(const std::string& path, std::span<const double> as_read,
                            std::span<const double> values) {
  NamingFile(path, [&] { ReplaceRecordFileIfUnchanged(path, as_read, values); });
}

TableRead ReadTable(std::span<const std::string> paths, std::span<const int> columns,
                    std::span<double> values, bool stop_at_failure, bool partial) {
  // With strictly ascending columns, size == back + 1 holds only for exactly 0 .. back: {0,1,2}
  // reads straight into the row, while {1,4} reads 5 values into buffer and then picks buffer[1]
  // and buffer[4].
  const auto needed = static_cast<std::size_t>(columns.back()) + 1;
  const bool every_value = columns.size() == needed;  // 0 .. needed - 1, in order
  std::vector<double> buffer(every_value ? 0 : needed);
  TableRead table;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    // The row offset counts rows already filled, not i, so failed files leave no gaps; a row
    // partly written by a failed read is overwritten by the next file that succeeds.
    const std::span<double> row =
        values.subspan(table.rows.size() * columns.size(), columns.size());
    try {
      const std::span<double> into = every_value ? row : std::span<double>(buffer);
      NamingFile(path, [&] {
        return ReadRecordPrefix(path, columns, into,
                                partial ? Partial::kAllowed : Partial::kRefused);
      });
      if (!every_value) {
        for (std::size_t c = 0; c < columns.size(); ++c) row[c] = buffer[columns[c]];
      }
      table.rows.push_back(i);
    } catch (const Failure& failure) {
      // A rethrow leaves rows already filled in `values`, but the caller receives no TableRead.
      if (stop_at_failure) throw;
      table.failures.push_back(failure);
    }
  }
  return table;
}

}  // namespace restart::python
