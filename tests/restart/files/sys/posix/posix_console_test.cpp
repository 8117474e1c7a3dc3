// The console on POSIX systems: arguments pass as they are, and only a
// terminal counts as one.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restart/files/console.h"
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

// Output past the file-size limit (ulimit -f) fails with EFBIG, which the
// tool reports as a full disk, instead of the signal ending it half-way; a
// handler the program has of its own stays.
TEST(PosixConsole, FileSizeLimitFailsTheWriteInsteadOfEndingTheProcess) {
  const auto run = [](bool own_handler) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGXFSZ, own_handler ? [](int) {} : SIG_DFL);
      IgnoreFileSizeSignal();
      const rlimit limit{0, 0};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      char file[] = "/tmp/restart-fsize-XXXXXX";
      const int fd = ::mkstemp(file);
      ::unlink(file);
      const bool refused = ::write(fd, "x", 1) < 0 && errno == EFBIG;
      struct sigaction now {};
      ::sigaction(SIGXFSZ, nullptr, &now);
      const bool kept = own_handler == (now.sa_handler != SIG_IGN);
      ::_exit(refused && kept ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  };
  for (const bool own_handler : {false, true}) {
    SCOPED_TRACE(own_handler);
    const int status = run(own_handler);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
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
