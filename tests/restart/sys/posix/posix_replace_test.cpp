// The writer on POSIX systems, tried as a new user would, with hostile files
// and on a shared machine: what a replace keeps of a file beside its bytes,
// where it refuses, and what a crash leaves.
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "restart/record_layout.h"
#include "restart/safe_write.h"
#include "restart/sys/replace_hooks.h"
#include "tests/support/file_test_support.h"

namespace restart {
namespace {

using namespace restart::testing;

// What a replace must keep of a file beside its bytes; links followed.
struct FileState {
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  nlink_t links = 0;
  std::map<std::string, std::string> attributes;  // the ACLs among them
  bool operator==(const FileState&) const = default;
};

std::map<std::string, std::string> AttributesOf(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::string names(64 * 1024, '\0');
  const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
  for (std::size_t start = 0; size > 0 && start < static_cast<std::size_t>(size);) {
    const std::string name = names.c_str() + start;
    std::string value(64 * 1024, '\0');
    const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    attributes[name] = value;
    start += name.size() + 1;
  }
  return attributes;
}

FileState StateOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {info.st_mode, info.st_uid, info.st_gid, info.st_nlink, AttributesOf(path)};
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_ino;
}

// A POSIX ACL as the kernel stores it in system.posix_acl_access/default.
struct AclEntry {
  std::uint16_t tag;
  std::uint16_t perm;
  std::uint32_t id;
};
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20;
constexpr std::uint32_t kNoId = 0xFFFFFFFF;

std::string AclBytes(const std::vector<AclEntry>& entries) {
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int k = 0; k < size; ++k) bytes.push_back(static_cast<char>(value >> (8 * k)));
  };
  put(2, 4);  // the format's version
  for (const AclEntry& entry : entries) {
    put(entry.tag, 2);
    put(entry.perm, 2);
    put(entry.id, 4);
  }
  return bytes;
}

bool SetAttribute(const std::string& path, const char* name, const std::string& value) {
  return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

struct Nobody {
  uid_t uid;
  gid_t gid;
};

Nobody NobodyUser() {
  const passwd* entry = ::getpwnam("nobody");
  return entry != nullptr ? Nobody{entry->pw_uid, entry->pw_gid} : Nobody{65534, 65534};
}

// Runs `action` in a child process as user nobody and returns its result
// (an I/O code); -1 when the child could not become nobody.
int AsNobody(const std::function<int()>& action) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const Nobody nobody = NobodyUser();
    int result = -1;
    if (::setgroups(0, nullptr) == 0 && ::setresgid(nobody.gid, nobody.gid, nobody.gid) == 0 &&
        ::setresuid(nobody.uid, nobody.uid, nobody.uid) == 0) {
      result = action();
    }
    (void)!::write(channel[1], &result, sizeof result);
    ::_exit(0);
  }
  ::close(channel[1]);
  int result = -1;
  if (::read(channel[0], &result, sizeof result) != sizeof result) result = -1;
  ::close(channel[0]);
  ::waitpid(child, nullptr, 0);
  return result;
}

class PosixReplaceTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Others must reach the folder for the cases run as nobody.
    fs::permissions(folder_, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
  }

  void Chown(const std::string& name, uid_t uid, gid_t gid) {
    ASSERT_EQ(::lchown(Name(name).c_str(), uid, gid), 0) << name;
  }

  // The replace of `name` with values_, as root or as nobody; its I/O code.
  int Replace(const std::string& name, bool as_nobody) {
    const std::string path = Name(name);
    const auto replace = [this, path] {
      return RaisedIoCode([&] { ReplaceRestartFile(path, values_); });
    };
    return as_nobody ? AsNobody(replace) : replace();
  }

  std::vector<unsigned char> NewBytes() const { return FileOfValues(values_); }

  std::vector<double> values_ = std::vector<double>(kValueCount, -4.5);
};

