// The Windows layer for real (under wine in the test run): what only Windows
// has — wildcard characters, sharing modes, hidden and system files.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "../file_test_support.h"
#include "restart/record_layout.h"
#include "restart/restart_file.h"
#include "restart/safe_write.h"

namespace restart {
namespace {

using namespace restart::testing;

class Win32FileTest : public TempFolderTest {
 protected:
  // Another program's handle on `name`, with its own access and sharing.
  HANDLE Hold(const std::string& name, DWORD access, DWORD share) {
    const HANDLE handle = ::CreateFileW(Path(name).wstring().c_str(), access, share, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << ::GetLastError();
    return handle;
  }

  const std::vector<double> values_ = std::vector<double>(kValueCount, 2.0);
};

TEST_F(Win32FileTest, NamesWindowsRejects) {
  struct Case {
    const char* name;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"star*.rst", 123},
      {"what?.rst", 123},
      {"pipe|.rst", 123},
      {"bad\xFF.rst", 1113},  // not UTF-8: refused, not turned into another name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = Name("") + c.name;  // no std::filesystem: not all are UTF-8
    EXPECT_EQ(OpenCode(name, false), c.code);
    EXPECT_EQ(OpenCode(name, true), c.code);
    EXPECT_FALSE(FileExists(name));
    EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(name, values_); }), c.code);
  }
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(Win32FileTest, ForwardSlashesBecomeBackslashes) {
  fs::create_directory(Path("sub"));
  std::string name = Name("sub") + "/slash.rst";
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  EXPECT_EQ(OpenCode(name, true), 0);
  EXPECT_TRUE(fs::exists(Path("sub") / "slash.rst"));
  EXPECT_TRUE(FileExists(name));
}

// A file that another program holds open for writing cannot be read,
// created over or replaced, and keeps its bytes.
TEST_F(Win32FileTest, SharingConflictGivesAccessDenied) {
  const auto bytes = CountingBytes(kRecordFileSize);
  WriteBytes(Path("held.rst"), bytes);
  const HANDLE other =
      Hold("held.rst", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_EQ(OpenCode(Name("held.rst"), false), 5);
  EXPECT_EQ(OpenCode(Name("held.rst"), true), 5);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("held.rst"), values_); }), 5);
  ::CloseHandle(other);
  EXPECT_EQ(ReadBytes(Path("held.rst")), bytes);
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"held.rst"});
}

// Even a reader that shares everything blocks the replace, which needs the
// file to itself; a plain create over it still works, as it allows readers.
TEST_F(Win32FileTest, ReaderBlocksOnlyTheReplace) {
  const auto bytes = CountingBytes(16);
  WriteBytes(Path("read.rst"), bytes);
  const HANDLE other = Hold("read.rst", GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("read.rst"), values_); }), 5);
  EXPECT_EQ(ReadBytes(Path("read.rst")), bytes);
  EXPECT_EQ(OpenCode(Name("read.rst"), false), 0);
  ::CloseHandle(other);
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"read.rst"});
}

// While the tool reads a file, others may read it but not write it.
TEST_F(Win32FileTest, OpenFileSharesReadingOnly) {
  WriteBytes(Path("mine.rst"), CountingBytes(16));
  RestartFile file;
  file.Bind(Name("mine.rst"));
  file.OpenForReading();
  ASSERT_EQ(TakeIoCode(), 0);
  const std::wstring wide = Path("mine.rst").wstring();
  const HANDLE reader = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  ::CloseHandle(reader);
  const HANDLE writer = ::CreateFileW(wide.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
}

TEST_F(Win32FileTest, ProtectedFilesAreReadButNotCreatedOver) {
  struct Case {
    const char* name;
    DWORD attributes;
  };
  const Case cases[] = {
      {"readonly.rst", FILE_ATTRIBUTE_READONLY},
      {"hidden.rst", FILE_ATTRIBUTE_HIDDEN},
      {"system.rst", FILE_ATTRIBUTE_SYSTEM},
  };
  const auto bytes = CountingBytes(24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path(c.name), bytes);
    ASSERT_TRUE(::SetFileAttributesW(Path(c.name).wstring().c_str(), c.attributes));
    EXPECT_EQ(OpenCode(Name(c.name), false), 0);
    EXPECT_EQ(OpenCode(Name(c.name), true), 5);
    EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name(c.name), values_); }), 5);
    EXPECT_EQ(ReadBytes(Path(c.name)), bytes);
    ::SetFileAttributesW(Path(c.name).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  EXPECT_EQ(NamesIn(folder_).size(), std::size(cases));
}

TEST_F(Win32FileTest, ReplaceKeepsTheArchiveAttribute) {
  WriteBytes(Path("kept.rst"), CountingBytes(kRecordFileSize + 8));
  const std::wstring wide = Path("kept.rst").wstring();
  ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_ARCHIVE));
  ReplaceRestartFile(Name("kept.rst"), values_);
  EXPECT_EQ(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_ARCHIVE,
            static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(ReadBytes(Path("kept.rst")).size(), kRecordFileSize);
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"kept.rst"});
}

// Relative names are taken against the current directory.
TEST_F(Win32FileTest, RelativeNames) {
  const fs::path saved = fs::current_path();
  fs::current_path(folder_);
  ReplaceRestartFile("relative.rst", values_);
  const std::uint16_t code = OpenCode("relative.rst", false);
  fs::current_path(saved);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(Path("relative.rst")).size(), kRecordFileSize);
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"relative.rst"});
}

}  // namespace
}  // namespace restart
