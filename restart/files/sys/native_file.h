// Internal to the core: what the system layers (posix/, win32/) give the
// domain's file access (restart_file, whole_file, safe_write). Not for use
// outside restart/.
//
// Every call returns 0 on success or a Windows error number
// (windows_errors.h; the POSIX layer turns errno into the number that
// Windows gives for the same condition), so that one conversion table
// (IoCodeFromWindowsError) serves both layers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace restart::detail {

// A system handle (Windows) or descriptor (POSIX).
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

// Opens the existing `name` (UTF-8, not empty) at position 0, read access
// only; a folder is refused with the access-denied error. On Windows others
// may then read the file but not write it.
std::uint32_t OpenNativeForReading(const std::string& name, NativeFile& file);

// The current position and the length, in bytes.
std::uint32_t PositionAndLength(NativeFile file, std::uint64_t& position,
                                std::uint64_t& length);

// The most one read or write call is asked for: a whole number of values,
// well inside the 32-bit sizes both systems take.
inline constexpr std::size_t kMaxNativeCall = std::size_t{1} << 30;

// One read call of up to `size` bytes; `done` receives the bytes read.
std::uint32_t ReadNative(NativeFile file, void* buffer, std::uint32_t size,
                         std::uint32_t& done);

// One write call of `size` bytes; `done` receives the bytes written.
std::uint32_t WriteNative(NativeFile file, const void* buffer, std::uint32_t size,
                          std::uint32_t& done);

std::uint32_t CloseNative(NativeFile file);

// True when `name` (UTF-8) denotes an existing file that is not a folder.
bool ExistsAsFile(std::string_view name);

// The device and index (inode, file index) of the existing file that `name`
// (UTF-8, not empty) leads to, links followed; false when there is none or
// it cannot be looked at. See FileKeyOf.
bool FileKeyNative(const std::string& name, std::uint64_t& device, std::uint64_t& index);

// What a handle is open on.
enum class FileKind {
  kRegular,  // a plain file: its length is known before reading
  kStream,   // a pipe, FIFO or socket: read to its end, bounded by the caller
  kOther,    // a folder, device or anything else: never read whole
};

// True for what a whole read refuses: a folder or device (no end, and
// opening one can act), and a stream unless `streams` is true.
inline bool RefusedForWholeRead(FileKind kind, bool streams) noexcept {
  return kind == FileKind::kOther || (kind == FileKind::kStream && !streams);
}

// The kind of the open `file` and, for a regular file, its length in bytes
// (0 for the other kinds).
std::uint32_t DescribeNative(NativeFile file, FileKind& kind, std::uint64_t& size);

// Opens the existing `name` (UTF-8, not empty) for reading a whole file, at
// position 0, through links as the system follows them for this user. A
// file of kind kOther, and one of kind kStream unless `streams` is true, is
// refused with the access-denied error before it is opened for reading
// where the system can tell its kind first (POSIX; Windows only knows it
// once open), so that opening a device has no side effect and no writer
// of a FIFO sees a reader come; `size` is the length of a regular file, 0
// otherwise. A FIFO that is read (`streams`) waits for its writer (POSIX),
// as any reader of one does, and is then read until the writer closes it.
std::uint32_t OpenNativeForWholeRead(const std::string& name, bool streams, NativeFile& file,
                                     FileKind& kind, std::uint64_t& size);

// The process's standard input (never closed by the caller) with its kind
// and, for a regular file, its length; the invalid-handle error when the
// process has none.
std::uint32_t StandardInputNative(NativeFile& file, FileKind& kind, std::uint64_t& size);

// What a replace found under the target's name before writing anything: no
// file, or a file of `size` bytes whose bytes are `bytes` when `size` is at
// most the `look_bytes` the caller asked for (else `bytes` is empty). Read
// through the handle that the replace then writes, or whose file it
// confirms before its rename, so that the file checked is the file written.
struct TargetFound {
  bool exists = false;
  std::uint64_t size = 0;
  std::string_view bytes;
};

// Called once the target is open and read, before anything is written (and
// again should the name change meanwhile, for what is found then): raises
// to refuse, and the replace then writes nothing.
using TargetCheck = std::function<void(const TargetFound&)>;

// Replaces the contents of the file at `path` (UTF-8, not empty; a name of
// any length, which the system refuses if it must) with `contents`: a
// temporary file that then takes the target's name where that keeps all
// the target had, otherwise the target itself, written in place in one
// call with its old bytes kept to be put back; see ReplaceRestartFile.
// `check`, when set, sees the target first (TargetFound). Returns 0 or a
// Windows error; raises only what `check` raises.
std::uint32_t ReplaceNative(const std::string& path, std::string_view contents,
                            std::size_t look_bytes, const TargetCheck& check);

// Makes a write beyond the process's file-size limit fail with the
// full-disk error instead of ending the process (POSIX: SIGXFSZ ignored,
// unless the program handles it itself), for the whole process. Each
// ReplaceNative does as much for its own writes, without it: it blocks the
// signal for its thread while it writes and puts the mask back after.
// Windows has no such signal: console_win32 does nothing.
void IgnoreFileSizeSignalNative() noexcept;

}  // namespace restart::detail
