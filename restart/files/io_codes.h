// The input/output error codes that file operations leave (io_error.h), by
// name. The numbers are part of what the user may read ("Unknown Run-Time
// error : 150"), so they never change.
//
// What a read of a file by name can give, for every reader of the core
// (RestartFile, RestartStream, TextStream and the whole reads); the header
// of each says which of these it gives, and whether it stores or raises
// them:
//   102 "File not assigned": the empty name.
//   123 "Unknown Run-Time error : 123": a name holding a NUL byte (the
//       system would take it only up to the NUL, another file's name), or
//       on Windows a name with characters that Windows rejects.
//   2 "File not found": no file of that name in an existing folder, or a
//     link to a missing file.
//   3 "Invalid filename": a path through a missing folder, or one that the
//     system finds too long; a name of any length goes to the system whole,
//     never cut to another file's name.
//   5 "Access denied": a folder; a file the user may not read; a path the
//     user may not search; a link the system will not follow for this user;
//     on Windows a file that another program holds open for writing; and a
//     device, pipe, FIFO or socket where the reader takes none.
//   6 "Invalid file handle": nothing to read from, such as a process's
//     standard input where it has none.
//   100 "Read past end of file": a read that gave fewer bytes than the file
//     promised (it shrank, or another program locked it, meanwhile).
//   The code of the system's error for a read or close that fails (EIO
//     gives 162, "Unknown Run-Time error : 162").
//   203 "Out of memory" (EOutOfMemory): the bytes do not fit in memory.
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
