#include "restart/files/failure_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "restart/files/io_error.h"

namespace restart {
namespace {

// The tool's and the Python module's words for a core failure: the
// system's reason after a bare code, every other message as it is.
TEST(FailureText, BareCodesGetTheSystemsReason) {
  struct Case {
    std::uint16_t code;
    const char* text;
  };
  const Case cases[] = {
      {150, "Unknown Run-Time error : 150 (read-only file system)"},  // EROFS
      {152, "Unknown Run-Time error : 152 (no such device)"},         // ENXIO, ENODEV, ENOMEDIUM
      {162, "Unknown Run-Time error : 162 (I/O error)"},              // EIO
      {1921, "Unknown Run-Time error : 1921 (link loop)"},            // ELOOP
      {123, "Unknown Run-Time error : 123 (invalid name)"},           // a name Windows rejects
      {12, "Unknown Run-Time error : 012"},                           // no reason known
      {2, "File not found"},                                          // words of its own
      {101, "Disk Full"},
      {200, "Division by zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(IoFailureReason(c.code), c.text);
    try {
      RaiseIoError(c.code);
    } catch (const Exception& failure) {
      EXPECT_EQ(FailureReason(failure), c.text);
      EXPECT_EQ(failure.Message(), IoErrorMessage(c.code)) << "the core's words stay";
    }
  }
  EXPECT_EQ(FailureReason(EConvertError("\"x\" is not a valid floating point value")),
            "\"x\" is not a valid floating point value");
}

TEST(FailureText, NamesThePathCutAndOnOneLine) {
  EXPECT_EQ(FileFailureText("run1.rst", "File not found"), "run1.rst: File not found");
  // A line end in a path would forge a second line.
  EXPECT_EQ(FileFailureText("run\n1.rst", "File not found"), "run\\x0A1.rst: File not found");
  const std::string shown =
      FileFailureText("/data/" + std::string(500, 'a') + "/end.rst", "Disk Full");
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  EXPECT_TRUE(shown.ends_with("/end.rst: Disk Full")) << shown;
}

}  // namespace
}  // namespace restart
