// Tests only: seams in the replace (safe_write.h) through which a test fails
// a write call, or stops or acts between two steps, for the life of a guard.
// Without a guard the replace runs as it always does; the seams shape
// nothing of the production write. Each guard restores what was there
// before it, so guards nest. Not for use from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include "restart/files/sys/windows_errors.h"

namespace restart::detail {

// The points between the replace's system calls where a test may stop it
// (kill the process there, or change the file system under it).
enum class ReplaceStep {
  kTargetRead,      // an existing target is open and its old bytes read (and
                    // checked); nothing written anywhere yet
  kSpaceReserved,   // in place: room for a larger file is reserved (where it
                    // grows); no byte of the target changed yet
  kContentWritten,  // in place: the new bytes are written, not yet cut to
                    // length or flushed
  kTempWritten,     // by rename or new: the temporary file holds the new
                    // bytes, flushed, and has no name yet (unnamed) or its
                    // temporary name
  kTempNamed,       // by rename: the temporary file has its temporary name;
                    // next comes the look that the target is still the file
                    // read, then the rename
};

// Which write calls fail, and how. A call is one write of new contents,
// to the temporary file or in place; the calls of one replace are counted
// from 0. Bytes are counted from the file's start.
struct WriteFault {
  static constexpr std::uint64_t kNoByte = std::numeric_limits<std::uint64_t>::max();
  static constexpr std::size_t kNoCall = std::numeric_limits<std::size_t>::max();
  static constexpr std::uint32_t kNoLimit = std::numeric_limits<std::uint32_t>::max();

  // The call of this number fails at once, writing nothing.
  std::size_t call = kNoCall;
  // Bytes [first_byte, end_byte) cannot be written: a call that starts
  // among them fails, writing nothing; one that starts before them writes
  // the bytes up to first_byte and returns that short count, as a filling
  // disk does.
  std::uint64_t first_byte = kNoByte;
  std::uint64_t end_byte = kNoByte;
  // The Windows error of a failing call.
  std::uint32_t error = windows_error::kDiskFull;
  // While the old bytes of a failed in-place write are put back, each
  // write call writes at most this many bytes, as a filling disk may.
  std::uint32_t restore_call_bytes = kNoLimit;
};

// While alive, every replace's write calls fail as `fault` says.
class ScopedWriteFault {
 public:
  explicit ScopedWriteFault(const WriteFault& fault);
  ~ScopedWriteFault();
  ScopedWriteFault(const ScopedWriteFault&) = delete;
  ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;

 private:
  bool had_;
  WriteFault saved_;
};

// While alive, `at_step` is called at each step the replace reaches.
class ScopedStepHook {
 public:
  explicit ScopedStepHook(std::function<void(ReplaceStep)> at_step);
  ~ScopedStepHook();
  ScopedStepHook(const ScopedStepHook&) = delete;
  ScopedStepHook& operator=(const ScopedStepHook&) = delete;

 private:
  std::function<void(ReplaceStep)> saved_;
};

// While alive, the replace uses named temporary files only, as it does on a
// file system that offers no unnamed ones (POSIX).
class ScopedNamedTempsOnly {
 public:
  ScopedNamedTempsOnly();
  ~ScopedNamedTempsOnly();
  ScopedNamedTempsOnly(const ScopedNamedTempsOnly&) = delete;
  ScopedNamedTempsOnly& operator=(const ScopedNamedTempsOnly&) = delete;

 private:
  bool saved_;
};

// For the system layers' replace.

// What a write call of `size` bytes at `offset` may do: fail with `error`,
// writing nothing, when that is not 0; else write the first `allowed`
// bytes (`size` when no fault applies, fewer for a short write). Counts
// the call.
struct WriteVerdict {
  std::uint32_t allowed;
  std::uint32_t error;
};
WriteVerdict JudgeWriteCall(std::uint64_t offset, std::uint32_t size);

// How many of `size` bytes a write call of the restore may write.
std::uint32_t JudgeRestoreCall(std::uint32_t size);

// Starts the count of write calls for a new replace.
void StartWriteCalls();

// Calls the step hook, if any.
void ReachStep(ReplaceStep step);

bool NamedTempsOnly();

}  // namespace restart::detail
