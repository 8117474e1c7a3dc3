// A real full disk and a real read-only medium, on a small tmpfs that the test
// mounts where it may (as root with mount rights); elsewhere these skip, and
// the write fault seam (sys/replace_hooks.h) covers the full disk.
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/files/restart_file.h"
#include "restart/files/safe_write.h"
#include "restart/files/sys/replace_hooks.h"
#include "tests/support/file_test_support.h"

namespace restart {
namespace {

using namespace restart::testing;

class SmallFilesystemTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    mount_ = folder_ / "mnt";
    fs::create_directory(mount_);
    if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=16k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
    TempFolderTest::TearDown();
  }

  std::string OnMount(const char* name) const { return Utf8(mount_ / name); }

  // Writes a filler file until the file system has no room left.
  void FillUp() {
    std::FILE* filler = std::fopen(OnMount("filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::vector<char> block(1024, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
           std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }

  fs::path mount_;
  bool mounted_ = false;
};

TEST_F(SmallFilesystemTest, FullDiskLeavesTheOldFileWhole) {
  const auto bytes = CountingBytes(kRecordFileSize);
  WriteBytes(mount_ / "target.rst", bytes);
  FillUp();
  const auto before = NamesIn(mount_);
  const std::vector<double> values(kValueCount, 9.0);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(OnMount("target.rst"), values); }), 101);
  EXPECT_EQ(ReadBytes(mount_ / "target.rst"), bytes);
  EXPECT_EQ(NamesIn(mount_), before);
  // A new file is not left behind half written.
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(OnMount("new.rst"), values); }), 101);
  EXPECT_EQ(NamesIn(mount_), before);
}

// A new file through a link to a missing one (current.rst -> run42.rst) on a
// full disk: nothing is left where the link leads, so the next try, once
// there is room, is not stopped by an empty file.
TEST_F(SmallFilesystemTest, FullDiskThroughDanglingLinkLeavesNothing) {
  fs::create_symlink(mount_ / "run42.rst", Path("current.rst"));
  FillUp();
  const auto before = NamesIn(mount_);
  const std::vector<double> values(kValueCount, 9.0);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("current.rst"), values); }), 101);
  EXPECT_EQ(NamesIn(mount_), before);
  EXPECT_TRUE(fs::is_symlink(Path("current.rst")));
  fs::remove(mount_ / "filler");
  ReplaceRestartFile(Name("current.rst"), values);
  EXPECT_EQ(ReadBytes(mount_ / "run42.rst"), FileOfValues(values));
  EXPECT_EQ(NamesIn(mount_), std::set<std::string>{"run42.rst"});
}

// A file written in place (it has another name) that grows on a full disk
// past the block it has: the room is asked for first, so the disk shows
// full before any byte of the file changes.
TEST_F(SmallFilesystemTest, InPlaceGrowthOnAFullDiskChangesNoByte) {
  const auto bytes = CountingBytes(16);
  WriteBytes(mount_ / "target.rst", bytes);
  fs::create_hard_link(mount_ / "target.rst", mount_ / "other.rst");
  FillUp();
  const auto before = NamesIn(mount_);
  bool writing_began = false;
  const detail::ScopedStepHook watch([&](detail::ReplaceStep step) {
    writing_began = writing_began || step == detail::ReplaceStep::kSpaceReserved;
  });
  const std::string three_blocks(3 * 4096, 'x');
  EXPECT_EQ(RaisedIoCode([&] { ReplaceFileContents(OnMount("target.rst"), three_blocks); }),
            101);
  EXPECT_FALSE(writing_began);
  EXPECT_EQ(ReadBytes(mount_ / "other.rst"), bytes);
  EXPECT_EQ(NamesIn(mount_), before);
}

TEST_F(SmallFilesystemTest, ReadOnlyMediumIsReadButNotWritten) {
  const auto bytes = CountingBytes(16);
  WriteBytes(mount_ / "target.rst", bytes);
  ASSERT_EQ(::mount(nullptr, mount_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  RestartFile file;
  file.Bind(OnMount("target.rst"));
  file.OpenForReading();
  EXPECT_EQ(TakeIoCode(), 0);
  file.ReadValue();
  file.ReadValue();
  EXPECT_EQ(TakeIoCode(), 0);
  const std::vector<double> values(kValueCount, 9.0);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(OnMount("target.rst"), values); }), 150);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(OnMount("new.rst"), values); }), 150);
  EXPECT_EQ(ReadBytes(mount_ / "target.rst"), bytes);
  EXPECT_EQ(NamesIn(mount_), std::set<std::string>{"target.rst"});
}

}  // namespace
}  // namespace restart
