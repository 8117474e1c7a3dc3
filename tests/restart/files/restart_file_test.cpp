#include "restart/files/restart_file.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "tests/support/file_test_support.h"
#include "restart/record/record_layout.h"

namespace restart {
namespace {

using namespace restart::testing;

// Reads values until AtEnd, as the read command does; stops at a failure.
std::vector<double> ReadAll(const std::string& name, std::uint16_t& code) {
  RestartFile file;
  file.Bind(name);
  file.OpenForReading();
  std::vector<double> values;
  while ((code = TakeIoCode()) == 0) {
    const bool at_end = file.AtEnd();
    if ((code = TakeIoCode()) != 0 || at_end) break;
    values.push_back(file.ReadValue());
  }
  if (code == 0) {
    file.Close();
    code = TakeIoCode();
  }
  return values;
}

using Bytes = std::vector<unsigned char>;

class RestartFileTest : public TempFolderTest {};

// A file of 8k + r bytes yields exactly k values and no error.
TEST_F(RestartFileTest, WholeValuesOnlyAreRead) {
  struct Case {
    std::size_t bytes;
    std::size_t values;
  };
  const Case cases[] = {
      {0, 0}, {1, 0}, {7, 0}, {8, 1}, {15, 1}, {16, 2},
      {kRecordFileSize, kValueCount}, {kRecordFileSize + 1, kValueCount},
      {kRecordFileSize + 7, kValueCount}, {kRecordFileSize + 8, kValueCount + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto bytes = CountingBytes(c.bytes);
    WriteBytes(Path("values.rst"), bytes);
    std::uint16_t code = 0;
    const std::vector<double> values = ReadAll(Name("values.rst"), code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(values.size(), c.values);
    EXPECT_EQ(FileOfValues(values), Bytes(bytes.begin(), bytes.begin() + 8 * values.size()));
  }
}

// Names outside any ANSI code page open whole.
TEST_F(RestartFileTest, GreekAndChineseNames) {
  for (const char* name : {"\xCE\xB1\xCE\xB2\xCE\xB3.rst",          // αβγ
                           "\xE5\x9C\x9F\xE5\xA3\xA4.rst"}) {       // 土壤
    SCOPED_TRACE(name);
    WriteBytes(Path(name), FileOfValues(std::vector<double>{0.5}));
    EXPECT_TRUE(FileExists(Name(name)));
    std::uint16_t code = 0;
    EXPECT_EQ(ReadAll(Name(name), code), std::vector<double>{0.5});
    EXPECT_EQ(code, 0);
  }
}

TEST_F(RestartFileTest, OpenFailures) {
  fs::create_directory(Path("folder"));
  WriteBytes(Path("plain"), CountingBytes(8));
  struct Case {
    const char* what;
    std::string name;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"missing file", Name("missing.rst"), 2},
      {"missing folder", Name("nowhere/missing.rst"), 3},
      {"file used as folder", Name("plain/inner.rst"), 3},
      {"folder", Name("folder"), 5},
      {"name holding a NUL byte (plain up to it)", Name("plain") + std::string("\0.rst", 5), 123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OpenCode(c.name), c.code);
  }
  EXPECT_FALSE(fs::exists(Path("nowhere")));
}

// Read access only: a read-only file reads.
TEST_F(RestartFileTest, ReadOnlyFileReads) {
  WriteBytes(Path("ro.rst"), CountingBytes(16));
  MakeReadOnly(Path("ro.rst"));
  std::uint16_t code = 0;
  EXPECT_EQ(ReadAll(Name("ro.rst"), code).size(), 2u);
  EXPECT_EQ(code, 0);
}

// Longer names are passed whole, never cut to the name of some other file:
// beside the file of the first 255 units, the name one unit longer is no
// file until it is made, and then opens as itself.
TEST_F(RestartFileTest, NamesBeyond255CodeUnitsArePassedWhole) {
  for (const char* unit : {"a", "\xCE\xB1"}) {  // alpha: over 255 bytes
    SCOPED_TRACE(unit);
    WriteBytes(FromUtf8(PathOfUnits(255, unit)), CountingBytes(8));
    EXPECT_EQ(OpenCode(PathOfUnits(255, unit)), 0);
    EXPECT_EQ(OpenCode(PathOfUnits(256, unit)), 2);
    WriteBytes(FromUtf8(PathOfUnits(256, unit)), CountingBytes(16));
    std::uint16_t code = 0;
    EXPECT_EQ(ReadAll(PathOfUnits(256, unit), code).size(), 2u);
    EXPECT_EQ(code, 0);
  }
}

// The empty name is attached to no file, never to the process's output.
TEST_F(RestartFileTest, EmptyNameFailsOnFirstValue) {
  RestartFile file;
  file.Bind("");
  file.OpenForReading();
  EXPECT_EQ(TakeIoCode(), 0);
  file.ReadValue();
  EXPECT_EQ(TakeIoCode(), 6);
  file.Close();
  EXPECT_EQ(TakeIoCode(), 0);
}

TEST_F(RestartFileTest, ClosedHandleGivesFileNotOpen) {
  RestartFile file;
  file.Bind(Name("never-opened.rst"));
  file.ReadValue();
  EXPECT_EQ(TakeIoCode(), 103);
  file.AtEnd();
  EXPECT_EQ(TakeIoCode(), 103);
  file.Close();
  EXPECT_EQ(TakeIoCode(), 103);
  EXPECT_FALSE(FileExists(Name("never-opened.rst")));
}

// A failure that ends a command leaves the handle to the destructor; the
// file must then be free again (on Windows it could not be removed before).
TEST_F(RestartFileTest, DestructorReleasesTheHandle) {
  WriteBytes(Path("held.rst"), CountingBytes(16));
  {
    RestartFile file;
    file.Bind(Name("held.rst"));
    file.OpenForReading();
    file.ReadValue();
    ASSERT_EQ(TakeIoCode(), 0);
  }
  EXPECT_TRUE(fs::remove(Path("held.rst")));
  EXPECT_EQ(OpenCode(Name("held.rst")), 2);
}

// One file under several names is the same file; two files of the same
// bytes are not, and nothing is the same as a missing file.
TEST_F(RestartFileTest, SameFile) {
  WriteBytes(Path("run.rst"), CountingBytes(8));
  WriteBytes(Path("copy.rst"), CountingBytes(8));
  fs::create_directory(Path("sub"));
  struct Case {
    const char* what;
    std::string a;
    std::string b;
    bool same;
  };
  const Case cases[] = {
      {"one name twice", Name("run.rst"), Name("run.rst"), true},
      {"another spelling", Name("run.rst"), Name("sub/../run.rst"), true},
      {"a copy", Name("run.rst"), Name("copy.rst"), false},
      {"a missing file", Name("run.rst"), Name("missing.rst"), false},
      {"a missing file twice", Name("missing.rst"), Name("missing.rst"), false},
      {"no name", Name("run.rst"), "", false},
      {"a name up to a NUL byte", Name("run.rst"), Name("run.rst") + std::string("\0x", 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SameFile(c.a, c.b), c.same);
    EXPECT_EQ(SameFile(c.b, c.a), c.same);
  }
  std::error_code no_links;
  fs::create_hard_link(Path("run.rst"), Path("other.rst"), no_links);
  if (!no_links) {
    EXPECT_TRUE(SameFile(Name("run.rst"), Name("other.rst")));
  }
  EXPECT_EQ(IoResult(), 0);
}

TEST_F(RestartFileTest, FileExists) {
  fs::create_directory(Path("folder"));
  WriteBytes(Path("file.rst"), {});
  EXPECT_TRUE(FileExists(Name("file.rst")));
  EXPECT_FALSE(FileExists(Name("folder")));
  EXPECT_FALSE(FileExists(Name("missing.rst")));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(Name("file.rst") + std::string("\0x", 2)));
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
}  // namespace restart