// Each case: a target and its surroundings, who writes, and whether a rename
// keeps everything (a new inode) or the file must be written in place (the
// same inode). Afterwards the target holds the new bytes and has the mode,
// owner, group, links and extended attributes it had, and the folders hold
// the names they held.
TEST_F(PosixReplaceTest, KeepsEverythingTheFileHad) {
  if (::geteuid() != 0) GTEST_SKIP() << "the cases need files of other users: run as root";
  const Nobody nobody = NobodyUser();
  struct Case {
    const char* what;
    std::function<void()> setup;  // makes "<what>/run.rst"
    bool as_nobody;
    bool in_place;
    const char* target = "run.rst";
  };
  const std::string folder_acl =
      AclBytes({{kUserObj, 7, kNoId}, {kUser, 6, nobody.uid}, {kGroupObj, 5, kNoId},
                {kMask, 7, kNoId}, {kOther, 5, kNoId}});
  const std::string file_acl =
      AclBytes({{kUserObj, 6, kNoId}, {kUser, 4, nobody.uid}, {kGroupObj, 4, kNoId},
                {kMask, 4, kNoId}, {kOther, 0, kNoId}});
  bool attributes_supported = true;
  const Case cases[] = {
      {"hard-link", [&] { fs::create_hard_link(Path("hard-link/run.rst"), Path("hard-link/other.rst")); },
       false, true},
      {"owner-kept-by-root", [&] { Chown("owner-kept-by-root/run.rst", nobody.uid, nobody.gid); },
       false, false},
      {"other-owner-as-nobody",
       [&] {
         fs::permissions(Path("other-owner-as-nobody"), fs::perms::all);  // nobody may rename
         fs::permissions(Path("other-owner-as-nobody/run.rst"),
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::group_write | fs::perms::others_read |
                             fs::perms::others_write);
       },
       true, true},
      {"writable-file-in-locked-folder",
       [&] {
         fs::permissions(Path("writable-file-in-locked-folder/run.rst"), fs::perms::all);
       },
       true, true},
      {"acl-and-user-attribute",
       [&] {
         const std::string path = Name("acl-and-user-attribute/run.rst");
         attributes_supported = SetAttribute(path, "system.posix_acl_access", file_acl) &&
                                SetAttribute(path, "user.origin", "model run 7");
       },
       false, false},
      {"folder-default-acl-not-given",
       [&] {
         attributes_supported = SetAttribute(Name("folder-default-acl-not-given"),
                                             "system.posix_acl_default", folder_acl);
       },
       false, false},
      {"link-to-file",
       [&] { fs::create_symlink("run.rst", Path("link-to-file/link.rst")); },
       false, true, "link.rst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = c.what;
    fs::create_directory(Path(folder));
    WriteBytes(Path(folder + "/run.rst"), CountingBytes(kRecordFileSize));
    ::chmod(Name(folder + "/run.rst").c_str(), 0644);
    c.setup();
    if (!attributes_supported) GTEST_SKIP() << "no ACLs or user attributes on this file system";
    const std::string target = folder + "/" + c.target;
    const FileState before = StateOf(Name(target));
    const ino_t inode = InodeOf(Name(target));
    const auto names = NamesIn(Path(folder));

    EXPECT_EQ(Replace(target, c.as_nobody), 0);

    EXPECT_EQ(ReadBytes(Path(target)), NewBytes());
    EXPECT_EQ(StateOf(Name(target)), before);
    EXPECT_EQ(InodeOf(Name(target)) == inode, c.in_place);
    EXPECT_EQ(NamesIn(Path(folder)), names);
    if (fs::exists(Path(folder + "/other.rst"))) {
      EXPECT_EQ(ReadBytes(Path(folder + "/other.rst")), NewBytes());  // no name keeps old bytes
    }
    if (fs::is_symlink(Path(target))) {
      EXPECT_EQ(ReadBytes(Path(folder + "/run.rst")), NewBytes());
    }
  }
}

// A file mounted on its own cannot be renamed over; it is written in place.
TEST_F(PosixReplaceTest, FileMountedOnItsOwnIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  WriteBytes(Path("source.rst"), CountingBytes(kRecordFileSize));
  WriteBytes(Path("mounted.rst"), CountingBytes(8));
  if (::mount(Name("source.rst").c_str(), Name("mounted.rst").c_str(), nullptr, MS_BIND,
              nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
  }
  const auto names = NamesIn(folder_);
  const int code = Replace("mounted.rst", false);
  const auto mounted_bytes = ReadBytes(Path("mounted.rst"));
  ::umount2(Name("mounted.rst").c_str(), MNT_DETACH);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(mounted_bytes, NewBytes());
  EXPECT_EQ(ReadBytes(Path("source.rst")), NewBytes());
  EXPECT_EQ(NamesIn(folder_), names);
}

// Refusals as nobody, whom permission bits stop: each leaves every file as
// it was and no new name anywhere.
TEST_F(PosixReplaceTest, RefusesWhatTheUserMayNotWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as nobody";
  fs::create_directory(Path("private"));
  WriteBytes(Path("private/run.rst"), CountingBytes(kRecordFileSize));
  fs::permissions(Path("private"), fs::perms::owner_all);  // no search for others
  fs::create_directory(Path("locked"));
  WriteBytes(Path("locked/run.rst"), CountingBytes(kRecordFileSize));  // 0644: not nobody's
  struct Case {
    const char* target;
    int code;
  };
  const Case cases[] = {
      {"private/run.rst", 5},  // stat would fail with EACCES: never "no file"
      {"private/new.rst", 5},
      {"locked/run.rst", 5},   // neither the file nor the folder is writable
      {"locked/new.rst", 5},
  };
  const auto private_names = NamesIn(Path("private"));
  const auto locked_names = NamesIn(Path("locked"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(Replace(c.target, true), c.code);
    EXPECT_EQ(NamesIn(Path("private")), private_names);
    EXPECT_EQ(NamesIn(Path("locked")), locked_names);
    EXPECT_EQ(ReadBytes(Path("private/run.rst")), CountingBytes(kRecordFileSize));
    EXPECT_EQ(ReadBytes(Path("locked/run.rst")), CountingBytes(kRecordFileSize));
  }
}

bool ProtectedSymlinks() {
  std::ifstream setting("/proc/sys/fs/protected_symlinks");
  int value = 0;
  return setting >> value && value != 0;
}

// Another user's link in a sticky world-writable folder (as in /tmp) is not
// followed, not even by root: the kernel refuses, and the writer follows
// links only through the kernel.
TEST_F(PosixReplaceTest, PlantedLinkInStickyFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's link";
  if (!ProtectedSymlinks()) GTEST_SKIP() << "fs.protected_symlinks is 0 on this machine";
  const Nobody nobody = NobodyUser();
  fs::create_directory(Path("shared"));
  fs::permissions(Path("shared"), fs::perms::all | fs::perms::sticky_bit);
  WriteBytes(Path("victim.rst"), CountingBytes(kRecordFileSize));
  fs::create_symlink(Path("victim.rst"), Path("shared/run.rst"));
  fs::create_symlink(Path("created.rst"), Path("shared/new.rst"));
  Chown("shared/run.rst", nobody.uid, nobody.gid);
  Chown("shared/new.rst", nobody.uid, nobody.gid);
  EXPECT_EQ(Replace("shared/run.rst", false), 5);
  EXPECT_EQ(Replace("shared/new.rst", false), 5);
  EXPECT_EQ(ReadBytes(Path("victim.rst")), CountingBytes(kRecordFileSize));
  EXPECT_FALSE(fs::exists(Path("created.rst")));
  EXPECT_EQ(NamesIn(Path("shared")), (std::set<std::string>{"new.rst", "run.rst"}));
}

// A process killed once the new contents are written, before the rename:
// with an unnamed temporary file nothing is left; a named one (file systems
// without unnamed files) is removed by the next replace in that folder, once
// its process has gone. Files of any other name, and the temporary files of
// a process that still runs, stay.
TEST_F(PosixReplaceTest, KillBeforeRenameLeavesNothingForGood) {
  const std::string live = ".restart-" + std::to_string(::getpid()) + "-999.tmp";
  for (const char* keep : {"notes.tmp", ".restart-notes.tmp", ".restart-1x-0.tmp"}) {
    WriteBytes(Path(keep), CountingBytes(3));
  }
  WriteBytes(Path(live), CountingBytes(3));
  const auto others = NamesIn(folder_);
  for (const bool named : {false, true}) {
    for (const char* target : {"old.rst", "new.rst"}) {
      SCOPED_TRACE(std::string(named ? "named " : "unnamed ") + target);
      if (std::string(target) == "old.rst") WriteBytes(Path(target), CountingBytes(kRecordFileSize));
      std::set<std::string> expected = others;
      if (fs::exists(Path(target))) expected.insert(target);

      const pid_t child = ::fork();
      if (child == 0) {
        detail::replace_named_temp_only = named;
        detail::replace_after_temp_written = [] { ::_exit(0); };
        ReplaceRestartFile(Name(target), values_);
        ::_exit(1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not killed at the seam";
      if (fs::exists(Path(target))) {
        EXPECT_EQ(ReadBytes(Path(target)), CountingBytes(kRecordFileSize));
      }
      const auto left = NamesIn(folder_);
      EXPECT_EQ(left.size(), expected.size() + (named ? 1 : 0));

      ReplaceRestartFile(Name(target), values_);
      expected.insert(target);
      EXPECT_EQ(NamesIn(folder_), expected);
      EXPECT_EQ(ReadBytes(Path(target)), NewBytes());
      fs::remove(Path(target));
    }
  }
}

// The replace's named temporary files work as the unnamed ones do.
TEST_F(PosixReplaceTest, NamedTemporaryFilesKeepTheSameThings) {
  detail::replace_named_temp_only = true;
  WriteBytes(Path("run.rst"), CountingBytes(kRecordFileSize));
  ::chmod(Name("run.rst").c_str(), 0640);
  const FileState before = StateOf(Name("run.rst"));
  const int code = Replace("run.rst", false);
  const int created = Replace("new.rst", false);
  detail::replace_named_temp_only = false;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(StateOf(Name("run.rst")), before);
  EXPECT_EQ(ReadBytes(Path("new.rst")), NewBytes());
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"new.rst", "run.rst"}));
}

// A failure part-way through an in-place write (a hard-linked file) leaves
// the first values new and the rest as they were, at the old length, and
// is reported.
TEST_F(PosixReplaceTest, FailedInPlaceWriteIsReportedAndKeepsTheLength) {
  WriteBytes(Path("run.rst"), CountingBytes(kRecordFileSize));
  fs::create_hard_link(Path("run.rst"), Path("other.rst"));
  detail::replace_write_fault = [](std::size_t index) -> std::uint32_t {
    return index == 100 ? 112 : 0;  // the disk fills at value 100
  };
  const int code = Replace("run.rst", false);
  detail::replace_write_fault = nullptr;
  EXPECT_EQ(code, 101);
  auto expected = NewBytes();
  const auto old_bytes = CountingBytes(kRecordFileSize);
  std::copy(old_bytes.begin() + 100 * 8, old_bytes.end(), expected.begin() + 100 * 8);
  EXPECT_EQ(ReadBytes(Path("other.rst")), expected);
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"other.rst", "run.rst"}));
}

}  // namespace
}  // namespace restart
