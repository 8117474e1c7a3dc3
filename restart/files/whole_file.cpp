#include "restart/files/whole_file.h"

#include <algorithm>
#include <limits>
#include <new>

#include "restart/files/file_name.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/record/record_layout.h"
#include "restart/files/sys/native_file.h"
#include "restart/files/sys/windows_errors.h"

namespace restart {
namespace {

using detail::FileKind;
using detail::NativeFile;

// What a pipe is read in.
constexpr std::size_t kStreamChunk = std::size_t{1} << 16;

// A limit beyond any file that fits in memory, so that limit + 1 cannot wrap.
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max() / 2;

// A handle that the read opened is closed however the read ends; standard
// input is left open.
class ReadHandle {
 public:
  ReadHandle(NativeFile file, bool owned) : file_(file), owned_(owned) {}
  ~ReadHandle() {
    if (owned_) (void)detail::CloseNative(file_);
  }
  ReadHandle(const ReadHandle&) = delete;
  ReadHandle& operator=(const ReadHandle&) = delete;
  NativeFile Get() const { return file_; }

 private:
  NativeFile file_;
  bool owned_;
};

struct Opened {
  WholeReadOutcome outcome = WholeReadOutcome::kRead;
  NativeFile file = detail::kNoFile;
  FileKind kind = FileKind::kOther;
  std::uint64_t size = 0;
};

Opened OpenByName(std::string_view path, StreamReads streams) {
  detail::RequireUsableName(path);
  Opened opened;
  const std::uint32_t error =
      detail::OpenNativeForWholeRead(std::string(path), streams == StreamReads::kToEnd,
                                     opened.file, opened.kind, opened.size);
  if (error == windows_error::kFileNotFound) {
    opened.outcome = WholeReadOutcome::kNotFound;
  } else if (error != 0) {
    RaiseWindowsError(error);
  }
  return opened;
}

// Reads the file to its end into `bytes` when it has at most `limit` bytes;
// `expected` (at most `limit`) is what a regular file's length promises.
// kTooLarge, with `size` the bytes seen and `bytes` empty, otherwise.
WholeReadOutcome ReadToEnd(NativeFile file, std::uint64_t expected, std::uint64_t limit,
                           std::string& bytes, std::uint64_t& size) {
  // Room for what the length promises and for the read that finds the end,
  // so that a large file is never copied to a larger buffer at its end.
  bytes.reserve(static_cast<std::size_t>(
      expected + std::min<std::uint64_t>(kStreamChunk, limit + 1 - expected)));
  for (;;) {
    const std::size_t filled = bytes.size();
    // What the length still promises, else one chunk; never more than one
    // byte past the limit, which is enough to see that there is more.
    std::uint64_t want = filled < expected ? expected - filled : kStreamChunk;
    want = std::min<std::uint64_t>({want, limit + 1 - filled, detail::kMaxNativeCall});
    bytes.resize(filled + static_cast<std::size_t>(want));
    std::uint32_t done = 0;
    const std::uint32_t error = detail::ReadNative(file, bytes.data() + filled,
                                                   static_cast<std::uint32_t>(want), done);
    bytes.resize(filled + (error == 0 ? done : 0));
    if (error != 0) RaiseWindowsError(error);
    if (done == 0) break;
    if (bytes.size() > limit) {
      size = bytes.size();
      bytes = std::string();
      return WholeReadOutcome::kTooLarge;
    }
  }
  size = bytes.size();
  return WholeReadOutcome::kRead;
}

TextFileRead ReadOpened(const Opened& opened, bool owned, std::uint64_t limit) {
  TextFileRead read;
  read.outcome = opened.outcome;
  if (read.outcome == WholeReadOutcome::kNotFound) return read;
  const ReadHandle handle(opened.file, owned);
  if (opened.kind == FileKind::kRegular && opened.size > limit) {
    // Refused before a byte is read or a byte of memory taken.
    read.outcome = WholeReadOutcome::kTooLarge;
    read.size = opened.size;
    return read;
  }
  const std::uint64_t expected = opened.kind == FileKind::kRegular ? opened.size : 0;
  read.outcome = ReadToEnd(handle.Get(), expected, limit, read.bytes, read.size);
  return read;
}

std::uint64_t LimitOf(std::size_t max_bytes) { return std::min<std::uint64_t>(max_bytes, kNoLimit); }

// An exhausted heap is reported as such, naming no file.
template <typename Read>
auto ReportingMemory(Read read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    RaiseIoError(io_code::kOutOfMemory);
  }
}

}  // namespace

RestartFileRead ReadWholeRestartFile(std::string_view path, std::size_t max_values,
                                     StreamReads streams) {
  return ReportingMemory([&] {
    const std::uint64_t whole_values = std::min<std::uint64_t>(max_values, kNoLimit / kRecordSize);
    // The limit counts whole values; a fragment after the last one is allowed.
    const std::uint64_t limit = whole_values * kRecordSize + (kRecordSize - 1);
    const TextFileRead bytes = ReadOpened(OpenByName(path, streams), true, limit);
    RestartFileRead read;
    read.outcome = bytes.outcome;
    read.size = bytes.size;
    if (read.outcome != WholeReadOutcome::kRead) return read;
    const std::size_t count = bytes.bytes.size() / kRecordSize;
    read.values.resize(count);
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.bytes.data());
    for (std::size_t k = 0; k < count; ++k) {
      read.values[k] = DecodeValue(data + k * kRecordSize);
    }
    read.fragment_bytes = static_cast<std::uint32_t>(bytes.bytes.size() % kRecordSize);
    return read;
  });
}

TextFileRead ReadWholeTextFile(std::string_view path, std::size_t max_bytes, StreamReads streams) {
  return ReportingMemory(
      [&] { return ReadOpened(OpenByName(path, streams), true, LimitOf(max_bytes)); });
}

TextFileRead ReadWholeStandardInput(std::size_t max_bytes) {
  return ReportingMemory([&] {
    Opened opened;
    if (const std::uint32_t error =
            detail::StandardInputNative(opened.file, opened.kind, opened.size)) {
      RaiseWindowsError(error);
    }
    return ReadOpened(opened, false, LimitOf(max_bytes));
  });
}

}  // namespace restart
