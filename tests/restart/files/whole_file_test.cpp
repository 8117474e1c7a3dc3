/*
 * Checks the one-call readers of a restart file and a text file, each bounded by a caller's limit.
 * A restart file comes back as whole 8-byte values plus a count of leftover fragment bytes, and a
 * text file as its bytes. A file over the limit reports kTooLarge with its size but no contents,
 * and a missing file reports kNotFound. Any other unusable name raises an I/O error with the
 * expected code.
 */
#include "restart/files/whole_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/file_test_support.h"
#include "tests/support/name_cases.h"
#include "restart/record/record_layout.h"

namespace restart {
namespace {

using namespace restart::testing;

class WholeFileTest : public TempFolderTest {};

// The limit counts whole values; a fragment after them is no value.
TEST_F(WholeFileTest, RestartFileReadUpToTheLimit) {
  constexpr std::size_t kMax = 4096;
  struct Case {
    std::size_t bytes;
    WholeReadOutcome outcome;
    std::size_t values;
    std::uint32_t fragment;
  };
  // values is bytes / 8 and fragment the remainder. kMax * 8 + 7 is 4,096 values and a 7-byte
  // fragment, still within the limit, while kMax * 8 + 8 makes 4,097 values.
  const Case cases[] = {
      {0, WholeReadOutcome::kRead, 0, 0},
      {7, WholeReadOutcome::kRead, 0, 7},
      {kRecordFileSize, WholeReadOutcome::kRead, kValueCount, 0},
      {kRecordFileSize + 3, WholeReadOutcome::kRead, kValueCount, 3},
      {kMax * 8 + 7, WholeReadOutcome::kRead, kMax, 7},     // the most allowed
      {kMax * 8 + 8, WholeReadOutcome::kTooLarge, 0, 0},    // one value more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto bytes = CountingBytes(c.bytes);
    WriteBytes(Path("run.rst"), bytes);
    const RestartFileRead read = ReadWholeRestartFile(Name("run.rst"), kMax);
    EXPECT_EQ(read.outcome, c.outcome);
    // The size is reported even when the file is too large and nothing was kept.
    EXPECT_EQ(read.size, c.bytes);
    ASSERT_EQ(read.values.size(), c.values);
    EXPECT_EQ(read.fragment_bytes, c.fragment);
    if (c.values > 0) {
      // The values hold the file's leading bytes unchanged, compared as raw memory.
      EXPECT_EQ(std::memcmp(read.values.data(), bytes.data(), c.values * 8), 0);
    }
  }
}

TEST_F(WholeFileTest, TextFileReadUpToTheLimit) {
  const std::string text = "name,value\nsoilw1,0.25\n";
  WriteBytes(Path("values.csv"), std::vector<unsigned char>(text.begin(), text.end()));
  const TextFileRead read = ReadWholeTextFile(Name("values.csv"), text.size());
  EXPECT_EQ(read.outcome, WholeReadOutcome::kRead);
  EXPECT_EQ(read.bytes, text);
  // The text is 23 bytes, so a limit of 22 turns the same read into kTooLarge.
  const TextFileRead over = ReadWholeTextFile(Name("values.csv"), text.size() - 1);
  EXPECT_EQ(over.outcome, WholeReadOutcome::kTooLarge);
  EXPECT_EQ(over.size, text.size());
  EXPECT_TRUE(over.bytes.empty());
}

// "Nothing there" is an outcome; "could not look" is a failure.
TEST_F(WholeFileTest, MissingFileIsAnOutcomeAndEveryOtherProblemAFailure) {
  EXPECT_EQ(ReadWholeRestartFile(Name("missing.rst"), 10).outcome, WholeReadOutcome::kNotFound);
  EXPECT_EQ(ReadWholeTextFile(Name("missing.csv"), 10).outcome, WholeReadOutcome::kNotFound);
  for (const UnusableName& c : UnusableNames(folder_)) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RaisedIoCode([&] { ReadWholeRestartFile(c.path, 10); }), c.code);
    EXPECT_EQ(RaisedIoCode([&] { ReadWholeTextFile(c.path, 10); }), c.code);
  }
}

}  // namespace
}  // namespace restart
