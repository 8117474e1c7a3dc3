// A real full disk and a real read-only medium, on a small tmpfs that the test
// mounts where it may (as root with mount rights); elsewhere these skip, and
// the fault hook of safe_write.h covers the full disk.
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "restart/record_layout.h"
#include "restart/restart_file.h"
#include "restart/safe_write.h"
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
