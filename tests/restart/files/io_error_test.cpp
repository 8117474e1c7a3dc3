#include "restart/files/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <typeinfo>

#include "restart/base/failures.h"

namespace restart {
namespace {

TEST(IoErrorMessage, NamedCodesAndUnknownPadding) {
  struct Case {
    std::uint16_t code;
    const char* message;
  };
  const Case cases[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "Access denied"},
      {6, "Invalid file handle"},
      {15, "Invalid drive specified"},
      {100, "Read past end of file"},
      {101, "Disk Full"},
      {102, "File not assigned"},
      {103, "File not open"},
      {104, "File not open for input"},
      {105, "File not open for output"},
      {106, "Invalid input"},
      {1, "Out of memory"},
      {203, "Out of memory"},
      {204, "Invalid pointer operation"},
      {200, "Division by zero"},
      {201, "Range check error"},
      {215, "Arithmetic overflow"},
      {216, "Access violation"},
      {7, "Unknown Run-Time error : 007"},       // padded to three digits
      {12, "Unknown Run-Time error : 012"},
      {99, "Unknown Run-Time error : 099"},
      {123, "Unknown Run-Time error : 123"},     // a name Windows rejects
      {150, "Unknown Run-Time error : 150"},     // write-protected medium
      {1117, "Unknown Run-Time error : 1117"},   // more digits stay whole
      {65535, "Unknown Run-Time error : 65535"},
      // Between the run-time fault numbers, but no fault of their own.
      {209, "Unknown Run-Time error : 209"},
      {213, "Unknown Run-Time error : 213"},
      {226, "Unknown Run-Time error : 226"},
      {230, "Unknown Run-Time error : 230"},
      {235, "Unknown Run-Time error : 235"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(IoErrorMessage(c.code), c.message);
  }
}

// Every run-time fault code has a message of its own, never the unknown text.
TEST(IoErrorMessage, EveryRunTimeFaultIsWorded) {
  for (int code = 200; code <= 234; ++code) {
    SCOPED_TRACE(code);
    const bool unknown = code == 209 || code == 213 || code == 226 || code == 230;
    const std::string message = IoErrorMessage(static_cast<std::uint16_t>(code));
    EXPECT_EQ(message.rfind("Unknown Run-Time error", 0) == 0, unknown) << message;
    EXPECT_FALSE(message.empty());
  }
}

TEST(IoCodeFromWindowsError, ConversionTable) {
  struct Case {
    std::uint32_t windows_error;
    std::uint16_t code;
  };
  const Case cases[] = {
      {0, 0},
      {1, 1},        // invalid function; raised as out of memory
      {2, 2},        // file not found
      {3, 3},        // path not found
      {5, 5},
      {18, 18},      // last of the kept range
      {19, 150},     // write protect: first of the shifted range
      {21, 152},     // not ready
      {31, 162},     // last of the shifted range
      {32, 5},       // sharing violation
      {33, 33},      // lock violation is not shifted
      {80, 80},      // file exists (CREATE_NEW)
      {112, 101},    // disk full
      {123, 123},    // invalid name
      {145, 5},      // folder not empty
      {183, 5},      // already exists
      {206, 3},      // name too long
      {1117, 1117},
      {0x12345, 0x2345},   // only the low 16 bits are kept
      {0xFFFFFFFFu, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows_error);
    EXPECT_EQ(IoCodeFromWindowsError(c.windows_error), c.code);
  }
}

template <typename Failure>
void ExpectRaises(std::uint16_t code, const char* message) {
  SCOPED_TRACE(code);
  try {
    RaiseIoError(code);
  } catch (const Failure& failure) {
    EXPECT_EQ(typeid(failure), typeid(Failure));
    EXPECT_EQ(failure.Message(), message);
    return;
  } catch (...) {
  }
  ADD_FAILURE() << "wrong kind of failure";
}

// The examples of the contract, the same on both systems.
TEST(IoCodeFromErrno, SameCodesAsTheFileLayer) {
  EXPECT_EQ(IoCodeFromErrno(ENOSPC), 101);
  EXPECT_EQ(IoCodeFromErrno(EACCES), 5);
  EXPECT_EQ(IoCodeFromErrno(EBADF), 6);
  EXPECT_EQ(IoCodeFromErrno(ENOENT), 2);
  EXPECT_EQ(IoCodeFromErrno(EPROTO), 162);
}

// A system error that the tool converts reads as words: a message of its
// own, or the system's reason beside the bare code. A new entry in the
// conversion without words would leave the user a number alone.
TEST(IoErrorReason, EveryConvertedSystemErrorHasWords) {
  const int errors[] = {ENOENT, ENOTDIR, EACCES, EPERM,  EISDIR, EBUSY,  EROFS,
                        ENOSPC, EFBIG,   ENAMETOOLONG,   EMFILE, ENFILE, EBADF,
                        ENOMEM, EEXIST,  EXDEV,  ENXIO,  ENODEV, EIO,    EINVAL,
                        ESPIPE, ELOOP,   EAGAIN, EPROTO};
  for (const int error : errors) {
    SCOPED_TRACE(error);
    const std::uint16_t code = IoCodeFromErrno(error);
    const bool bare = IoErrorMessage(code).starts_with("Unknown Run-Time error");
    EXPECT_NE(bare, IoErrorReason(code).empty()) << code;
  }
  EXPECT_EQ(IoErrorReason(150), "read-only file system");
  EXPECT_EQ(IoErrorReason(2), "");   // words of its own
  EXPECT_EQ(IoErrorReason(12), "");  // no reason known
}

TEST(RaiseIoError, KindFollowsTheCode) {
  ExpectRaises<EOutOfMemory>(1, "Out of memory");
  ExpectRaises<EOutOfMemory>(203, "Out of memory");
  ExpectRaises<EInvalidPointer>(204, "Invalid pointer operation");
  ExpectRaises<ERunError>(200, "Division by zero");
  ExpectRaises<ERunError>(234, "Code page conversion error");
  ExpectRaises<EInOutError>(2, "File not found");
  ExpectRaises<EInOutError>(209, "Unknown Run-Time error : 209");
  ExpectRaises<EInOutError>(1117, "Unknown Run-Time error : 1117");
}

TEST(RaiseIoError, FailuresCarryTheirCode) {
  try {
    RaiseIoError(101);
  } catch (const EInOutError& failure) {
    EXPECT_EQ(failure.ErrorCode(), 101);
  }
  try {
    RaiseIoError(216);
  } catch (const ERunError& failure) {
    EXPECT_EQ(failure.ErrorCode(), 216);
  }
}

TEST(CheckIo, RaisesOnceAndClearsTheCode) {
  SetIoError(0);
  EXPECT_NO_THROW(CheckIo());
  SetIoError(5);
  EXPECT_EQ(IoResult(), 5);
  EXPECT_THROW(CheckIo(), EInOutError);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_NO_THROW(CheckIo());
}

TEST(CheckIo, CodeIsPerThread) {
  SetIoError(0);
  std::thread([] { SetIoError(101); }).join();
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
}  // namespace restart
