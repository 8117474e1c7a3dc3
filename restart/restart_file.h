// The handle through which a command reads or writes one restart file.
//
// Unbuffered and synchronous: one system call per value read or written.
// No operation raises; each failing one stores an I/O error code (io_error.h)
// that the caller turns into a failure with CheckIo() right after the call.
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

  // Stores the name (UTF-8) and sets the state to closed. Touches no file.
  void Bind(std::string_view name);

  // Opens the existing file for reading, at position 0.
  void OpenForReading();

  // Creates the file, or empties an existing one, for writing, at position 0.
  void CreateForWriting();

  // True when fewer than one whole value is left: floor(L/8) <= floor(P/8).
  bool AtEnd();

  // Reads the next value; fewer than 8 bytes stores code 100.
  double ReadValue();

  // Writes the value's 8 bytes, least significant first.
  void WriteValue(double value);

  // Closes the handle; the state becomes closed whatever the result.
  void Close();

  bool IsOpen() const noexcept;

 private:
  std::string name_;
  std::intptr_t handle_ = -1;  // system handle or descriptor; -1 when closed
};

// True exactly when `name` (UTF-8) denotes an existing file that is not a
// folder. Never sets the I/O error code.
bool FileExists(std::string_view name);

}  // namespace restart
