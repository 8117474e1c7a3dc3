// The POSIX layer: the codes Windows would give for the same conditions, and
// what only POSIX has (links, permission bits, devices, root).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/files/restart_file.h"
#include "restart/files/safe_write.h"
#include "restart/files/sys/posix/errno_path.h"
#include "restart/files/whole_file.h"
#include "tests/support/file_test_support.h"

namespace restart {
namespace {

using namespace restart::testing;

TEST(ErrnoTable, SameCodesAsWindows) {
  struct Case {
    int error_number;
    const char* path;
    std::uint16_t code;
    const char* message;
  };
  const Case cases[] = {
      {ENOENT, "/", 2, "File not found"},                   // folder "/" exists
      {ENOENT, "/no-such-folder-here/x", 3, "Invalid filename"},
      {ENOTDIR, "", 3, "Invalid filename"},
      {EACCES, "", 5, "Access denied"},
      {EPERM, "", 5, "Access denied"},
      {EISDIR, "", 5, "Access denied"},
      {EBUSY, "", 5, "Access denied"},                      // as a sharing violation
      {EROFS, "", 150, "Unknown Run-Time error : 150"},     // write-protected medium
      {ENOSPC, "", 101, "Disk Full"},
      {EDQUOT, "", 101, "Disk Full"},
      {ENAMETOOLONG, "", 3, "Invalid filename"},
      {EMFILE, "", 4, "Too many open files"},
      {ENFILE, "", 4, "Too many open files"},
      {EBADF, "", 6, "Invalid file handle"},
      {ENXIO, "", 152, "Unknown Run-Time error : 152"},     // drive not ready
      {EIO, "", 162, "Unknown Run-Time error : 162"},       // device failure
      {ELOOP, "", 1921, "Unknown Run-Time error : 1921"},
      {EPROTO, "", 162, "Unknown Run-Time error : 162"},    // anything unlisted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error_number);
    const std::uint16_t code =
        IoCodeFromWindowsError(detail::ErrnoOnPathAsWindowsError(c.error_number, c.path));
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(IoErrorMessage(code), c.message);
  }
}

class PosixFileTest : public TempFolderTest {
 protected:
  mode_t ModeOf(const std::string& name) {
    struct stat info {};
    EXPECT_EQ(::lstat(Name(name).c_str(), &info), 0);
    return info.st_mode;
  }
};

// Root may read and write whatever it likes, so these conditions cannot be
// made for it without mounting a file system.
TEST_F(PosixFileTest, NoPermissionGivesAccessDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: permission bits do not stop root";
  WriteBytes(Path("secret.rst"), CountingBytes(16));
  ::chmod(Name("secret.rst").c_str(), 0200);  // write-only
  fs::create_directory(Path("locked"));
  ::chmod(Name("locked").c_str(), 0500);  // no new entries
  EXPECT_EQ(OpenCode(Name("secret.rst")), 5);
  const std::vector<double> values(kValueCount, 1.0);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("locked/new.rst"), values); }), 5);
  EXPECT_TRUE(fs::is_empty(Path("locked")));
}

// Read-only means no write bit for anyone (a file without any is refused
// even as root, see safe_write_test): a write bit for the group alone is not
// read-only, and root may use it.
TEST_F(PosixFileTest, AWriteBitForTheGroupAloneIsNotReadOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may write a file through its group bit alone";
  WriteBytes(Path("group.rst"), CountingBytes(24));
  ::chmod(Name("group.rst").c_str(), 0464);
  const std::vector<double> values(kValueCount, 3.0);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("group.rst"), values); }), 0);
  EXPECT_EQ(ReadBytes(Path("group.rst")), FileOfValues(values));
  EXPECT_EQ(ModeOf("group.rst") & 07777, 0464u);
}

TEST_F(PosixFileTest, ReplaceKeepsThePermissionBits) {
  const std::vector<double> values(kValueCount, 3.0);
  for (mode_t mode : {0600, 0640, 0664, 0755}) {
    SCOPED_TRACE(mode);
    WriteBytes(Path("kept.rst"), CountingBytes(8));
    ::chmod(Name("kept.rst").c_str(), mode);
    ReplaceRestartFile(Name("kept.rst"), values);
    EXPECT_EQ(ModeOf("kept.rst") & 07777, mode);
    EXPECT_EQ(ReadBytes(Path("kept.rst")).size(), kRecordFileSize);
  }
}

TEST_F(PosixFileTest, NewFileGetsTheModeOfAPlainCreate) {
  const std::vector<double> values(2, 3.0);
  const mode_t saved = ::umask(022);
  ReplaceRestartFile(Name("a.rst"), values);
  ::umask(077);
  ReplaceRestartFile(Name("b.rst"), values);
  ::umask(saved);
  EXPECT_EQ(ModeOf("a.rst") & 07777, 0644u);
  EXPECT_EQ(ModeOf("b.rst") & 07777, 0600u);
}

