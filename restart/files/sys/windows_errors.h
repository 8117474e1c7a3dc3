// The system layer's vocabulary: the Windows error numbers (GetLastError)
// that the tool meets or stands in for, by name. Every call of the system
// layer answers with one of these (native_file.h); the POSIX layer turns
// errno into the number that Windows gives for the same condition, so that
// one table (IoCodeFromWindowsError, io_error.h) turns both into I/O codes.
// The domain names the numbers it gives or looks for through this header.
// Named without the ERROR_ prefix, which <windows.h> takes as macros.
#pragma once

#include <cstdint>

namespace restart::windows_error {

inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kPathNotFound = 3;
inline constexpr std::uint32_t kTooManyOpenFiles = 4;
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kInvalidHandle = 6;
inline constexpr std::uint32_t kNotEnoughMemory = 8;
inline constexpr std::uint32_t kNotSameDevice = 17;
inline constexpr std::uint32_t kLastPlainError = 18;  // 0 to 18 are their own I/O codes
inline constexpr std::uint32_t kWriteProtect = 19;    // 19 to 31: device errors
inline constexpr std::uint32_t kNotReady = 21;
inline constexpr std::uint32_t kCrc = 23;  // data error
inline constexpr std::uint32_t kWriteFault = 29;
inline constexpr std::uint32_t kReadFault = 30;
inline constexpr std::uint32_t kGenFailure = 31;
inline constexpr std::uint32_t kSharingViolation = 32;
inline constexpr std::uint32_t kLockViolation = 33;
inline constexpr std::uint32_t kFileExists = 80;
inline constexpr std::uint32_t kInvalidParameter = 87;
inline constexpr std::uint32_t kDiskFull = 112;
inline constexpr std::uint32_t kInvalidName = 123;  // characters the system rejects
inline constexpr std::uint32_t kSeekOnDevice = 132;
inline constexpr std::uint32_t kDirNotEmpty = 145;
inline constexpr std::uint32_t kAlreadyExists = 183;
inline constexpr std::uint32_t kFilenameTooLong = 206;
inline constexpr std::uint32_t kIoDevice = 1117;
inline constexpr std::uint32_t kCantResolveFilename = 1921;  // too many links

}  // namespace restart::windows_error
