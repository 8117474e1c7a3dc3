// Internal to the system layer: the steps of the replace (native_file.h,
// ReplaceNative) that both systems take alike, over the calls of an open
// file (system_file.h) and the few steps that each system takes its own way
// (ExistingTarget, TempForRename, TempForNewFile): the loop of looks at the
// name; for a file that exists, the lock, the look for the caller's check,
// and the choice between a temporary file that takes its name and the
// in-place write with the restore of the old bytes after a failure; for a
// new file, the temporary file that takes its name once complete.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "restart/files/sys/native_file.h"
#include "restart/files/sys/system_file.h"
#include "restart/files/sys/windows_errors.h"

namespace restart::detail {

// Other programs may create or remove the name between two looks at it;
// after this many looks the replace gives up.
inline constexpr int kMaxLooks = 8;

// Calls `look` (one look at the name, and what follows from what it finds
// there) until it decides, at most kMaxLooks times; its answer, or access
// denied when the name kept changing under it.
template <typename Look>
WindowsError LookUntilDecided(Look look) {
  for (int count = 0; count < kMaxLooks; ++count) {
    if (const Decided decided = look()) return *decided;
  }
  return windows_error::kAccessDenied;
}

// The longest a replace waits for another writer of the same file: far
// longer than any write of a restart file takes.
inline constexpr std::chrono::milliseconds kMaxLockWait{10000};

// Waits until no other writer of this tool holds the open target `file`,
// then holds its lock (SystemFile::TryLock) until the handle is closed, so
// that of two writers of one file each looks at it only once the other is
// done: neither overwrites a change it has not seen. The sharing-violation
// error ("Access denied") when another writer still holds it after
// kMaxLockWait. The caller then confirms that the name still leads to the
// file: the writer waited for may have put a new file in its place.
WindowsError WaitForLock(SystemFile& file);

// Reads up to `size` bytes from the start of `file` into `bytes`; fewer at
// the end of the file.
WindowsError ReadFromStart(SystemFile& file, std::uint64_t size, std::string& bytes);

// Shows the caller's `check` (when set) the open target `file` as it is
// now, read through that very handle (TargetFound), so that what is checked
// is what is then written; kDone when there is no check. Raises what the
// check raises.
WindowsError LookAtTarget(SystemFile& file, std::size_t look_bytes, const TargetCheck& check);

// Writes `contents` from the first byte on, in as few calls as the system
// takes, honouring the write fault seam (replace_hooks.h); `written` counts
// the bytes that reached the file, also when a call fails. A call that
// writes nothing counts as a full disk.
WindowsError WriteContents(SystemFile& file, std::string_view contents, std::uint64_t& written);

// Flushes new contents to the disk (of a temporary file, or of the target
// written in place), honouring the flush fault seam (replace_hooks.h).
WindowsError FlushContents(SystemFile& file);

// Writes the open target `file` itself, all or nothing as far as this
// process goes: its old bytes are read first, all of them, a larger length
// is reserved (so that a full disk shows before a byte changes), the whole
// contents go in from the first byte, then the file is cut to the new
// length and flushed. After a failed or short write, a failed cut or a
// failed flush, the old bytes and the old length are put back (a short
// write of the restore continued), the tail that a cut took included, and
// flushed, before the error is given.
WindowsError WriteInPlace(SystemFile& file, std::string_view contents);

// A file that exists, open to be replaced, as a system has it: what the
// replace of it (ReplaceExisting) asks of each system.
class ExistingTarget {
 public:
  virtual ~ExistingTarget() = default;

  // The open file, through which it is looked at.
  virtual SystemFile& Opened() = 0;

  // Waits for the other writers of the file and holds their lock
  // (WaitForLock), then confirms that the name still leads to the file
  // opened: kDone, nothing decided when another writer replaced it
  // meanwhile, or the error.
  virtual Decided Lock() = 0;

