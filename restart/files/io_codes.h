// The input/output error codes that file operations leave (io_error.h), by
// name. The numbers are part of what the user may read ("Unknown Run-Time
// error : 150"), so they never change.
#pragma once

#include <cstdint>

namespace restart::io_code {

inline constexpr std::uint16_t kOsOutOfMemory = 1;  // raised as "Out of memory"
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kInvalidFilename = 3;  // also a missing folder on the way
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kInvalidHandle = 6;
inline constexpr std::uint16_t kInvalidDrive = 15;
inline constexpr std::uint16_t kReadPastEnd = 100;  // a read that gave fewer than 8 bytes
inline constexpr std::uint16_t kDiskFull = 101;
inline constexpr std::uint16_t kFileNotAssigned = 102;  // no file named
inline constexpr std::uint16_t kFileNotOpen = 103;
inline constexpr std::uint16_t kNotOpenForInput = 104;
inline constexpr std::uint16_t kNotOpenForOutput = 105;
inline constexpr std::uint16_t kInvalidInput = 106;
inline constexpr std::uint16_t kOutOfMemory = 203;
inline constexpr std::uint16_t kInvalidPointer = 204;

}  // namespace restart::io_code
