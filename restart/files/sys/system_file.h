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
};

}  // namespace restart::detail
