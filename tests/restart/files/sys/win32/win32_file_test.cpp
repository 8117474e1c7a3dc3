// The Windows layer for real (under wine in the test run): what only Windows
// has — wildcard characters, sharing modes, hidden and system files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/files/restart_file.h"
#include "restart/files/safe_write.h"
#include "restart/files/sys/replace_hooks.h"
#include "restart/files/sys/temp_name.h"
#include "restart/files/whole_file.h"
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

// In place (a hard-linked file), a write that fails anywhere leaves the old
// bytes under both names, and the old length where the file was to grow,
// also when the writes that put the old bytes back are short.
TEST_F(Win32FileTest, FailedInPlaceWriteKeepsTheOldBytes) {
  struct Case {
    const char* what;
    std::size_t old_size;
    detail::WriteFault fault;
  };
  const Case cases[] = {
      {"at the first call", kRecordFileSize, {.call = 0}},
      {"at byte 1", kRecordFileSize, {.first_byte = 1}},
      {"at value 180", kRecordFileSize, {.first_byte = 180 * kRecordSize}},
      {"at the last byte", kRecordFileSize, {.first_byte = kRecordFileSize - 1}},
      {"growing, past the old end", 16, {.first_byte = 1000}},
      {"at value 180, the restore 100 bytes a call", kRecordFileSize,
       {.first_byte = 180 * kRecordSize, .restore_call_bytes = 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = CountingBytes(c.old_size);
    WriteBytes(Path("run.rst"), bytes);
    if (!fs::exists(Path("other.rst")) &&
        !::CreateHardLinkW(Path("other.rst").wstring().c_str(),
                           Path("run.rst").wstring().c_str(), nullptr)) {
      GTEST_SKIP() << "no hard links here: " << ::GetLastError();
    }
    const detail::ScopedWriteFault fault(c.fault);
    EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("run.rst"), values_); }), 101);
    EXPECT_EQ(ReadBytes(Path("run.rst")), bytes);
    EXPECT_EQ(ReadBytes(Path("other.rst")), bytes);
    EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"other.rst", "run.rst"}));
  }
}

// The name turned to another file between the look and the replace: the
// replace refuses, and neither that file nor the one read is written.
TEST_F(Win32FileTest, NameSwappedBeforeTheReplaceIsRefused) {
  const auto bytes = CountingBytes(kRecordFileSize);
  const auto victim = CountingBytes(11500);
  WriteBytes(Path("run.rst"), bytes);
  const detail::ScopedStepHook swap([&](detail::ReplaceStep step) {
    if (step != detail::ReplaceStep::kTempNamed) return;
    ::MoveFileW(Path("run.rst").wstring().c_str(), Path("moved.rst").wstring().c_str());
    WriteBytes(Path("run.rst"), victim);
  });
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("run.rst"), values_); }), 5);
  EXPECT_EQ(ReadBytes(Path("run.rst")), victim);
  EXPECT_EQ(ReadBytes(Path("moved.rst")), bytes);
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"moved.rst", "run.rst"}));
}

// The long-path form of `path`, which the test's own file calls need for a
// path past the plain limit as much as the tool does.
std::wstring LongForm(const fs::path& path) { return L"\\\\?\\" + path.wstring(); }

// The names in `folder` and the removal of a tree, by the system's own
// calls: the C++ library's own give up past the plain limit.
std::set<std::string> LongNamesIn(const fs::path& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((LongForm(folder) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.insert(Utf8(fs::path(name)));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

void RemoveLongTree(const fs::path& path) {
  if (::GetFileAttributesW(LongForm(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
    for (const std::string& name : LongNamesIn(path)) RemoveLongTree(path / FromUtf8(name));
    ::RemoveDirectoryW(LongForm(path).c_str());
  } else {
    ::DeleteFileW(LongForm(path).c_str());
  }
}

// Targets whose own path, or only their temporary file's path beside them,
// passes the system's plain limit (MAX_PATH): written all the same, new or
// existing, read back, and nothing else is left there.
TEST_F(Win32FileTest, LongPathsAreWritten) {
  const std::vector<double> other(kValueCount, -1.0);
  for (const std::size_t units : {std::size_t{255}, std::size_t{400}}) {
    SCOPED_TRACE(units);
    const std::wstring base = Path("").wstring();
    const std::size_t folder_units = units - base.size() - std::string_view("\\a.rst").size();
    // Folders of at most 200 units each, as a file system takes them.
    std::wstring folders;
    for (std::size_t left = folder_units; left > 0;) {
      const std::size_t part = left > 201 ? 200 : left;
      folders += std::wstring(part, L'd');
      left -= part;
      if (left > 0) {
        folders += L"\\";
        --left;
      }
    }
    fs::create_directories(fs::path(LongForm(Path("") / folders)));
    const fs::path target = Path("") / folders / "a.rst";
    const std::string name = Utf8(target);
    ASSERT_EQ(target.wstring().size(), units);
    ReplaceRestartFile(name, values_);
    EXPECT_EQ(ReadBytes(fs::path(LongForm(target))), FileOfValues(values_));
    ReplaceRestartFile(name, other);
    EXPECT_EQ(ReadBytes(fs::path(LongForm(target))), FileOfValues(other));
    EXPECT_EQ(ReadWholeRestartFile(name, kValueCount).values, other);
    EXPECT_EQ(OpenCode(name), 0);
    EXPECT_TRUE(FileExists(name));
    EXPECT_EQ(LongNamesIn(target.parent_path()), std::set<std::string>{"a.rst"});
    RemoveLongTree(Path("") / folders.substr(0, folders.find(L'\\')));
  }
}

// Temporary files of runs that were killed are removed once their process
// is gone; files of this process, of another machine (another space), and
// of any other name stay.
TEST_F(Win32FileTest, StaleTemporaryFilesAreRemoved) {
  const std::uint32_t space = detail::OwnProcessSpace();
  const std::uint32_t gone = 4294967291u;  // no such process
  const std::string kept[] = {
      detail::TempFileName("~restart-", space, ::GetCurrentProcessId()),
      detail::TempFileName("~restart-", space ^ 1, gone),
      "~restart-4294967291-0.tmp",  // the older shape, without a space
      "~restart-notes.tmp",
      "restart-4294967291-0.tmp",
  };
  for (const std::string& name : kept) WriteBytes(Path(name), CountingBytes(3));
  WriteBytes(Path(detail::TempFileName("~restart-", space, gone)), CountingBytes(3));
  ReplaceRestartFile(Name("run.rst"), values_);
  std::set<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert("run.rst");
  EXPECT_EQ(NamesIn(folder_), expected);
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
