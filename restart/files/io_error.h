// The input/output error code that every file operation leaves, and the one
// place that turns system errors into codes and codes into failures.
//
// A failing operation stores a code; CheckIo() then clears it and raises.
// Codes, as the user meets them (the message is all the user sees):
//   2 "File not found"   3 "Invalid filename"   4 "Too many open files"
//   5 "Access denied"   6 "Invalid file handle"   15 "Invalid drive specified"
//   100 "Read past end of file"   101 "Disk Full"   102 "File not assigned"
//   103 "File not open"   104 "File not open for input"
//   105 "File not open for output"   106 "Invalid input"
//   1 and 203 "Out of memory" (EOutOfMemory)
//   204 "Invalid pointer operation" (EInvalidPointer)
//   200-202, 205-208, 210-212, 214-225, 227-229, 231-234: the run-time fault
//     of that number, raised as ERunError ("Division by zero", ...)
//   anything else "Unknown Run-Time error : 012" (at least three digits)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace restart {

// The code left by the last failing operation on this thread; 0 = success.
std::uint16_t IoResult() noexcept;

// Stores `code` as this thread's I/O error code (0 clears it).
void SetIoError(std::uint16_t code) noexcept;

// If this thread's code is not 0: clears it and raises the failure for it
// (RaiseIoError). Otherwise does nothing.
void CheckIo();

// Raises the failure for a non-zero I/O error code: EOutOfMemory for 1 and
// 203, EInvalidPointer for 204, ERunError for the run-time fault codes, and
// EInOutError for every other code; each with IoErrorMessage(code) and, where
// the kind has one, the code. Precondition: code != 0.
[[noreturn]] void RaiseIoError(std::uint16_t code);

// RaiseIoError for the code of a Windows error number (IoCodeFromWindowsError).
[[noreturn]] void RaiseWindowsError(std::uint32_t windows_error);

// The message the user reads for `code`, whatever kind of failure it raises:
// IoErrorMessage(2) == "File not found", IoErrorMessage(12) ==
// "Unknown Run-Time error : 012", IoErrorMessage(200) == "Division by zero".
std::string IoErrorMessage(std::uint16_t code);

// What the system meant by a code that the conversion from system errors
// gives and that has no message of its own, for a reader who wants more
// than the bare code: IoErrorReason(150) == "read-only file system",
// IoErrorReason(1921) == "link loop"; empty for every other code
// (IoErrorReason(2), IoErrorReason(12)).
std::string_view IoErrorReason(std::uint16_t code) noexcept;

// Converts a Windows error number (GetLastError) into an I/O error code:
// 0-18 stay, 19-31 become 150-162, a sharing violation (32), a folder that is
// not empty (145) and a name that already exists (183) become 5, a full disk
// (112) 101, a name too long (206) 3; any other keeps its low 16 bits.
// Both platform layers go through this one table.
std::uint16_t IoCodeFromWindowsError(std::uint32_t windows_error) noexcept;

// Converts the errno of a failed C library call on no file of its own (a
// write to standard output, say) into an I/O error code, as the file layer
// converts its own failures: ENOSPC gives 101 "Disk Full", EACCES 5, EBADF
// 6, ENOENT 2, an unknown number 162.
std::uint16_t IoCodeFromErrno(int error_number);

}  // namespace restart
