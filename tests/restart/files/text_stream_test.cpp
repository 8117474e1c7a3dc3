/*
 * Checks that a TextStream opened on a name hands back a file's bytes in caller-sized pieces until
 * Read returns zero, and keeps returning zero after that. It also checks that a FIFO is read until
 * its writer closes it, and that names which cannot be opened or read raise an I/O error carrying
 * the expected code.
 */
#include "restart/files/text_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>

#include "tests/support/fifos.h"
#endif
#include "tests/support/file_test_support.h"
#include "tests/support/name_cases.h"

namespace restart {
namespace {

using namespace restart::testing;

class TextStreamTest : public TempFolderTest {};

// What `stream` gives to its end, `chunk` bytes at a time at most.
std::string ReadAll(TextStream& stream, std::size_t chunk) {
  std::string all;
  std::vector<char> buffer(chunk);
  // Read fills at most buffer.size() bytes and returns how many it gave; zero ends the loop, so
  // the last piece may be shorter than chunk.
  for (std::size_t got; (got = stream.Read(buffer)) > 0;) all.append(buffer.data(), got);
  EXPECT_EQ(stream.Read(buffer), 0u) << "more after the end";
  return all;
}

TEST_F(TextStreamTest, ReadsToTheEnd) {
  const std::string text = "b.rst\na.rst\n" + std::string(100'000, 'x');
  WriteBytes(Path("list.txt"), std::vector<unsigned char>(text.begin(), text.end()));
  // The text is 100,012 bytes. With 65,536 that takes two reads, the second short. With 7 it takes
  // 14,288 reads, the last holding 3 bytes.
  for (const std::size_t chunk : {std::size_t{1} << 16, std::size_t{7}}) {
    SCOPED_TRACE(chunk);
    TextStream stream(Name("list.txt"));
    EXPECT_EQ(ReadAll(stream, chunk), text);
  }
#ifndef _WIN32
  // A FIFO waits for its writer, and ends when the writer closes it.
  ASSERT_EQ(::mkfifo(Name("fifo").c_str(), 0644), 0);
  FifoWriter writer(Name("fifo"), text);
  TextStream fifo(Name("fifo"));
  EXPECT_EQ(ReadAll(fifo, 4096), text);
  EXPECT_TRUE(writer.Finish());
#endif
}

TEST_F(TextStreamTest, RefusesWhatCannotBeRead) {
  struct Case {
    std::string path;
    int code;
  };
  std::vector<Case> cases = {{Name("missing.txt"), 2}};
  for (const UnusableName& name : UnusableNames(folder_)) cases.push_back({name.path, name.code});
#ifdef _WIN32
  cases.push_back({"NUL", 5});
#else
  cases.push_back({"/dev/zero", 5});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The stream is only constructed inside the lambda, so opening alone must raise the case's
    // code.
    EXPECT_EQ(RaisedIoCode([&] { TextStream stream(c.path); }), c.code);
  }
}

}  // namespace
}  // namespace restart
