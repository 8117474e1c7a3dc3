#include "restart/files/safe_write.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "restart/base/failures.h"
#include "restart/files/restart_file.h"
#include "restart/files/sys/replace_hooks.h"
#include "restart/files/whole_file.h"
#include "restart/record/record_layout.h"
#include "tests/support/file_test_support.h"
#include "tests/support/name_cases.h"

namespace restart {
namespace {

using namespace restart::testing;

class ReplaceRestartFileTest : public TempFolderTest {
 protected:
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

TEST_F(ReplaceRestartFileTest, CreateFailuresLeaveEverythingAsItWas) {
  const auto old_bytes = CountingBytes(40);
  WriteBytes(Path("ro.rst"), old_bytes);
  MakeReadOnly(Path("ro.rst"));
  std::vector<UnusableName> cases = UnusableNames(folder_);
  cases.push_back({"read-only target", Name("ro.rst"), 5});
  const std::set<std::string> before = NamesIn(folder_);
  for (const UnusableName& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(c.path, values_); }), c.code);
    ExpectUntouched("ro.rst", old_bytes, before);
    EXPECT_EQ(ReadBytes(Path("present.rst")), CountingBytes(16));
    EXPECT_TRUE(fs::is_empty(Path("folder")));
  }
}

// A write that fails part-way (a full disk, a failing device) keeps the old
// file whole, wherever the write fails.
TEST_F(ReplaceRestartFileTest, FailedWriteKeepsTheOldFile) {
  const auto old_bytes = CountingBytes(kRecordFileSize);
  WriteBytes(Path("target.rst"), old_bytes);
  const std::set<std::string> before = NamesIn(folder_);
  struct Case {
    const char* what;
    detail::WriteFault fault;
    int code;
  };
  const Case cases[] = {
      {"disk full at once", {.call = 0}, 101},
      {"disk full after 200 values", {.first_byte = 200 * kRecordSize}, 101},
      {"disk full within the last value", {.first_byte = kRecordFileSize - 1}, 101},
      {"a device failure after 17 values", {.first_byte = 17 * kRecordSize, .error = 31}, 162},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const detail::ScopedWriteFault fault(c.fault);
    EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("target.rst"), values_); }),
              c.code);
    ExpectUntouched("target.rst", old_bytes, before);
  }
  ReplaceRestartFile(Name("target.rst"), values_);
  EXPECT_EQ(ReadBytes(Path("target.rst")), FileOfValues(values_));
  EXPECT_EQ(NamesIn(folder_), before);
}

// The check sees what the replace found before it writes: no file, the
// bytes, or a file too large to be read; a refusal writes nothing and
// passes through as it was raised.
TEST_F(ReplaceRestartFileTest, CheckSeesTheTargetFirstAndMayRefuse) {
  const auto record = CountingBytes(kRecordFileSize);
  WriteBytes(Path("record.rst"), record);
  WriteBytes(Path("long.rst"), CountingBytes(kRecordFileSize + 8));
  struct Case {
    const char* name;
    WholeReadOutcome outcome;
    std::uint64_t size;
    std::vector<unsigned char> bytes;
  };
  const Case cases[] = {
      {"new.rst", WholeReadOutcome::kNotFound, 0, {}},
      {"record.rst", WholeReadOutcome::kRead, kRecordFileSize, record},
      {"long.rst", WholeReadOutcome::kTooLarge, kRecordFileSize + 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = NamesIn(folder_);
    const std::vector<unsigned char> old_bytes =
        fs::exists(Path(c.name)) ? ReadBytes(Path(c.name)) : std::vector<unsigned char>{};
    int looks = 0;
    const ReplaceCheck refuse{kRecordFileSize, [&](const TextFileRead& target) {
                                ++looks;
                                EXPECT_EQ(target.outcome, c.outcome);
                                EXPECT_EQ(target.size, c.size);
                                EXPECT_EQ(std::vector<unsigned char>(target.bytes.begin(),
                                                                     target.bytes.end()),
                                          c.bytes);
                                throw std::runtime_error("not a record");
                              }};
    EXPECT_THROW(ReplaceRestartFile(Name(c.name), values_, refuse), std::runtime_error);
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(NamesIn(folder_), before);
    EXPECT_EQ(fs::exists(Path(c.name)), c.outcome != WholeReadOutcome::kNotFound);
    if (fs::exists(Path(c.name))) {
      EXPECT_EQ(ReadBytes(Path(c.name)), old_bytes);
    }

    const ReplaceCheck accept{kRecordFileSize, [](const TextFileRead&) {}};
    ReplaceRestartFile(Name(c.name), values_, accept);
    EXPECT_EQ(ReadBytes(Path(c.name)), FileOfValues(values_));
  }
}

// A target that the replace may not write is looked at all the same, and
// first: a refusal of the check says more than the "Access denied" that
// follows when the check lets it pass. Nothing is written either way.
TEST_F(ReplaceRestartFileTest, CheckSeesAFileItMayNotWrite) {
  const auto old_bytes = CountingBytes(40);
  WriteBytes(Path("ro.rst"), old_bytes);
  MakeReadOnly(Path("ro.rst"));
  const std::set<std::string> before = NamesIn(folder_);
  int looks = 0;
  const ReplaceCheck refuse{kRecordFileSize, [&](const TextFileRead& target) {
                              ++looks;
                              EXPECT_EQ(target.outcome, WholeReadOutcome::kRead);
                              EXPECT_EQ(target.size, old_bytes.size());
                              throw std::runtime_error("not a record");
                            }};
  EXPECT_THROW(ReplaceRestartFile(Name("ro.rst"), values_, refuse), std::runtime_error);
  EXPECT_EQ(looks, 1);
  ExpectUntouched("ro.rst", old_bytes, before);
  const ReplaceCheck accept{kRecordFileSize, [&](const TextFileRead&) { ++looks; }};
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("ro.rst"), values_, accept); }), 5);
  EXPECT_EQ(looks, 2);
  ExpectUntouched("ro.rst", old_bytes, before);
}

// A device is no file to replace: refused, with a check or without one,
// and never written to (Windows tells one only once it is open).
TEST_F(ReplaceRestartFileTest, ADeviceIsRefused) {
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(device, values_); }), 5);
  const ReplaceCheck accept{kRecordFileSize, [](const TextFileRead&) {}};
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(device, values_, accept); }), 5);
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
  EXPECT_EQ(ReadBytes(Path("bits.rst")), FileOfBits(patterns));
}

}  // namespace
}  // namespace restart
