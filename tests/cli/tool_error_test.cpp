#include "cli/tool_error.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace restart::cli
