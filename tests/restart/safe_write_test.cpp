#include "restart/safe_write.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "tests/support/file_test_support.h"
#include "restart/failures.h"
#include "restart/record_layout.h"
#include "restart/restart_file.h"
#include "restart/sys/replace_hooks.h"

namespace restart {
namespace {

using namespace restart::testing;

// Clears the fault hook however a test ends.
class ReplaceRestartFileTest : public TempFolderTest {
 protected:
  void TearDown() override {
    detail::replace_write_fault = nullptr;
    TempFolderTest::TearDown();
  }

  // Asserts that a failed replace left `name` as it was and nothing beside it.
  void ExpectUntouched(const std::string& name, const std::vector<unsigned char>& bytes,
                       const std::set<std::string>& names_before) {
    EXPECT_EQ(ReadBytes(Path(name)), bytes);
    EXPECT_EQ(NamesIn(folder_), names_before);
  }

  std::vector<double> values_ = std::vector<double>(kValueCount, 0.25);
};

TEST_F(ReplaceRestartFileTest, WritesExactlyTheValues) {
  // A new file, then over a longer one.
  ReplaceRestartFile(Name("new.rst"), values_);
  EXPECT_EQ(ReadBytes(Path("new.rst")).size(), kRecordFileSize);
  WriteBytes(Path("long.rst"), CountingBytes(kRecordFileSize * 2 + 3));
  const std::vector<double> two = {1.0, -2.5};
  ReplaceRestartFile(Name("long.rst"), two);
  const std::vector<unsigned char> expected = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                                               0, 0, 0, 0, 0, 0, 0x04, 0xC0};
  EXPECT_EQ(ReadBytes(Path("long.rst")), expected);
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"long.rst", "new.rst"}));
  EXPECT_EQ(IoResult(), 0);
}

TEST_F(ReplaceRestartFileTest, GreekAndChineseNames) {
  const std::string name = "\xCE\xB1\xE5\x9C\x9F.rst";  // α土
  ReplaceRestartFile(Name(name), values_);
  EXPECT_EQ(ReadBytes(Path(name)).size(), kRecordFileSize);
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{name});
}

// Longer names are refused, never cut to the name of some other file.
// Lengths count UTF-16 code units, not bytes: "\xCE\xB1" (alpha) is one unit.
TEST_F(ReplaceRestartFileTest, NamesBeyond255CodeUnitsAreRefused) {
  ReplaceRestartFile(PathOfUnits(255, "a"), values_);
  ReplaceRestartFile(PathOfUnits(255, "\xCE\xB1"), values_);  // over 255 bytes
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(PathOfUnits(256, "\xCE\xB1"), values_); }), 3);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(PathOfUnits(256, "a"), values_); }), 3);
  // Only the two names within the limit were created, each whole.
  EXPECT_EQ(NamesIn(Path(std::string(100, 'd'))).size(), 2u);
  EXPECT_EQ(ReadBytes(FromUtf8(PathOfUnits(255, "\xCE\xB1"))), FileOfValues(values_));
}

TEST_F(ReplaceRestartFileTest, CreateFailuresLeaveEverythingAsItWas) {
  const auto old_bytes = CountingBytes(40);
  WriteBytes(Path("ro.rst"), old_bytes);
  MakeReadOnly(Path("ro.rst"));
  fs::create_directory(Path("folder"));
  const std::set<std::string> before = NamesIn(folder_);
  struct Case {
    const char* what;
    std::string path;
    int code;
  };
  const Case cases[] = {
      {"read-only target", Name("ro.rst"), 5},
      {"folder", Name("folder"), 5},
      {"missing folder", Name("nowhere/x.rst"), 3},
      {"name too long", Name(std::string(300, 'n')), 3},
      {"empty name", "", 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(c.path, values_); }), c.code);
    ExpectUntouched("ro.rst", old_bytes, before);
    EXPECT_TRUE(fs::is_empty(Path("folder")));
  }
}

