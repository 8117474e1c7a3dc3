// Whole files read at once, never more than the caller allows: a restart
// file's values, a text file (a CSV), standard input. For tools built on
// the core, which then need no system call of their own.
//
// Each read sizes the file through the handle it opened before it reads, so
// a file larger than the limit costs no memory; a device is refused
// unopened (a device gives no end, and opening one can act). A pipe, FIFO
// or socket is read to its end, or refused as a device is (StreamReads); a
// FIFO that is read waits for its writer, as any reader of one does. Links are followed as the
// system follows them for this user.
//
// Failures are raised as the I/O error of their code (RaiseIoError), in
// the words of every other file failure, naming no file (a caller adds the
// name): those of a read by name (io_codes.h), 102, 123, 3, 5 (also for a
// device, and for a stream the read refuses), the system's error for a read
// that fails, and "Out of memory". A missing file is no failure but an
// outcome of its own, so that a caller can tell "nothing there" from "could
// not look".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace restart {

// What a read by name does with a pipe, FIFO or socket.
enum class StreamReads {
  kToEnd,    // reads it to its end, bounded as any file: input meant to be read
  kRefused,  // refuses it unopened (on Windows: unread) with 5 "Access
             // denied", as the replace refuses it: for a look at a file
             // before it is replaced, which must take no other program's data
};

// How a bounded read ended.
enum class WholeReadOutcome {
  kRead,      // read to the end; the contents are complete
  kNotFound,  // no file of that name in an existing folder (also: a link to
              // a missing file); nothing read
  kTooLarge,  // more than the limit: nothing kept
};

struct RestartFileRead {
  WholeReadOutcome outcome = WholeReadOutcome::kRead;
  // Every whole value, in file order, when read.
  std::vector<double> values;
  // The bytes after the last whole value (0 to 7), never read as a value.
  std::uint32_t fragment_bytes = 0;
  // The bytes found: the file's length when read or too large (for a pipe
  // that was too large, the bytes read before giving up: limit + 1 or more).
  std::uint64_t size = 0;
};

// The values of the restart file at `path` (UTF-8), read whole, when it
// holds at most `max_values` whole values (plus any fragment of 1 to 7
// bytes); kTooLarge for more. E.g. a file of 2,891 bytes with max_values
// 4096 gives 361 values, fragment_bytes 3, size 2891; a sparse file of
// 1,000,000,000 bytes gives kTooLarge with size 1000000000 (125,000,000
// values) and allocates nothing. Raises as listed above.
RestartFileRead ReadWholeRestartFile(std::string_view path, std::size_t max_values,
                                     StreamReads streams = StreamReads::kToEnd);

struct TextFileRead {
  WholeReadOutcome outcome = WholeReadOutcome::kRead;
  std::string bytes;      // the whole contents, as they are, when read
  std::uint64_t size = 0;  // as RestartFileRead::size
};

// The bytes of the file at `path` (UTF-8) when it has at most `max_bytes`;
// kTooLarge for more. Raises as listed above.
TextFileRead ReadWholeTextFile(std::string_view path, std::size_t max_bytes,
                               StreamReads streams = StreamReads::kToEnd);

// The bytes of standard input up to its end, when they are at most
// `max_bytes`; kTooLarge for more (reading stops there). Blocks while a
// terminal or pipe gives no end, as any reader of standard input does.
// Raises 6 "Invalid file handle" when the process has no standard input,
// 5 "Access denied" for a folder, and the others above; never kNotFound.
TextFileRead ReadWholeStandardInput(std::size_t max_bytes);

}  // namespace restart
