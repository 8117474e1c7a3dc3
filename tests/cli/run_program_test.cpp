// The quoting that the tests' program runner puts on a Windows command line:
// what it writes on every system, and on Windows that the tool's own
// splitting of the command line gives each argument back.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restart/files/sys/native_process.h"
#include "tests/support/run_program.h"

namespace restart::testing {
namespace {

TEST(RunProgram, ArgumentsQuotedForTheWindowsCommandLine) {
  struct Case {
    std::string argument;
    std::string quoted;
  };
  const Case cases[] = {
      {"plain.rst", "plain.rst"},
      {"", "\"\""},                              // an empty argument still counts
      {"my runs.rst", "\"my runs.rst\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"\"", "\"\\\"\""},
      {"C:\\runs\\", "C:\\runs\\"},              // backslashes alone are plain text
      {"C:\\my runs\\", "\"C:\\my runs\\\\\""},  // before the closing quote: doubled
      {"a\\\"b", "\"a\\\\\\\"b\""},              // before a quote: doubled, plus its escape
      {"a\\\\b c", "\"a\\\\b c\""},              // within the text: as they are
      {"\xCE\xB1\xCE\xB2 \xE5\x9C\x9F", "\"\xCE\xB1\xCE\xB2 \xE5\x9C\x9F\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(QuotedArgument(c.argument), c.quoted);
#ifdef _WIN32
    const std::string line = "tool.exe " + QuotedArgument(c.argument) + " next";
    std::wstring wide(line.size(), L'\0');
    wide.resize(static_cast<std::size_t>(::MultiByteToWideChar(
        CP_UTF8, 0, line.data(), static_cast<int>(line.size()), wide.data(),
        static_cast<int>(wide.size()))));
    EXPECT_EQ(detail::ArgumentsOfCommandLine(wide.c_str()),
              (std::vector<std::string>{"tool.exe", c.argument, "next"}));
#endif
  }
}

}  // namespace
}  // namespace restart::testing
