// Internal to the Win32 layer: an open handle as the replace's steps read
// and write it (system_file.h).
#pragma once

#include <windows.h>

#include "restart/files/sys/system_file.h"

namespace restart::detail {

class Win32SystemFile : public SystemFile {
 public:
  // `handle` stays the caller's: it is not closed here.
  explicit Win32SystemFile(HANDLE handle) : handle_(handle) {}

  WindowsError Length(std::uint64_t& length) override;
  WindowsError ReadAt(std::uint64_t offset, char* buffer, std::uint32_t size,
                      std::uint32_t& done) override;
  WindowsError WriteAt(std::uint64_t offset, const char* data, std::uint32_t size,
                       std::uint32_t& done) override;
  // The file's allocation; only a full disk is reported, a file system
  // that cannot reserve gives kDone.
  WindowsError Reserve(std::uint64_t length) override;
  WindowsError CutTo(std::uint64_t length) override;
  WindowsError Flush() override;

 private:
  WindowsError SeekTo(std::uint64_t offset);

  HANDLE handle_;
};

}  // namespace restart::detail
