// The console on POSIX systems: arguments pass as they are, and only a
// terminal counts as one.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restart/console.h"
#include "tests/support/file_test_support.h"

namespace restart {
namespace {

using namespace restart::testing;

// Bytes that are no UTF-8 still name a file: they are passed on unchanged.
TEST(PosixConsole, ArgumentsPassByteForByte) {
  char program[] = "restart-tool";
  char latin1[] = "caf\xE9.rst";
  char empty[] = "";
  char* argv[] = {program, latin1, empty, nullptr};
  EXPECT_EQ(ProgramArguments(3, argv),
            (std::vector<std::string>{"restart-tool", "caf\xE9.rst", ""}));
}

class PosixConsoleTest : public TempFolderTest {
 protected:
  // Whether standard error counts as a terminal while it is `fd` (closed
  // afterwards); standard error is restored.
  static bool TerminalWhileStandardErrorIs(int fd) {
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    const bool terminal = StandardErrorIsTerminal();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    return terminal;
  }
};

TEST_F(PosixConsoleTest, StandardErrorIsATerminalOnlyOnATerminal) {
  EXPECT_FALSE(TerminalWhileStandardErrorIs(::open(Name("err.txt").c_str(), O_WRONLY | O_CREAT, 0644)));
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  EXPECT_FALSE(TerminalWhileStandardErrorIs(channel[1]));
  ::close(channel[0]);
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
    GTEST_SKIP() << "no pseudo-terminal here";
  }
  EXPECT_TRUE(TerminalWhileStandardErrorIs(::open(::ptsname(terminal), O_WRONLY | O_NOCTTY)));
  ::close(terminal);
}

}  // namespace
}  // namespace restart
