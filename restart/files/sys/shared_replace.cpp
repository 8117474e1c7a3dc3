#include "restart/files/sys/shared_replace.h"

#include <algorithm>
#include <thread>

#include "restart/files/sys/replace_hooks.h"

namespace restart::detail {
namespace {

// The size of the next call for the `left` bytes still to go.
std::uint32_t CallSize(std::uint64_t left) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kMaxNativeCall));
}

// Puts back what a failed in-place write changed, from `old`, the file's
// whole old contents: the first `written` bytes, all of them where the file
// was cut shorter meanwhile, then the old length, and flushes. A short
// write is continued; a failed one ends the restore, which has nothing left
// to report it to: the caller reports the failure that made it restore.
void Restore(SystemFile& file, const std::string& old, std::uint64_t written) {
  std::uint64_t length = 0;
  std::uint64_t changed = std::min<std::uint64_t>(written, old.size());
  if (file.Length(length) != kDone || length < old.size()) changed = old.size();
  for (std::uint64_t done = 0; done < changed;) {
    std::uint32_t put = 0;
    const std::uint32_t size = JudgeRestoreCall(CallSize(changed - done));
    if (file.WriteAt(done, old.data() + done, size, put) != kDone || put == 0) break;
    done += put;
  }
  if (file.Length(length) == kDone && length > old.size()) (void)file.CutTo(old.size());
  (void)file.Flush();
}

}  // namespace

WindowsError WaitForLock(SystemFile& file) {
  using std::chrono::milliseconds;
  const auto deadline = std::chrono::steady_clock::now() + kMaxLockWait;
  // Short pauses first: a write of a restart file takes milliseconds.
  for (milliseconds pause{1};; pause = std::min(pause * 2, milliseconds{50})) {
    bool held = false;
    if (const WindowsError error = file.TryLock(held)) return error;
    if (held) return kDone;
    if (std::chrono::steady_clock::now() >= deadline) return windows_error::kSharingViolation;
    std::this_thread::sleep_for(pause);
  }
}

WindowsError ReadFromStart(SystemFile& file, std::uint64_t size, std::string& bytes) {
  bytes.assign(static_cast<std::size_t>(size), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    std::uint32_t got = 0;
    if (const WindowsError error = file.ReadAt(filled, bytes.data() + filled,
                                               CallSize(bytes.size() - filled), got)) {
      return error;
    }
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return kDone;
}

WindowsError LookAtTarget(SystemFile& file, std::size_t look_bytes, const TargetCheck& check) {
  if (!check) return kDone;
  TargetFound found;
  found.exists = true;
  if (const WindowsError error = file.Length(found.size)) return error;
  std::string bytes;
  if (found.size <= look_bytes) {
    if (const WindowsError error = ReadFromStart(file, found.size, bytes)) return error;
    found.size = bytes.size();
    found.bytes = bytes;
  }
  check(found);
  return kDone;
}

WindowsError WriteContents(SystemFile& file, std::string_view contents, std::uint64_t& written) {
  written = 0;
  while (written < contents.size()) {
    const WriteVerdict verdict = JudgeWriteCall(written, CallSize(contents.size() - written));
    if (verdict.error != 0) return verdict.error;
    std::uint32_t put = 0;
    if (const WindowsError error = file.WriteAt(written, contents.data() + written,
                                                verdict.allowed, put)) {
      return error;
    }
    if (put == 0) return windows_error::kDiskFull;
    written += put;
  }
  return kDone;
}

WindowsError FlushContents(SystemFile& file) {
  if (const WindowsError error = JudgeFlushCall()) return error;
  return file.Flush();
}

WindowsError WriteInPlace(SystemFile& file, std::string_view contents) {
  std::uint64_t length = 0;
  if (const WindowsError error = file.Length(length)) return error;
  // The whole of it, the part that a shorter file loses too: a failure
  // after the cut puts that back as well.
  std::string old;
  if (const WindowsError error = ReadFromStart(file, length, old)) return error;
  const std::uint64_t old_size = old.size();
  const std::uint64_t new_size = contents.size();
  if (new_size > old_size) {
    if (const WindowsError error = file.Reserve(new_size)) return error;
  }
  ReachStep(ReplaceStep::kSpaceReserved);
  std::uint64_t written = 0;
  WindowsError error = WriteContents(file, contents, written);
  if (error == kDone) {
    ReachStep(ReplaceStep::kContentWritten);
    if (new_size < old_size) error = file.CutTo(new_size);
  }
  if (error == kDone) error = FlushContents(file);
  if (error != kDone) Restore(file, old, written);
  return error;
}

Decided ReplaceExisting(ExistingTarget& target, std::string_view contents, std::size_t look_bytes,
                        const TargetCheck& check) {
  if (const Decided locked = target.Lock(); locked != kDone) return locked;
  // Looked at first, as a read would: the check's refusal says more.
  if (const WindowsError refused = target.RefusedBeforeLook(static_cast<bool>(check))) {
    return refused;
  }
  if (const WindowsError error = LookAtTarget(target.Opened(), look_bytes, check)) return error;
  if (const WindowsError refused = target.RefusedAfterLook()) return refused;
  ReachStep(ReplaceStep::kTargetRead);
  if (const Decided done = target.ByRename(contents)) return *done;
  SystemFile* file = nullptr;
  if (const WindowsError error = target.InPlace(file)) return error;
  return WriteInPlace(*file, contents);
}

namespace {

// The whole of `contents` into the temporary file made: kDone, or what its
// Failed answers.
Decided WriteAll(TempFile& temp, std::string_view contents) {
  std::uint64_t written = 0;
  if (const WindowsError error = WriteContents(temp.File(), contents, written)) {
    return temp.Failed(error);
  }
  return kDone;
}

// The complete temporary file flushed, and closed where it is closed.
Decided Complete(TempFile& temp) {
  if (const WindowsError error = FlushContents(temp.File())) return temp.Failed(error);
  if (const WindowsError error = temp.Close()) return temp.Failed(error);
  return kDone;
}

}  // namespace

Decided ReplaceByTemp(TempForRename& temp, std::string_view contents) {
  if (const Decided made = temp.Make(); made != kDone) return made;
  if (const Decided written = WriteAll(temp, contents); written != kDone) return written;
  if (!temp.TakeWhatTheTargetHas()) return std::nullopt;
  if (const Decided complete = Complete(temp); complete != kDone) return complete;
  ReachStep(ReplaceStep::kTempWritten);
  if (const WindowsError error = temp.Name()) return error;
  ReachStep(ReplaceStep::kTempNamed);
  // The swap replaces whatever has the name now: it must still be the file
  // that was read, and have no other name.
  if (!temp.NameHoldsTarget()) return windows_error::kAccessDenied;
  if (!temp.RenameKeepsEverything()) return std::nullopt;
  ReachStep(ReplaceStep::kTargetConfirmed);
  return temp.SwapIn();
}

Decided CreateByTemp(TempForNewFile& temp, std::string_view contents) {
  if (const Decided made = temp.Make(); made != kDone) return made;
  if (const Decided written = WriteAll(temp, contents); written != kDone) return written;
  if (const Decided complete = Complete(temp); complete != kDone) return complete;
  ReachStep(ReplaceStep::kTempWritten);
  return temp.TakeName();
}

}  // namespace restart::detail
