// The console on Windows: the wide command line split and converted, and
// output taken as it is written.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "restart/files/console.h"
#include "restart/files/sys/native_process.h"

namespace restart {
namespace {

// Quoting as the system splits it, and names outside any ANSI code page,
// beyond U+FFFF too, arriving whole.
TEST(Win32Console, CommandLineSplitAndConvertedToUtf8) {
  struct Case {
    const wchar_t* line;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {L"tool.exe show run.rst", {"tool.exe", "show", "run.rst"}},
      {L"tool.exe \"a b.rst\" \"say \\\"hi\\\"\"", {"tool.exe", "a b.rst", "say \"hi\""}},
      {L"tool.exe C:\\runs\\ \"\"", {"tool.exe", "C:\\runs\\", ""}},
      {L"tool.exe \u03B1\u03B2\u03B3.rst \u571F\u58E4.rst",
       {"tool.exe", "\xCE\xB1\xCE\xB2\xCE\xB3.rst", "\xE5\x9C\x9F\xE5\xA3\xA4.rst"}},
      {L"tool.exe \U0001F331.rst", {"tool.exe", "\xF0\x9F\x8C\xB1.rst"}},  // a surrogate pair
      {L"tool.exe \xD800.rst", {"tool.exe", "\xEF\xBF\xBD.rst"}},          // unpaired: U+FFFD
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::ArgumentsOfCommandLine(c.line), c.arguments);
  }
}

// The process's own command line: this test program's arguments, whatever
// argv the run-time library made of them.
TEST(Win32Console, ProgramArgumentsAreThoseOfTheProcess) {
  const std::vector<std::string> arguments = ProgramArguments(__argc, __argv);
  ASSERT_EQ(arguments.size(), static_cast<std::size_t>(__argc));
  for (int k = 1; k < __argc; ++k) EXPECT_EQ(arguments[k], __argv[k]);  // ASCII here
}

// A file is no terminal, nor is a process without standard error.
TEST(Win32Console, StandardErrorIsNoTerminalInAFile) {
  const HANDLE saved = ::GetStdHandle(STD_ERROR_HANDLE);
  wchar_t folder[MAX_PATH];
  wchar_t name[MAX_PATH];
  ASSERT_NE(::GetTempPathW(MAX_PATH, folder), 0u);
  ASSERT_NE(::GetTempFileNameW(folder, L"err", 0, name), 0u);
  const HANDLE file = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::SetStdHandle(STD_ERROR_HANDLE, file);
  const bool in_file = StandardErrorIsTerminal();
  ::SetStdHandle(STD_ERROR_HANDLE, nullptr);
  const bool in_none = StandardErrorIsTerminal();
  ::SetStdHandle(STD_ERROR_HANDLE, saved);
  ::CloseHandle(file);
  EXPECT_FALSE(in_file);
  EXPECT_FALSE(in_none);
}

// Afterwards "\n" goes out as "\n".
TEST(Win32Console, Utf8ConsoleWritesLineEndsAsTheyAre) {
  UseUtf8Console();
  EXPECT_EQ(::_setmode(::_fileno(stdout), _O_BINARY), _O_BINARY);
  EXPECT_EQ(::_setmode(::_fileno(stderr), _O_BINARY), _O_BINARY);
}

}  // namespace
}  // namespace restart
