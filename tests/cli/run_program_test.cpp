// The tests' one program runner: the quoting it puts on a Windows command
// line (what it writes on every system, and on Windows that the tool's own
// splitting of the command line gives each argument back); on POSIX
// systems, the environment a program gets, how a run ends and its failure
// texts, with the shell as the program. (Every test that runs restart-tool
// runs it on both systems.)
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

#ifndef _WIN32
TEST(RunProgram, TheEnvironmentAProgramGets) {
  ::setenv("RESTART_RUNNER_KEPT", "kept", 1);
  ::setenv("RESTART_RUNNER_DROPPED", "dropped", 1);
  const std::vector<std::string> show = {
      "-c", "printf '%s|%s|%s' \"$RESTART_RUNNER_KEPT\" \"${RESTART_RUNNER_DROPPED-unset}\" "
            "\"$RESTART_RUNNER_SET\""};
  ProgramEnvironment changed;
  changed.Unset("RESTART_RUNNER_DROPPED").Set("RESTART_RUNNER_SET", "a b=c");
  CapturedRun run = RunCapturing("/bin/sh", show, changed);
  EXPECT_EQ(run.exit.failure, "");
  EXPECT_EQ(run.out, "kept|unset|a b=c");
  // Without the inherited ones, only those set.
  ProgramEnvironment alone;
  alone.inherit = false;
  alone.Set("ONLY", "1");
  run = RunCapturing("/usr/bin/env", {}, alone);
  EXPECT_EQ(run.out, "ONLY=1\n");
  // A bare name is looked up on the program's own PATH.
  ProgramEnvironment bin;
  bin.Set("PATH", "/nowhere:/bin");
  run = RunCapturing("sh", {"-c", "echo found"}, bin);
  EXPECT_EQ(run.exit.failure, "");
  EXPECT_EQ(run.out, "found\n");
  ::unsetenv("RESTART_RUNNER_KEPT");
  ::unsetenv("RESTART_RUNNER_DROPPED");
}

TEST(RunProgram, HowARunEndsInOneWording) {
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> arguments;
    ProgramEnvironment environment;
    int status;
    std::string failure;
    std::string out;
    std::string err;
  };
  ProgramEnvironment no_path;
  no_path.Set("PATH", "/nowhere");
  const Case cases[] = {
      {"an exit status, both streams", "/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, {}, 3, "",
       "out\n", "err\n"},
      {"a missing program", "/nowhere/tool", {"x"}, {}, -1,
       "cannot start /nowhere/tool x: No such file or directory", "", ""},
      {"a name on no folder of PATH", "sh", {"-c", "true"}, no_path, -1,
       "cannot start sh -c true: No such file or directory", "", ""},
      {"a signal", "/bin/sh", {"-c", "kill -9 $$"}, {}, -1, "/bin/sh -c kill -9 $$ ended by signal 9",
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CapturedRun run = RunCapturing(c.program, c.arguments, c.environment);
    EXPECT_EQ(run.exit.status, c.status);
    EXPECT_EQ(run.exit.failure, c.failure);
    EXPECT_EQ(run.exit.Exited(), c.failure.empty());
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(RunProgram, AStartedProgramRunsUntilStopped) {
  StartedProgram sleeper("/bin/sleep", {"60"}, "", {});
  ASSERT_EQ(sleeper.StartFailure(), "");
  EXPECT_GT(sleeper.Id(), 0);
  EXPECT_TRUE(sleeper.Running());
  const auto asked = std::chrono::steady_clock::now();
  const ProgramExit stopped = sleeper.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(kStopWaitSeconds));
  EXPECT_EQ(stopped.failure, "/bin/sleep 60 ended by signal 15");
  EXPECT_FALSE(sleeper.Running());
  EXPECT_EQ(sleeper.Wait().failure, stopped.failure);  // the same end, again

  StartedProgram quick("/bin/sh", {"-c", "exit 4"}, "", {});
  EXPECT_EQ(quick.Wait().status, 4);
  EXPECT_FALSE(quick.Running());
}
#endif

}  // namespace
}  // namespace restart::testing
