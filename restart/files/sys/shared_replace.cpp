#include "restart/files/sys/shared_replace.h"

#include <algorithm>

#include "restart/files/sys/replace_hooks.h"

namespace restart::detail {
namespace {

// The size of the next call for the `left` bytes still to go.
std::uint32_t CallSize(std::uint64_t left) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kMaxNativeCall));
}

// Puts back what a failed in-place write changed: the first `written` bytes
// (of which `old` holds the original ones, as far as the file had them) and
// the old length, then flushes. A short write is continued; a failed one
// ends the restore, which has nothing left to report it to: the caller
// reports the failure that made it restore.
void Restore(SystemFile& file, const std::string& old, std::uint64_t written,
             std::uint64_t old_size) {
  const std::uint64_t changed = std::min<std::uint64_t>(written, old.size());
  for (std::uint64_t done = 0; done < changed;) {
    std::uint32_t put = 0;
    const std::uint32_t size = JudgeRestoreCall(CallSize(changed - done));
    if (file.WriteAt(done, old.data() + done, size, put) != kDone || put == 0) break;
    done += put;
  }
  std::uint64_t length = 0;
  if (file.Length(length) == kDone && length > old_size) (void)file.CutTo(old_size);
  (void)file.Flush();
}

}  // namespace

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

WindowsError WriteInPlace(SystemFile& file, std::string_view contents) {
  std::uint64_t old_size = 0;
  if (const WindowsError error = file.Length(old_size)) return error;
  const std::uint64_t new_size = contents.size();
  std::string old;
  if (const WindowsError error = ReadFromStart(file, std::min(old_size, new_size), old)) {
    return error;
  }
  if (new_size > old_size) {
    if (const WindowsError error = file.Reserve(new_size)) return error;
  }
  ReachStep(ReplaceStep::kSpaceReserved);
  std::uint64_t written = 0;
  if (const WindowsError error = WriteContents(file, contents, written)) {
    Restore(file, old, written, old_size);
    return error;
  }
  ReachStep(ReplaceStep::kContentWritten);
  const bool shorter = new_size < old_size;
  if (shorter) {
    if (const WindowsError error = file.CutTo(new_size)) {
      Restore(file, old, written, old_size);
      return error;
    }
  }
  if (const WindowsError error = file.Flush()) {
    // Once cut shorter, the old tail is gone; the new bytes then stay.
    if (!shorter) Restore(file, old, written, old_size);
    return error;
  }
  return kDone;
}

}  // namespace restart::detail