// A write that fails half-way (a full disk) keeps the old file whole.
TEST_F(ReplaceRestartFileTest, FailedWriteKeepsTheOldFile) {
  const auto old_bytes = CountingBytes(kRecordFileSize);
  WriteBytes(Path("target.rst"), old_bytes);
  const std::set<std::string> before = NamesIn(folder_);
  struct Case {
    std::size_t failing_value;
    std::uint32_t windows_error;
    int code;
  };
  const Case cases[] = {
      {0, 112, 101},    // disk full at once
      {200, 112, 101},  // disk full after 200 values
      {360, 112, 101},  // at the very last value
      {17, 31, 162},    // a device failure
  };
  static std::size_t failing_value;
  static std::uint32_t windows_error;
  detail::replace_write_fault = [](std::size_t index) -> std::uint32_t {
    return index == failing_value ? windows_error : 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing_value);
    failing_value = c.failing_value;
    windows_error = c.windows_error;
    EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("target.rst"), values_); }),
              c.code);
    ExpectUntouched("target.rst", old_bytes, before);
  }
  detail::replace_write_fault = nullptr;
  ReplaceRestartFile(Name("target.rst"), values_);
  EXPECT_NE(ReadBytes(Path("target.rst")), old_bytes);
  EXPECT_EQ(NamesIn(folder_), before);
}

// Any contents go through the same replace: written whole, over a longer file,
// and refused in the same words, the old bytes kept, nothing left beside them.
TEST_F(ReplaceRestartFileTest, OtherContentsAreReplacedTheSameWay) {
  WriteBytes(Path("values.csv"), CountingBytes(5000));
  const std::string text = "name,value\nsoilw1,0.25\n";
  ReplaceFileContents(Name("values.csv"), text);
  EXPECT_EQ(ReadBytes(Path("values.csv")), std::vector<unsigned char>(text.begin(), text.end()));

  const std::string large(3 << 20, 'x');  // more than one write call may take
  ReplaceFileContents(Name("large.csv"), large);
  EXPECT_EQ(ReadBytes(Path("large.csv")).size(), large.size());

  MakeReadOnly(Path("values.csv"));
  const auto kept = ReadBytes(Path("values.csv"));
  const std::set<std::string> before = NamesIn(folder_);
  try {
    ReplaceFileContents(Name("values.csv"), "other");
    FAIL() << "no failure";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Access denied");
  }
  ExpectUntouched("values.csv", kept, before);
}

TEST_F(ReplaceRestartFileTest, ReplacedFileReadsBackThroughRestartFile) {
  std::vector<double> values(kValueCount);
  for (int k = 0; k < kValueCount; ++k) values[k] = k * 0.5 - 7.0;
  ReplaceRestartFile(Name("round.rst"), values);
  RestartFile file;
  file.Bind(Name("round.rst"));
  file.OpenForReading();
  std::vector<double> read;
  while (!file.AtEnd()) read.push_back(file.ReadValue());
  file.Close();
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(read, values);
}

// Bits that a careless path through text or float registers would change.
TEST_F(ReplaceRestartFileTest, EveryBitSurvivesTheRoundTrip) {
  const std::uint64_t patterns[] = {
      0x8000000000000000u,  // -0
      0x7FF0000000000001u,  // signalling NaN with a payload
      0xFFF8000000000123u,  // negative quiet NaN with a payload
      0x7FEFFFFFFFFFFFFFu,  // largest finite
      0x0000000000000001u,  // smallest subnormal
  };
  std::vector<double> values;
  for (const std::uint64_t bits : patterns) values.push_back(std::bit_cast<double>(bits));
  ReplaceRestartFile(Name("bits.rst"), values);
  RestartFile file;
  file.Bind(Name("bits.rst"));
  file.OpenForReading();
  std::vector<double> read(std::size(patterns) + 1);
  ASSERT_EQ(file.ReadValues(read), std::size(patterns));
  EXPECT_EQ(IoResult(), 0);
  for (std::size_t k = 0; k < std::size(patterns); ++k) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read[k]), patterns[k]) << k;
  }
}

}  // namespace
}  // namespace restart
