/*
 * Keeps a per-thread I/O result code, turns codes into messages and exceptions, and converts
 * Windows and errno errors into codes. SetIoError stores a code, IoResult reads it, and CheckIo
 * raises and clears it. RaiseIoError picks the exception type from the kind in kMessages.
 * IoErrorReason gives the system's meaning for converted codes that have no message of their own.
 */
#include "restart/files/io_error.h"

#include <cstdio>

#include "restart/base/failures.h"
#include "restart/files/io_codes.h"
#include "restart/files/sys/errno_table.h"
#include "restart/files/sys/windows_errors.h"

namespace restart {
namespace {

// Each thread keeps its own code; 0 means no error.
thread_local std::uint16_t io_result = 0;

// Decides which exception RaiseIoError throws for a code.
enum class Kind { kInOut, kOutOfMemory, kInvalidPointer, kRunError };

struct CodeMessage {
  std::uint16_t code;
  Kind kind;
  const char* message;
};

// Every code with a message of its own. The run-time faults are worded for
// this tool; only rare system errors ever convert to one of them.
constexpr CodeMessage kMessages[] = {
    {io_code::kOsOutOfMemory, Kind::kOutOfMemory, "Out of memory"},
    {io_code::kFileNotFound, Kind::kInOut, "File not found"},
    {io_code::kInvalidFilename, Kind::kInOut, "Invalid filename"},
    {io_code::kTooManyOpenFiles, Kind::kInOut, "Too many open files"},
    {io_code::kAccessDenied, Kind::kInOut, "Access denied"},
    {io_code::kInvalidHandle, Kind::kInOut, "Invalid file handle"},
    {io_code::kInvalidDrive, Kind::kInOut, "Invalid drive specified"},
    {io_code::kReadPastEnd, Kind::kInOut, "Read past end of file"},
    {io_code::kDiskFull, Kind::kInOut, "Disk Full"},
    {io_code::kFileNotAssigned, Kind::kInOut, "File not assigned"},
    {io_code::kFileNotOpen, Kind::kInOut, "File not open"},
    {io_code::kNotOpenForInput, Kind::kInOut, "File not open for input"},
    {io_code::kNotOpenForOutput, Kind::kInOut, "File not open for output"},
    {io_code::kInvalidInput, Kind::kInOut, "Invalid input"},
    {200, Kind::kRunError, "Division by zero"},
    {201, Kind::kRunError, "Range check error"},
    {202, Kind::kRunError, "Stack overflow"},
    {io_code::kOutOfMemory, Kind::kOutOfMemory, "Out of memory"},
    {io_code::kInvalidPointer, Kind::kInvalidPointer, "Invalid pointer operation"},
    {205, Kind::kRunError, "Floating point overflow"},
    {206, Kind::kRunError, "Floating point underflow"},
    {207, Kind::kRunError, "Invalid floating point operation"},
    {208, Kind::kRunError, "Overlay manager error"},
    {210, Kind::kRunError, "Object not initialized"},
    {211, Kind::kRunError, "Call to an abstract method"},
    {212, Kind::kRunError, "Stream registration error"},
    {214, Kind::kRunError, "Collection overflow"},
    {215, Kind::kRunError, "Arithmetic overflow"},
    {216, Kind::kRunError, "Access violation"},
    {217, Kind::kRunError, "Program interrupted"},
    {218, Kind::kRunError, "Privileged instruction"},
    {219, Kind::kRunError, "Invalid type cast"},
    {220, Kind::kRunError, "Invalid variant type cast"},
    {221, Kind::kRunError, "Invalid variant operation"},
    {222, Kind::kRunError, "No variant method call dispatcher"},
    {223, Kind::kRunError, "Could not create variant array"},
    {224, Kind::kRunError, "Variant is not an array"},
    {225, Kind::kRunError, "Variant array index out of bounds"},
    {227, Kind::kRunError, "Assertion failed"},
    {228, Kind::kRunError, "Interface not supported"},
    {229, Kind::kRunError, "Safecall error"},
    {231, Kind::kRunError, "Exception stack corrupted"},
    {232, Kind::kRunError, "Threads not supported"},
    {233, Kind::kRunError, "Program stopped"},
    {234, Kind::kRunError, "Code page conversion error"},
};

// Linear search of kMessages; gives null for a code with no entry.
const CodeMessage* FindMessage(std::uint16_t code) {
  for (const CodeMessage& entry : kMessages) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// The one conversion of Windows errors into codes (IoCodeFromWindowsError),
// usable in the tables here.
constexpr std::uint16_t CodeOfWindowsError(std::uint32_t windows_error) noexcept {
  // Device errors move up by this much, out of the way of the plain codes.
  constexpr std::uint32_t kDeviceErrorOffset = 131;
  // The ranges are tested in order: plain errors keep their number, errors up to kGenFailure move
  // up by the offset, and a few named errors map to fixed codes.
  if (windows_error <= windows_error::kLastPlainError) {
    return static_cast<std::uint16_t>(windows_error);
  }
  if (windows_error <= windows_error::kGenFailure) {
    return static_cast<std::uint16_t>(windows_error + kDeviceErrorOffset);
  }
  switch (windows_error) {
    case windows_error::kSharingViolation:
    case windows_error::kDirNotEmpty:
    case windows_error::kAlreadyExists:
      return io_code::kAccessDenied;
    case windows_error::kDiskFull:
      return io_code::kDiskFull;
    case windows_error::kFilenameTooLong:
      return io_code::kInvalidFilename;
    default:
      // Any other error keeps its low 16 bits, so two large errors can share a code.
      return static_cast<std::uint16_t>(windows_error & 0xFFFFu);
  }
}

struct CodeReason {
  std::uint16_t code;
  std::string_view reason;
};

// The codes that the conversion gives for system errors and that have no
// message of their own above, with what the system meant.
constexpr CodeReason kReasons[] = {
    {CodeOfWindowsError(windows_error::kNotEnoughMemory), "not enough memory"},
    {CodeOfWindowsError(windows_error::kNotSameDevice), "not the same device"},
    {CodeOfWindowsError(windows_error::kLockViolation), "part of the file is locked"},
    {CodeOfWindowsError(windows_error::kFileExists), "file exists"},
    {CodeOfWindowsError(windows_error::kInvalidParameter), "invalid argument"},
    {CodeOfWindowsError(windows_error::kInvalidName), "invalid name"},
    {CodeOfWindowsError(windows_error::kSeekOnDevice), "seek on a device"},
    {CodeOfWindowsError(windows_error::kWriteProtect), "read-only file system"},
    {CodeOfWindowsError(windows_error::kNotReady), "no such device"},
    {CodeOfWindowsError(windows_error::kCrc), "data error"},
    {CodeOfWindowsError(windows_error::kWriteFault), "write fault"},
    {CodeOfWindowsError(windows_error::kReadFault), "read fault"},
    {CodeOfWindowsError(windows_error::kGenFailure), "I/O error"},
    {CodeOfWindowsError(windows_error::kIoDevice), "I/O device error"},
    {CodeOfWindowsError(windows_error::kCantResolveFilename), "link loop"},
};

}  // namespace

std::uint16_t IoResult() noexcept { return io_result; }

void SetIoError(std::uint16_t code) noexcept { io_result = code; }

// The stored code is cleared before raising, so it is reported once and the next check starts
// clean.
void CheckIo() {
  const std::uint16_t code = io_result;
  if (code == 0) return;
  io_result = 0;
  RaiseIoError(code);
}

// Codes without a message print with at least three digits: 7 gives "Unknown Run-Time error :
// 007". The buffer holds up to 65535 plus the NUL.
std::string IoErrorMessage(std::uint16_t code) {
  if (const CodeMessage* entry = FindMessage(code)) return entry->message;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(code));
  return std::string("Unknown Run-Time error : ") + digits;
}

// Codes not in kMessages raise EInOutError. Run errors keep their code in ERunError.
void RaiseIoError(std::uint16_t code) {
  const CodeMessage* entry = FindMessage(code);
  const Kind kind = entry ? entry->kind : Kind::kInOut;
  switch (kind) {
    case Kind::kOutOfMemory:
      throw EOutOfMemory(IoErrorMessage(code));
    case Kind::kInvalidPointer:
      throw EInvalidPointer(IoErrorMessage(code));
    case Kind::kRunError:
      throw ERunError(IoErrorMessage(code), code);
    case Kind::kInOut:
      break;
  }
  // kInOut breaks out of the switch to reach this throw.
  throw EInOutError(IoErrorMessage(code), code);
}

void RaiseWindowsError(std::uint32_t windows_error) {
  RaiseIoError(IoCodeFromWindowsError(windows_error));
}

// Gives an empty view for a code with no reason, which WithReason takes as "add nothing".
std::string_view IoErrorReason(std::uint16_t code) noexcept {
  for (const CodeReason& entry : kReasons) {
    if (entry.code == code) return entry.reason;
  }
  return {};
}

std::uint16_t IoCodeFromWindowsError(std::uint32_t windows_error) noexcept {
  return CodeOfWindowsError(windows_error);
}

// No path to tell a missing folder by: a missing file, as on Windows.
std::uint16_t IoCodeFromErrno(int error_number) {
  // Each errno value is first mapped to a Windows error, so both kinds of error share one
  // conversion.
  return IoCodeFromWindowsError(detail::ErrnoAsWindowsError(error_number));
}

}  // namespace restart
