// Internal to the system layer: an open file as the replace reads and
// writes it, through the few calls that each system makes on its handle or
// descriptor (posix/posix_system_file.h, win32/win32_system_file.h). The
// steps the replace takes alike on both systems (shared_replace.h) are
// written over these calls alone.
#pragma once

#include <cstdint>
#include <optional>

namespace restart::detail {

// What a system call answered: kDone or the Windows error of its failure
// (windows_errors.h; the POSIX layer gives the Windows error of the same
// condition).
using WindowsError = std::uint32_t;
inline constexpr WindowsError kDone = 0;

// A step's answer, or nothing decided there: the caller goes on another way
// (in place, or another look at the name).
using Decided = std::optional<WindowsError>;

class SystemFile {
 public:
  virtual ~SystemFile() = default;

  // The length of the file in bytes.
  virtual WindowsError Length(std::uint64_t& length) = 0;

  // One read call of up to `size` bytes from byte `offset` on; `done` gets
  // the bytes read, 0 at the end of the file.
  virtual WindowsError ReadAt(std::uint64_t offset, char* buffer, std::uint32_t size,
                              std::uint32_t& done) = 0;

  // One write call of `size` bytes at byte `offset`; `done` gets the bytes
  // written, which may be fewer (a filling disk).
  virtual WindowsError WriteAt(std::uint64_t offset, const char* data, std::uint32_t size,
                               std::uint32_t& done) = 0;

  // Reserves room for `length` bytes on the disk, the file's length staying
  // as it is, so that a full disk shows before a byte changes. kDone also
  // where the file system cannot reserve: a full disk then shows in the
  // write.
  virtual WindowsError Reserve(std::uint64_t length) = 0;

  // Makes the file `length` bytes long.
  virtual WindowsError CutTo(std::uint64_t length) = 0;

  // Flushes the file's bytes to the disk.
  virtual WindowsError Flush() = 0;

  // Takes the lock that the writers of this tool hold on a file from their
  // look at it to the end of their write (flock, LockFileEx): advisory, it
  // stops no reader and no other program. Does not wait: `held` false when
  // another writer has it. Held until the handle is closed. `held` true
  // also where the file system has no such locks: the replace then goes on
  // unlocked.
  virtual WindowsError TryLock(bool& held) = 0;
};

}  // namespace restart::detail
