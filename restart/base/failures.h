// The failures that the core raises and the window reports.
//
// Every failure carries a message text, which is all that the user sees.
// The core raises them and catches none; the application shows them in its
// error dialog.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace restart {

// Base of every failure the tool reports.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A failed file operation; carries the I/O error code that caused it.
class EInOutError : public Exception {
 public:
  EInOutError(std::string message, std::int32_t error_code)
      : Exception(std::move(message)), error_code_(error_code) {}

  std::int32_t ErrorCode() const noexcept { return error_code_; }

 private:
  std::int32_t error_code_;
};

// Text that is not a number.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A grid cell outside the grid.
class EGridException : public Exception {
 public:
  using Exception::Exception;
};

// A file that does not hold the values a command asked for: not a complete
// record where one is needed, too many values to read whole, too few for a
// value asked for (record_files.h).
class ERecordLength : public Exception {
 public:
  using Exception::Exception;
};

// A file that no longer holds the values it was read with, and so is not
// replaced by them as edited (record_files.h).
class ERecordChanged : public Exception {
 public:
  using Exception::Exception;
};

// A file that exists where a command creates one and replaces none
// (record_files.h): it is kept as it is.
class EFileExists : public Exception {
 public:
  using Exception::Exception;
};

// A run-time fault that an I/O error code stands for (division by zero,
// range check, access violation and the like); carries the fault's number.
class ERunError : public Exception {
 public:
  ERunError(std::string message, std::int32_t error_code)
      : Exception(std::move(message)), error_code_(error_code) {}

  std::int32_t ErrorCode() const noexcept { return error_code_; }

 private:
  std::int32_t error_code_;
};

// Raised for I/O codes that stand for an exhausted heap.
class EOutOfMemory : public Exception {
 public:
  using Exception::Exception;
};

// Raised for the I/O code that stands for a bad pointer operation.
class EInvalidPointer : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace restart
