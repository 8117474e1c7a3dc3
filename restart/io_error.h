// The input/output error code that every file operation leaves, and the one
// place that turns system errors into codes and codes into failures.
//
// A failing operation stores a code; CheckIo() then clears it and raises.
// Codes, as the user meets them (the message is all the user sees):
//   2 "File not found"   3 "Invalid filename"   5 "Access denied"
//   6 "Invalid file handle"   100 "Read past end of file"   101 "Disk Full"
//   102 "File not assigned"   103 "File not open"   ... (see IoErrorMessage)
#pragma once

#include <cstdint>
#include <string>

namespace restart {

// The code left by the last failing operation on this thread; 0 = success.
std::uint16_t IoResult() noexcept;

// Stores `code` as this thread's I/O error code.
void SetIoError(std::uint16_t code) noexcept;

// If this thread's code is not 0: clears it and raises the failure for it
// (RaiseIoError). Otherwise does nothing.
void CheckIo();

// Raises the failure for a non-zero I/O error code: EOutOfMemory for 1 and
// 203, EInvalidPointer for 204, the run-time fault for the fault codes, and
// EInOutError with IoErrorMessage(code) for every other code.
[[noreturn]] void RaiseIoError(std::uint16_t code);

// The message the user reads for `code`.
std::string IoErrorMessage(std::uint16_t code);

// Converts a Windows error number (GetLastError) into an I/O error code.
// Both platform layers go through this one table.
std::uint16_t IoCodeFromWindowsError(std::uint32_t windows_error) noexcept;

}  // namespace restart
