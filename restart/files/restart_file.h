// The handle through which a command reads one restart file; files are
// written whole by ReplaceRestartFile (safe_write.h).
//
// Unbuffered and synchronous: one system call per value read.
// No operation raises; each failing one stores an I/O error code (io_error.h)
// that the caller turns into a failure with CheckIo() right after the call.
// The same conditions give the same codes on Windows and on POSIX systems,
// those of a read by name (io_codes.h): 2, 3, 5 (a device is opened and
// read), 123, 100 for a short or failed read of a value, the system's error
// for a failing end test or close; and 103 for an operation other than
// opening on a closed handle. The empty name is no failure here (see
// OpenForReading).
// The destructor releases a handle that is still open, so a failure that ends
// a command never leaks it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace restart {

class RestartFile {
 public:
  RestartFile() = default;
  ~RestartFile();
  RestartFile(const RestartFile&) = delete;
  RestartFile& operator=(const RestartFile&) = delete;

  // Stores the name (UTF-8) and sets the state to closed, releasing a handle
  // still open. Touches no file; cannot fail.
  void Bind(std::string_view name);

  // Opens the existing file, read access only, at position 0: a read-only
  // file can be read. On Windows a file that another program holds open for
  // writing fails with 5. The empty name opens nothing and succeeds; the
  // handle is then attached to no file (see ReadValue). A name holding a NUL
  // byte opens nothing and stores 123: the system would take it only up to
  // the NUL, another file's name.
  void OpenForReading();

  // True when fewer than one whole value is left: floor(L/8) <= floor(P/8)
  // for length L and position P, so 1 to 7 trailing bytes are never read.
  // A failure stores its code and gives true.
  bool AtEnd();

  // Reads the next value with one read call; fewer than 8 bytes, or a failed
  // call, stores 100 and gives 0.0. Attached to no file: stores 6.
  double ReadValue();

  // Closes the handle; the state becomes closed whatever the result.
  void Close();

 private:
  enum class State { kClosed, kOpen, kOpenOnNothing };

  bool EnsureOpen();
  void Release() noexcept;

  std::string name_;
  State state_ = State::kClosed;
  std::intptr_t handle_ = -1;  // system handle or descriptor while kOpen
};

// True exactly when `name` (UTF-8) denotes an existing file that is not a
// folder. Long names are tested whole; a name holding a NUL byte denotes
// no file. Never sets the I/O error code.
bool FileExists(std::string_view name);

// True exactly when `a` and `b` (UTF-8) both denote existing files (or
// folders), links followed, and these are one file: the same device and
// inode (POSIX), the same volume serial number and file index (Windows). So
// "run.rst" and "./run.rst", a link and the file it leads to, and two hard
// links of one file are each the same file. False when either is missing,
// empty, holds a NUL byte or cannot be looked at. Never sets the I/O error
// code.
bool SameFile(std::string_view a, std::string_view b);

}  // namespace restart