// Paths longer than 255 units, through folders of ordinary names, are
// passed whole: created, replaced and read back as any other. (Windows has
// its own, with the long-path form.)
TEST_F(PosixFileTest, LongPathsArePassedWhole) {
  const std::vector<double> values(kValueCount, 0.25);
  const std::vector<double> other(kValueCount, -0.5);
  for (const char* unit : {"a", "\xCE\xB1"}) {  // alpha: one unit, two bytes
    SCOPED_TRACE(unit);
    std::string folders;
    for (int depth = 0; depth < 3; ++depth) {
      for (int k = 0; k < 100; ++k) folders += unit;
      folders += "/";
    }
    fs::create_directories(Path(folders));
    const std::string path = Name(folders + "run.rst");
    ASSERT_GT(Path(folders + "run.rst").u16string().size(), 300u);
    ReplaceRestartFile(path, values);
    EXPECT_EQ(ReadBytes(FromUtf8(path)), FileOfValues(values));
    ReplaceRestartFile(path, other);
    EXPECT_EQ(ReadWholeRestartFile(path, kValueCount).values, other);
    EXPECT_EQ(OpenCode(path), 0);
    EXPECT_EQ(NamesIn(Path(folders)), std::set<std::string>{"run.rst"});
  }
}

// The file a link points to is replaced; the link itself stays a link.
TEST_F(PosixFileTest, ReplaceThroughLinks) {
  fs::create_directory(Path("real"));
  WriteBytes(Path("real/data.rst"), CountingBytes(kRecordFileSize + 16));
  fs::create_symlink("real/data.rst", Path("relative-link"));
  fs::create_symlink(Path("relative-link"), Path("link-to-link"));
  fs::create_symlink("real/fresh.rst", Path("dangling-link"));
  const std::vector<double> values(kValueCount, -1.0);
  for (const char* link : {"relative-link", "link-to-link"}) {
    SCOPED_TRACE(link);
    WriteBytes(Path("real/data.rst"), CountingBytes(kRecordFileSize + 16));
    ReplaceRestartFile(Name(link), values);
    EXPECT_TRUE(fs::is_symlink(Path(link)));
    EXPECT_EQ(ReadBytes(Path("real/data.rst")).size(), kRecordFileSize);
  }
  ReplaceRestartFile(Name("dangling-link"), values);
  EXPECT_TRUE(fs::is_symlink(Path("dangling-link")));
  EXPECT_EQ(ReadBytes(Path("real/fresh.rst")).size(), kRecordFileSize);
  // The temporary files went beside the real file, and none is left.
  EXPECT_EQ(NamesIn(Path("real")), (std::set<std::string>{"data.rst", "fresh.rst"}));
  EXPECT_EQ(NamesIn(folder_),
            (std::set<std::string>{"dangling-link", "link-to-link", "real", "relative-link"}));
}

TEST_F(PosixFileTest, ReplaceRefusesLinkToReadOnlyFileAndLinkLoops) {
  const auto bytes = CountingBytes(16);
  WriteBytes(Path("ro.rst"), bytes);
  ::chmod(Name("ro.rst").c_str(), 0444);
  fs::create_symlink("ro.rst", Path("to-ro"));
  fs::create_symlink("loop-b", Path("loop-a"));
  fs::create_symlink("loop-a", Path("loop-b"));
  const auto before = NamesIn(folder_);
  const std::vector<double> values(kValueCount, 1.0);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("to-ro"), values); }), 5);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("loop-a"), values); }), 1921);
  EXPECT_EQ(ReadBytes(Path("ro.rst")), bytes);
  EXPECT_EQ(NamesIn(folder_), before);
}

// A pipe or device is never swapped for a plain file.
TEST_F(PosixFileTest, ReplaceRefusesNonRegularTargets) {
  ASSERT_EQ(::mkfifo(Name("pipe").c_str(), 0644), 0);
  const std::vector<double> values(kValueCount, 1.0);
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Name("pipe"), values); }), 5);
  EXPECT_TRUE(S_ISFIFO(ModeOf("pipe")));
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"pipe"});
}

// Opening a pipe that nobody writes to must not hang the window.
TEST_F(PosixFileTest, PipeWithoutWriterDoesNotBlock) {
  ASSERT_EQ(::mkfifo(Name("pipe").c_str(), 0644), 0);
  RestartFile file;
  file.Bind(Name("pipe"));
  file.OpenForReading();
  EXPECT_EQ(TakeIoCode(), 0);
  file.AtEnd();
  EXPECT_NE(TakeIoCode(), 0);  // no position on a pipe
}

// A link is the file it leads to; a link to a missing file is no file.
TEST_F(PosixFileTest, SameFileFollowsLinks) {
  WriteBytes(Path("run.rst"), CountingBytes(8));
  fs::create_symlink("run.rst", Path("link.rst"));
  fs::create_symlink("made.rst", Path("dangling.rst"));
  EXPECT_TRUE(SameFile(Name("link.rst"), Name("run.rst")));
  EXPECT_FALSE(SameFile(Name("dangling.rst"), Name("made.rst")));
  EXPECT_FALSE(SameFile(Name("dangling.rst"), Name("dangling.rst")));
}

// Linux opens a folder for reading; the tool must still refuse it.
TEST_F(PosixFileTest, FolderIsNeitherReadNorReported) {
  RestartFile file;
  file.Bind(Name(""));
  file.OpenForReading();
  EXPECT_EQ(TakeIoCode(), 5);
  file.Close();  // not open
  EXPECT_EQ(TakeIoCode(), 103);
  EXPECT_FALSE(FileExists(Name("")));
}

}  // namespace
}  // namespace restart
