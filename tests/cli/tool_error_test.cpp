#include "cli/tool_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

namespace restart::cli {
namespace {

TEST(ToolError, QuotedFieldsAreCut) {
  EXPECT_EQ(ShownField("soilw1"), "soilw1");
  const std::string exact(kShownFieldBytes, 'x');
  EXPECT_EQ(ShownField(exact), exact);

  // Its start and its end stay, so paths that differ at either end differ.
  const std::string path = "/data/" + std::string(1 << 20, 'a') + "/site_0123/end.rst";
  const std::string shown = ShownField(path);
  EXPECT_LE(shown.size(), kShownFieldBytes);
  EXPECT_TRUE(shown.starts_with("/data/aaa")) << shown;
  EXPECT_TRUE(shown.ends_with("a/site_0123/end.rst")) << shown;
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;

  // Never in the middle of a UTF-8 sequence: "é" is two bytes.
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
  for (const std::string& text : {accents, "x" + accents, accents + "x"}) {
    const std::string cut = ShownField(text);
    const std::size_t dots = cut.find("...");
    ASSERT_NE(dots, std::string::npos);
    EXPECT_NE(static_cast<unsigned char>(cut[dots + 3]) & 0xC0, 0x80) << cut;
    EXPECT_NE(static_cast<unsigned char>(cut[dots - 1]), 0xC3) << cut;
  }
}

TEST(ToolError, MemoryRunningOutNamesTheFile) {
  try {
    NamingMemoryFailure("run.rst", []() -> int { throw std::bad_alloc(); });
    ADD_FAILURE() << "no error";
  } catch (const ToolError& error) {
    EXPECT_STREQ(error.what(), "run.rst: Out of memory");
  }
  EXPECT_EQ(NamingMemoryFailure("run.rst", [] { return 7; }), 7);
}

// The tool's words for a core failure: the system's reason after a bare
// code, every other message as it is.
TEST(ToolError, BareCodesGetTheSystemsReason) {
  struct Case {
    std::uint16_t code;
    const char* text;
  };
  const Case cases[] = {
      {150, "Unknown Run-Time error : 150 (read-only file system)"},  // EROFS
      {152, "Unknown Run-Time error : 152 (no such device)"},  // ENXIO, ENODEV, ENOMEDIUM
      {162, "Unknown Run-Time error : 162 (I/O error)"},         // EIO
      {1921, "Unknown Run-Time error : 1921 (link loop)"},      // ELOOP
      {123, "Unknown Run-Time error : 123 (invalid name)"},      // a name Windows rejects
      {12, "Unknown Run-Time error : 012"},                      // no reason known
      {2, "File not found"},                                     // words of its own
      {101, "Disk Full"},
      {200, "Division by zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(IoFailureText(c.code), c.text);
    try {
      RaiseIoError(c.code);
    } catch (const Exception& failure) {
      EXPECT_EQ(FailureText(failure), c.text);
      EXPECT_EQ(failure.Message(), IoErrorMessage(c.code)) << "the core's words stay";
    }
  }
  EXPECT_EQ(FailureText(EConvertError("\"x\" is not a valid floating point value")),
            "\"x\" is not a valid floating point value");
}

}  // namespace
}  // namespace restart::cli
