// Internal to the system layer: the steps of the replace (native_file.h,
// ReplaceNative) that both systems take alike, over the calls of an open
// file (system_file.h): the loop of looks at the name, the look at the
// target for the caller's check, the writing of new contents, and the
// in-place write with the restore of the old bytes after a failure.
#pragma once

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

// Writes the open target `file` itself, all or nothing as far as this
// process goes: its old bytes are read first, a larger length is reserved
// (so that a full disk shows before a byte changes), the whole contents go
// in from the first byte, then the file is cut to the new length and
// flushed. After a failed or short write, a failed cut or a failed flush of
// a file that did not get shorter, the old bytes and the old length are put
// back (a short write of the restore continued), and flushed, before the
// error is given. Once cut shorter, the old tail is gone; the new bytes
// then stay.
WindowsError WriteInPlace(SystemFile& file, std::string_view contents);

}  // namespace restart::detail
