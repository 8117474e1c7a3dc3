#include "restart/restart_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "file_test_support.h"
#include "restart/record_layout.h"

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
    for (std::size_t k = 0; k < values.size(); ++k) {
      unsigned char got[8];
      std::memcpy(got, &values[k], 8);  // the test machines are little-endian
      ASSERT_EQ(std::memcmp(got, bytes.data() + 8 * k, 8), 0) << "value " << k;
    }
  }
}

// The bulk read gives the same values as the one-by-one read, never a part
// of the trailing fragment, and leaves the file at its end.
TEST_F(RestartFileTest, BulkReadTakesWholeValuesOnly) {
  struct Case {
    std::size_t bytes;
    std::size_t room;
    std::size_t values;
    bool at_end;
  };
  const Case cases[] = {
      {0, 4, 0, true}, {7, 4, 0, true}, {8, 4, 1, true},
      {kRecordFileSize + 3, kValueCount + 5, kValueCount, true},
      {kRecordFileSize, 10, 10, false},  // less room than values: the rest stays unread
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto bytes = CountingBytes(c.bytes);
    WriteBytes(Path("bulk.rst"), bytes);
    RestartFile file;
    file.Bind(Name("bulk.rst"));
    file.OpenForReading();
    ASSERT_EQ(TakeIoCode(), 0);
    std::vector<double> values(c.room);
    ASSERT_EQ(file.ReadValues(values), c.values);
    EXPECT_EQ(TakeIoCode(), 0);
    if (c.values > 0) {
      EXPECT_EQ(std::memcmp(values.data(), bytes.data(), 8 * c.values), 0);
    }
    EXPECT_EQ(file.AtEnd(), c.at_end);
  }
}

TEST_F(RestartFileTest, BulkReadOnNoFileGivesInvalidHandle) {
  RestartFile file;
  file.Bind("");
  file.OpenForReading();
  ASSERT_EQ(TakeIoCode(), 0);
  std::vector<double> values(4);
  EXPECT_EQ(file.ReadValues(values), 0u);
  EXPECT_EQ(TakeIoCode(), 6);
}

TEST_F(RestartFileTest, ValuesGoLeastSignificantByteFirst) {
  RestartFile file;
  file.Bind(Name("one.rst"));
  file.CreateForWriting();
  file.WriteValue(1.0);         // 0x3FF0000000000000
  file.WriteValue(-2.5);        // 0xC004000000000000
  file.Close();
  EXPECT_EQ(TakeIoCode(), 0);
  const std::vector<unsigned char> expected = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                                               0, 0, 0, 0, 0, 0, 0x04, 0xC0};
  EXPECT_EQ(ReadBytes(Path("one.rst")), expected);
}

// Bits that a careless path through text or float registers would change.
TEST_F(RestartFileTest, WriteThenReadKeepsEveryBit) {
  const std::uint64_t patterns[] = {
      0x8000000000000000u,  // -0
      0x7FF0000000000001u,  // signalling NaN with a payload
      0xFFF8000000000123u,  // negative quiet NaN with a payload
      0x7FEFFFFFFFFFFFFFu,  // largest finite
      0x0000000000000001u,  // smallest subnormal
  };
  RestartFile file;
  file.Bind(Name("bits.rst"));
  file.CreateForWriting();
  for (std::uint64_t bits : patterns) file.WriteValue(std::bit_cast<double>(bits));
  file.Close();
  ASSERT_EQ(TakeIoCode(), 0);
  std::uint16_t code = 0;
  const std::vector<double> values = ReadAll(Name("bits.rst"), code);
  ASSERT_EQ(values.size(), std::size(patterns));
  for (std::size_t k = 0; k < values.size(); ++k) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(values[k]), patterns[k]) << k;
  }
}

TEST_F(RestartFileTest, CreatingOverALongerFileLeavesExactlyTheValuesWritten) {
  WriteBytes(Path("long.rst"), CountingBytes(kRecordFileSize + 800));
  RestartFile file;
  file.Bind(Name("long.rst"));
  file.CreateForWriting();
  file.WriteValue(1.0);
  file.Close();
  EXPECT_EQ(TakeIoCode(), 0);
  EXPECT_EQ(ReadBytes(Path("long.rst")).size(), 8u);
}

