// Internal to the POSIX layer: an open descriptor as the replace's steps
// read and write it (system_file.h). Failures are reported as the Windows
// error of their errno, told by `path` where that matters.
#pragma once

#include <string>

#include "restart/files/sys/system_file.h"

namespace restart::detail {

class PosixSystemFile : public SystemFile {
 public:
  // `fd` stays the caller's: it is not closed here.
  PosixSystemFile(int fd, const std::string& path) : fd_(fd), path_(path) {}

  WindowsError Length(std::uint64_t& length) override;
  WindowsError ReadAt(std::uint64_t offset, char* buffer, std::uint32_t size,
                      std::uint32_t& done) override;
  WindowsError WriteAt(std::uint64_t offset, const char* data, std::uint32_t size,
                       std::uint32_t& done) override;
  // fallocate(2) where the system has it; a file system that cannot
  // reserve gives kDone.
  WindowsError Reserve(std::uint64_t length) override;
  WindowsError CutTo(std::uint64_t length) override;
  WindowsError Flush() override;

 private:
  int fd_;
  std::string path_;
};

}  // namespace restart::detail
