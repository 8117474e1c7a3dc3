#include "restart/files/restart_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "restart/record/record_layout.h"
#include "tests/support/file_test_support.h"
#include "tests/support/name_cases.h"

namespace restart {
namespace {

using namespace restart::testing;

class RestartStreamTest : public TempFolderTest {
 protected:
  // Every value of the open `stream`, read `chunk` values at a time.
  static std::vector<double> ReadAll(RestartStream& stream, std::size_t chunk) {
    std::vector<double> all;
    std::vector<double> buffer(chunk);
    for (std::size_t got; (got = stream.Read(buffer)) > 0;) {
      EXPECT_LE(got, chunk);
      all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    EXPECT_TRUE(stream.AtEnd());
    return all;
  }
};

// Chunks across the file's end, a fragment that is never a value, a file of
// no whole value.
TEST_F(RestartStreamTest, ReadsEveryWholeValueInChunks) {
  struct Case {
    std::size_t bytes;
    std::size_t chunk;
    std::uint64_t values;
    std::uint32_t fragment;
  };
  const Case cases[] = {
      {0, 4, 0, 0},
      {7, 4, 0, 7},
      {kRecordFileSize, 4096, kValueCount, 0},  // one chunk
      {kRecordFileSize + 3, 100, kValueCount, 3},  // 100, 100, 100, 61
      {kRecordFileSize, 1, kValueCount, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bytes << " bytes, chunks of " << c.chunk);
    const auto bytes = CountingBytes(c.bytes);
    WriteBytes(Path("run.rst"), bytes);
    RestartStream stream(Name("run.rst"));
    EXPECT_EQ(stream.ValueCount(), c.values);
    EXPECT_EQ(stream.FragmentBytes(), c.fragment);
    const std::vector<double> values = ReadAll(stream, c.chunk);
    ASSERT_EQ(values.size(), c.values);
    // Compared as bytes: some of these patterns are NaNs.
    if (!values.empty()) {
      EXPECT_EQ(std::memcmp(values.data(), bytes.data(), values.size() * 8), 0);
    }
    // Again from the first value, sized anew.
    stream.Rewind();
    const std::vector<double> again = ReadAll(stream, c.chunk);
    ASSERT_EQ(again.size(), values.size());
    if (!again.empty()) {
      EXPECT_EQ(std::memcmp(again.data(), values.data(), again.size() * 8), 0);
    }
  }
}

// The end is where the size put it at the opening: values that the file
// gains meanwhile wait for the next opening; a file that shrinks fails the
// read as a short read does.
TEST_F(RestartStreamTest, TheEndIsTheSizeAtTheOpening) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows lets no other program write a file while it is read";
#endif
  WriteBytes(Path("run.rst"), CountingBytes(80));
  RestartStream grown(Name("run.rst"));
  WriteBytes(Path("run.rst"), CountingBytes(160));
  EXPECT_EQ(ReadAll(grown, 4).size(), 10u);
  grown.Rewind();
  EXPECT_EQ(grown.ValueCount(), 20u);

  RestartStream shrunk(Name("run.rst"));
  fs::resize_file(Path("run.rst"), 40);
  std::vector<double> buffer(4);
  EXPECT_EQ(shrunk.Read(buffer), 4u);
  EXPECT_EQ(RaisedIoCode([&] { shrunk.Read(buffer); }), 100);
}

// Failures in the words of every file failure.
TEST_F(RestartStreamTest, RefusesWhatIsNoRestartFile) {
  struct Case {
    std::string path;
    int code;
  };
  std::vector<Case> cases = {{Name("missing.rst"), 2}};
  for (const UnusableName& name : UnusableNames(folder_)) cases.push_back({name.path, name.code});
#ifdef _WIN32
  cases.push_back({"NUL", 5});
#else
  ASSERT_EQ(::mkfifo(Name("fifo").c_str(), 0644), 0);  // unopened, so never waited for
  cases.push_back({Name("fifo"), 5});
  cases.push_back({"/dev/zero", 5});
  cases.push_back({"/dev/null", 5});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(RaisedIoCode([&] { RestartStream stream(c.path); }), c.code);
  }
}

}  // namespace
}  // namespace restart
