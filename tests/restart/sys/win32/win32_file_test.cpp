// The Windows layer for real (under wine in the test run): what only Windows
// has — wildcard characters, sharing modes, hidden and system files.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "restart/file_name.h"
#include "restart/record_layout.h"
#include "restart/restart_file.h"
#include "restart/safe_write.h"
#include "tests/support/file_test_support.h"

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
    EXPECT_EQ(OpenCode(name), c.code);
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
  ReplaceRestartFile(name, values_);
  EXPECT_EQ(ReadBytes(Path("sub") / "slash.rst"), FileOfValues(values_));
  EXPECT_EQ(NamesIn(Path("sub")), std::set<std::string>{"slash.rst"});
  EXPECT_TRUE(FileExists(name));
  EXPECT_EQ(OpenCode(name), 0);
}

// A file that another program holds open for writing cannot be read or
// replaced, and keeps its bytes.
TEST_F(Win32FileTest, SharingConflictGivesAccessDenied) {
  const auto bytes = CountingBytes(kRecordFileSize);
  WriteBytes(Path("held.rst"), bytes);
  const HANDLE other =
      Hold("held.rst", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_EQ(OpenCode(Name("held.rst")), 5);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("held.rst"), values_); }), 5);
  ::CloseHandle(other);
  EXPECT_EQ(ReadBytes(Path("held.rst")), bytes);
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"held.rst"});
}

// A reader that lets others write and delete does not stop the write (the
// file is replaced or, where the reader's handle stops that, written in
// place); one that lets others only read does, and keeps the old bytes.
TEST_F(Win32FileTest, OnlyAReaderThatForbidsWritingBlocksTheWrite) {
  const auto bytes = CountingBytes(kRecordFileSize);
  WriteBytes(Path("shared.rst"), bytes);
  WriteBytes(Path("guarded.rst"), bytes);
  const HANDLE shares_all = Hold("shared.rst", GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  const HANDLE shares_reading = Hold("guarded.rst", GENERIC_READ, FILE_SHARE_READ);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("shared.rst"), values_); }), 0);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("guarded.rst"), values_); }), 5);
  ::CloseHandle(shares_all);
  ::CloseHandle(shares_reading);
  EXPECT_EQ(ReadBytes(Path("shared.rst")), FileOfValues(values_));
  EXPECT_EQ(ReadBytes(Path("guarded.rst")), bytes);
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"guarded.rst", "shared.rst"}));
}

// Another name of the same file sees the new values too.
TEST_F(Win32FileTest, HardLinkedFileIsWrittenInPlace) {
  WriteBytes(Path("run.rst"), CountingBytes(kRecordFileSize));
  if (!::CreateHardLinkW(Path("other.rst").wstring().c_str(), Path("run.rst").wstring().c_str(),
                         nullptr)) {
    GTEST_SKIP() << "no hard links here: " << ::GetLastError();
  }
  ReplaceRestartFile(Name("run.rst"), values_);
  EXPECT_EQ(ReadBytes(Path("run.rst")), FileOfValues(values_));
  EXPECT_EQ(ReadBytes(Path("other.rst")), FileOfValues(values_));
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"other.rst", "run.rst"}));
}

// A target in a folder so deep that a temporary name beside it would pass
// the system's limit, though the target's own name does not: written all the
// same, new or existing, and nothing else is left there.
TEST_F(Win32FileTest, LongPathIsWritten) {
  constexpr std::string_view kFile = "/a.rst";
  const std::string folder(detail::kMaxNameUnits - Name("").size() - kFile.size(), 'd');
  fs::create_directory(Path(folder));
  const std::string name = folder + std::string(kFile);
  ASSERT_EQ(Name(name).size(), detail::kMaxNameUnits);
  ReplaceRestartFile(Name(name), values_);
  EXPECT_EQ(ReadBytes(Path(name)), FileOfValues(values_));
  const std::vector<double> other(kValueCount, -1.0);
  ReplaceRestartFile(Name(name), other);
  EXPECT_EQ(ReadBytes(Path(name)), FileOfValues(other));
  EXPECT_EQ(NamesIn(Path(folder)), std::set<std::string>{"a.rst"});
}

// Temporary files of runs that were killed are removed once their process
// is gone; files of this process, and of any other name, stay.
TEST_F(Win32FileTest, StaleTemporaryFilesAreRemoved) {
  const std::string live = "~restart-" + std::to_string(::GetCurrentProcessId()) + "-7.tmp";
  const std::string stale = "~restart-4294967291-0.tmp";  // no such process
  for (const std::string& name : {live, stale, std::string("~restart-notes.tmp"),
                                  std::string("restart-4294967291-0.tmp")}) {
    WriteBytes(Path(name), CountingBytes(3));
  }
  ReplaceRestartFile(Name("run.rst"), values_);
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{live, "~restart-notes.tmp",
                                                      "restart-4294967291-0.tmp", "run.rst"}));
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

TEST_F(Win32FileTest, ProtectedFilesAreReadButNotReplaced) {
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
    EXPECT_EQ(OpenCode(Name(c.name)), 0);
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

// SameFile only asks for a file's identity, which no sharing mode forbids.
TEST_F(Win32FileTest, SameFileSeesAFileHeldWithoutSharing) {
  WriteBytes(Path("held.rst"), CountingBytes(8));
  const HANDLE other = Hold("held.rst", GENERIC_READ | GENERIC_WRITE, 0);
  EXPECT_TRUE(SameFile(Name("held.rst"), Name("held.rst")));
  ::CloseHandle(other);
}

// Relative names are taken against the current directory.
TEST_F(Win32FileTest, RelativeNames) {
  const fs::path saved = fs::current_path();
  fs::current_path(folder_);
  ReplaceRestartFile("relative.rst", values_);
  const std::uint16_t code = OpenCode("relative.rst");
  fs::current_path(saved);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(Path("relative.rst")).size(), kRecordFileSize);
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"relative.rst"});
}

}  // namespace
}  // namespace restart
