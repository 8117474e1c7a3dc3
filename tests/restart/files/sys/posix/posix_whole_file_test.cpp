// Whole-file reads of what only POSIX systems offer: FIFOs, devices, sparse
// files, standard input redirected.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "restart/files/whole_file.h"
#include "tests/support/fifos.h"
#include "tests/support/file_test_support.h"

namespace restart {
namespace {

using namespace restart::testing;

class PosixWholeFileTest : public TempFolderTest {};

// A FIFO is read as its reader reads it: opened before its writer comes,
// it waits for the writer and reads to the end of what it writes (read at
// once, it would read as empty and leave the writer waiting forever). A
// device, which has no end, is refused unopened.
TEST_F(PosixWholeFileTest, FifoIsReadToItsEndAndDeviceRefused) {
  ASSERT_EQ(::mkfifo(Name("pipe").c_str(), 0644), 0);
  const std::string record(361 * 8, '\0');
  {
    FifoWriter writer(Name("pipe"), record);
    const RestartFileRead fifo = ReadWholeRestartFile(Name("pipe"), 4096);
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(fifo.outcome, WholeReadOutcome::kRead);
    EXPECT_EQ(fifo.values.size(), 361u);
  }
  {
    FifoWriter writer(Name("pipe"), "b.rst\na.rst\n");
    EXPECT_EQ(ReadWholeTextFile(Name("pipe"), 1 << 20).bytes, "b.rst\na.rst\n");
    EXPECT_TRUE(writer.Finish());
  }
  for (const char* device : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(RaisedIoCode([&] { ReadWholeRestartFile(device, 4096); }), 5);
    EXPECT_EQ(RaisedIoCode([&] { ReadWholeTextFile(device, 1 << 20); }), 5);
  }
}

// Data waiting in a FIFO is another program's: a read that refuses streams
// leaves it there, and says so as the replace would.
TEST_F(PosixWholeFileTest, FifoRefusedWhenAskedKeepsItsData) {
  FifoWithTheirData fifo(Name("pipe"));
  ASSERT_TRUE(fifo.Made());
  EXPECT_EQ(RaisedIoCode([&] { ReadWholeRestartFile(Name("pipe"), 4096, StreamReads::kRefused); }),
            5);
  EXPECT_EQ(RaisedIoCode([&] { ReadWholeTextFile(Name("pipe"), 1 << 20, StreamReads::kRefused); }),
            5);
  EXPECT_EQ(fifo.Left(), "theirs");
}

long PeakMemoryKilobytes() {
  rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A 1 GB sparse file costs no disk here and must cost no memory either: it
// is refused from its length, before a byte is read.
TEST_F(PosixWholeFileTest, HugeSparseFileIsRefusedFromItsLength) {
  constexpr off_t kBytes = 1'000'000'000;
  {
    const int fd = ::open(Name("huge.rst").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kBytes), 0);
    ::close(fd);
  }
  const long before = PeakMemoryKilobytes();
  const RestartFileRead read = ReadWholeRestartFile(Name("huge.rst"), 4096);
  const TextFileRead text = ReadWholeTextFile(Name("huge.rst"), 64 << 20);
  EXPECT_EQ(read.outcome, WholeReadOutcome::kTooLarge);
  EXPECT_EQ(read.size, static_cast<std::uint64_t>(kBytes));
  EXPECT_EQ(text.outcome, WholeReadOutcome::kTooLarge);
  EXPECT_LT(PeakMemoryKilobytes() - before, 16 * 1024);
}

// Standard input as a file, a pipe, too much of it, and none at all.
TEST_F(PosixWholeFileTest, StandardInput) {
  const int saved = ::dup(STDIN_FILENO);
  const auto from = [](int fd) {
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
  };
  WriteBytes(Path("in.csv"), {'a', ',', '1', '\n'});
  from(::open(Name("in.csv").c_str(), O_RDONLY));
  const TextFileRead file = ReadWholeStandardInput(100);
  from(::open(Name("in.csv").c_str(), O_RDONLY));
  const TextFileRead small = ReadWholeStandardInput(3);
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  ASSERT_EQ(::write(channel[1], "x,2\n", 4), 4);
  ::close(channel[1]);
  from(channel[0]);
  const TextFileRead piped = ReadWholeStandardInput(100);
  ::close(STDIN_FILENO);
  const int none = RaisedIoCode([] { ReadWholeStandardInput(100); });
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);

  EXPECT_EQ(file.bytes, "a,1\n");
  EXPECT_EQ(small.outcome, WholeReadOutcome::kTooLarge);
  EXPECT_EQ(piped.bytes, "x,2\n");
  EXPECT_EQ(none, 6);
}

}  // namespace
}  // namespace restart
