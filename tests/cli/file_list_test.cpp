/*
 * Checks that FileList hands out a list file's paths one at a time through Next(), which returns
 * nothing once the list ends. Lines end at LF or CRLF. Blank lines give no entry but still count
 * toward line numbers. A line longer than kMaxListLineBytes, or one holding a NUL byte, comes back
 * as a problem, and reading then goes on with the next line. A problem's text starts with the
 * shown list name and the line number, and a list that cannot be opened throws ToolError from the
 * constructor.
 */
#include "cli/file_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/tool_error.h"
#include "tests/support/file_test_support.h"

namespace restart::cli {
namespace {

class FileListTest : public restart::testing::TempFolderTest {
 protected:
  // Every line that FileList gives for a list of `text`: the path, or the
  // problem after "!".
  std::vector<std::string> LinesOf(const std::string& text) {
    // Binary mode, so the CRLF ends in the cases reach FileList as written, not as a platform's
    // text mode would leave them.
    std::ofstream(Path("list.txt"), std::ios::binary) << text;
    FileList list(Name("list.txt"));
    std::vector<std::string> lines;
    while (const std::optional<ListedPath> next = list.Next()) {
      // Keeps what follows the last ": " of the problem, so "list.txt:3: a NUL byte in the path"
      // becomes "!a NUL byte in the path".
      lines.push_back(next->problem.empty() ? next->path
                                            : "!" + next->problem.substr(next->problem.rfind(':') + 2));
    }
    return lines;
  }
};

// Lines across the reads of the list, at the longest a path may be and one
// byte over it, with and without a last line end.
TEST_F(FileListTest, LinesWhateverTheirLength) {
  const std::string longest(kMaxListLineBytes, 'p');
  const std::string too_long = longest + "q";
  const std::string too_long_problem = "!longer than 128 KiB, so no path";
  std::string many;
  std::vector<std::string> many_lines;
  for (int i = 0; i < 20000; ++i) {  // some 300 KB: lines across every read
    // Multiplying by 7919 modulo 100003 gives numbers of varied digit counts, so line lengths
    // differ and line ends fall at many offsets within a read; every third line ends in CRLF.
    many_lines.push_back("runs/site" + std::to_string(i * 7919 % 100003) + "/end.rst");
    many += many_lines.back() + (i % 3 == 0 ? "\r\n" : "\n");
  }
  struct Case {
    const char* why;
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"blank lines only", "\n\r\n\n", {}},
      {"no last line end", "a.rst\nb.rst", {"a.rst", "b.rst"}},
      {"a lone CR is no line end", "a\rb.rst\n", {"a\rb.rst"}},
      {"many", many, many_lines},
      {"the longest", "a\n" + longest + "\nb\n", {"a", longest, "b"}},
      {"the longest, CRLF", longest + "\r\nb", {longest, "b"}},
      {"one byte over", "a\n" + too_long + "\nb\n", {"a", too_long_problem, "b"}},
      {"over, at the end", "a\n" + too_long, {"a", too_long_problem}},
      {"far over", std::string(1 << 20, 'x') + "\nb", {too_long_problem, "b"}},
      {"NUL", std::string("a\n\0\nb\0c\nd", 9), {"a", "!a NUL byte in the path",
                                                 "!a NUL byte in the path", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(LinesOf(c.text), c.lines);
  }
}

TEST_F(FileListTest, ProblemsNameTheLine) {
  std::ofstream(Path("list.txt"), std::ios::binary) << std::string("a\n\nb\0\n", 6);
  FileList list(Name("list.txt"));
  EXPECT_EQ(list.Next()->path, "a");
  EXPECT_EQ(list.Next()->problem, ShownField(Name("list.txt")) + ":3: a NUL byte in the path");
  EXPECT_FALSE(list.Next());
  try {
    FileList missing(Name("missing.txt"));
    ADD_FAILURE() << "opened";
  } catch (const ToolError& error) {
    EXPECT_EQ(std::string(error.what()), ShownField(Name("missing.txt")) + ": File not found");
  }
}

}  // namespace
}  // namespace restart::cli