TEST_F(RestartFileTest, GreekAndChineseNames) {
  for (const char* name : {"\xCE\xB1\xCE\xB2\xCE\xB3.rst",          // αβγ
                           "\xE5\x9C\x9F\xE5\xA3\xA4.rst"}) {       // 土壤
    SCOPED_TRACE(name);
    RestartFile file;
    file.Bind(Name(name));
    file.CreateForWriting();
    file.WriteValue(0.5);
    file.Close();
    EXPECT_EQ(TakeIoCode(), 0);
    EXPECT_TRUE(FileExists(Name(name)));
    EXPECT_EQ(ReadBytes(Path(name)).size(), 8u);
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
    bool for_writing;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"missing file", Name("missing.rst"), false, 2},
      {"missing folder", Name("nowhere/missing.rst"), false, 3},
      {"missing folder, create", Name("nowhere/new.rst"), true, 3},
      {"file used as folder", Name("plain/inner.rst"), false, 3},
      {"folder", Name("folder"), false, 5},
      {"folder, create", Name("folder"), true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OpenCode(c.name, c.for_writing), c.code);
  }
  EXPECT_FALSE(fs::exists(Path("nowhere")));
}

// Read access only: a read-only file reads; creating over it is refused and
// leaves its bytes alone.
TEST_F(RestartFileTest, ReadOnlyFileReadsButIsNotCreatedOver) {
  const auto bytes = CountingBytes(16);
  WriteBytes(Path("ro.rst"), bytes);
  MakeReadOnly(Path("ro.rst"));
  std::uint16_t code = 0;
  EXPECT_EQ(ReadAll(Name("ro.rst"), code).size(), 2u);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(OpenCode(Name("ro.rst"), true), 5);
  EXPECT_EQ(ReadBytes(Path("ro.rst")), bytes);
}

// Longer names are refused, never cut to the name of some other file.
// Lengths count UTF-16 code units, not bytes: "\xCE\xB1" (alpha) is one unit.
TEST_F(RestartFileTest, NamesBeyond255CodeUnitsAreRefused) {
  fs::create_directory(Path(std::string(100, 'd')));
  const std::string folder = Name(std::string(100, 'd') + "/");
  ASSERT_LT(folder.size(), 160u);  // ASCII, so bytes are units here
  auto named = [&](std::size_t units, const char* unit) {
    std::string name = folder;
    for (std::size_t k = folder.size(); k < units; ++k) name += unit;
    return name;
  };
  EXPECT_EQ(OpenCode(named(255, "a"), true), 0);
  EXPECT_EQ(OpenCode(named(255, "\xCE\xB1"), true), 0);  // over 255 bytes
  EXPECT_EQ(OpenCode(named(256, "\xCE\xB1"), true), 3);
  EXPECT_EQ(OpenCode(named(256, "a"), false), 3);
  EXPECT_EQ(OpenCode(named(300, "a"), true), 3);
  // Only the two names within the limit were created, each whole.
  EXPECT_EQ(NamesIn(FromUtf8(folder)).size(), 2u);
  EXPECT_TRUE(FileExists(named(255, "\xCE\xB1")));
}

// The empty name is attached to no file, never to the process's output.
TEST_F(RestartFileTest, EmptyNameFailsOnFirstValue) {
  RestartFile file;
  file.Bind("");
  file.CreateForWriting();
  EXPECT_EQ(TakeIoCode(), 0);
  file.WriteValue(1.0);
  EXPECT_EQ(TakeIoCode(), 6);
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
  file.WriteValue(1.0);
  EXPECT_EQ(TakeIoCode(), 103);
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
  {
    RestartFile file;
    file.Bind(Name("held.rst"));
    file.CreateForWriting();
    file.WriteValue(1.0);
    ASSERT_EQ(TakeIoCode(), 0);
  }
  EXPECT_TRUE(fs::remove(Path("held.rst")));
  EXPECT_EQ(OpenCode(Name("held.rst"), false), 2);
}

TEST_F(RestartFileTest, FileExists) {
  fs::create_directory(Path("folder"));
  WriteBytes(Path("file.rst"), {});
  EXPECT_TRUE(FileExists(Name("file.rst")));
  EXPECT_FALSE(FileExists(Name("folder")));
  EXPECT_FALSE(FileExists(Name("missing.rst")));
  EXPECT_FALSE(FileExists(""));
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
}  // namespace restart