  // Why the file may not be written, asked before the caller's check (a
  // check that `checked` is to be made) and after it: kDone when nothing
  // stands in the way.
  virtual WindowsError RefusedBeforeLook(bool /*checked*/) { return kDone; }
  virtual WindowsError RefusedAfterLook() { return kDone; }

  // The replace by a temporary file (ReplaceByTemp) where a rename keeps
  // everything the file has: its answer; access denied when the name no
  // longer leads to the file read; nothing decided where a rename would
  // lose something, or cannot be made after all.
  virtual Decided ByRename(std::string_view contents) = 0;

  // The file to write in place once ByRename decided nothing: the open one,
  // or the same file opened again where the rename needed it closed; the
  // error when it cannot be written so.
  virtual WindowsError InPlace(SystemFile*& file) = 0;
};

// The replace of a file that exists, open as `target`: locked, looked at
// through its own handle for the caller's `check` (LookAtTarget), refused
// where it may not be written, then replaced by a temporary file that takes
// its name where that keeps everything (ByRename), else written in place
// (WriteInPlace). Nothing decided when another writer replaced it
// meanwhile: the name is looked at again. Raises what the check raises.
Decided ReplaceExisting(ExistingTarget& target, std::string_view contents, std::size_t look_bytes,
                        const TargetCheck& check);

// A temporary file in the folder of the file it becomes, as a system makes
// it: written by the replace, then given the file's name.
class TempFile {
 public:
  virtual ~TempFile() = default;

  // Removes what runs of this tool that were killed left in the folder,
  // then makes the empty file, open for writing: kDone, nothing decided
  // where the folder takes no new file but the target may still be written
  // in place, or the error.
  virtual Decided Make() = 0;

  // The file made.
  virtual SystemFile& File() = 0;

  // What a failed write, flush or close of it answers: the error, or
  // nothing decided where the system takes the error as Make does a folder
  // that takes no new file.
  virtual Decided Failed(WindowsError error) { return error; }

  // Closes it once complete, where its name can only change then
  // (Windows).
  virtual WindowsError Close() { return kDone; }
};

// A temporary file that replaces the target (ExistingTarget::ByRename).
class TempForRename : public TempFile {
 public:
  // Gives it what the target has beside its bytes (owner, group, mode,
  // attributes) where the rename alone would not: false when it cannot,
  // and the target is then written in place.
  virtual bool TakeWhatTheTargetHas() { return true; }

  // Gives the complete file a temporary name where it has none yet.
  virtual WindowsError Name() { return kDone; }

  // True when the target's own name still holds the file read, and when a
  // rename over it still keeps every name of it.
  virtual bool NameHoldsTarget() = 0;
  virtual bool RenameKeepsEverything() { return true; }

  // Puts the file in the target's place in one step and confirms that what
  // left the name is the file read, else puts that back: kDone, access
  // denied when another file had taken the name, nothing decided where the
  // name cannot be replaced (the target is then written in place), or the
  // error.
  virtual Decided SwapIn() = 0;
};

// A temporary file that becomes a new file (CreateByTemp).
class TempForNewFile : public TempFile {
 public:
  // Gives the complete file the name, which nothing may have: kDone,
  // nothing decided when another program created it meanwhile, or the
  // error.
  virtual Decided TakeName() = 0;
};

// The target replaced by `temp`: made, written, given what the target has,
// flushed (kTempWritten), named (kTempNamed), and once the name is seen to
// hold the file read still (else access denied; kTargetConfirmed) swapped
// in. Nothing decided where a step finds that a rename would not keep
// everything: the target is then written in place.
Decided ReplaceByTemp(TempForRename& temp, std::string_view contents);

// A new file through `temp`: made, written, flushed (kTempWritten), then
// given its name. Nothing decided when another program created the name
// meanwhile: it is looked at again.
Decided CreateByTemp(TempForNewFile& temp, std::string_view contents);

}  // namespace restart::detail
