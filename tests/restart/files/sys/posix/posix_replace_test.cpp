// The writer on POSIX systems, tried as a new user would, with hostile files
// and on a shared machine: what a replace keeps of a file beside its bytes,
// where it refuses, and what a failed write, a kill or a swap of the name
// leaves.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/files/safe_write.h"
#include "restart/files/sys/replace_hooks.h"
#include "restart/files/sys/temp_name.h"
#include "restart/files/whole_file.h"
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

// Runs `action` in a child process, as user nobody when `as_nobody`, and
// returns its result (an I/O code); nothing when the child was killed
// before it could tell, -1 when it could not become nobody.
std::optional<int> InChild(const std::function<int()>& action, bool as_nobody = false) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const Nobody nobody = NobodyUser();
    int result = -1;
    if (!as_nobody ||
        (::setgroups(0, nullptr) == 0 && ::setresgid(nobody.gid, nobody.gid, nobody.gid) == 0 &&
         ::setresuid(nobody.uid, nobody.uid, nobody.uid) == 0)) {
      result = action();
    }
    (void)!::write(channel[1], &result, sizeof result);
    ::_exit(0);
  }
  ::close(channel[1]);
  int result = -1;
  const bool told = ::read(channel[0], &result, sizeof result) == sizeof result;
  ::close(channel[0]);
  ::waitpid(child, nullptr, 0);
  if (!told) return std::nullopt;
  return result;
}

int AsNobody(const std::function<int()>& action) { return InChild(action, true).value_or(-1); }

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
// keeps everything (a new inode; for a link, of the file it leads to) or the
// file must be written in place (the same inode). Afterwards the target
// holds the new bytes and has the mode, owner, group, links and extended
// attributes it had, and the folders hold the names they held.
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
       false, false, "link.rst"},
      {"link-to-hard-linked-file",
       [&] {
         fs::create_symlink("run.rst", Path("link-to-hard-linked-file/link.rst"));
         fs::create_hard_link(Path("link-to-hard-linked-file/run.rst"),
                              Path("link-to-hard-linked-file/other.rst"));
       },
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

// A file its owner may write but not read: a rename replaces it as any
// other, but its old bytes cannot be read back, so it is neither written in
// place (where a failure could not be undone) nor checked.
TEST_F(PosixReplaceTest, WriteOnlyFileIsReplacedOnlyByRename) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as nobody";
  const Nobody nobody = NobodyUser();
  fs::create_directory(Path("open"));
  fs::permissions(Path("open"), fs::perms::all);
  for (const char* name : {"open/plain.rst", "open/linked.rst"}) {
    WriteBytes(Path(name), CountingBytes(kRecordFileSize));
    Chown(name, nobody.uid, nobody.gid);
    ::chmod(Name(name).c_str(), 0200);
  }
  fs::create_hard_link(Path("open/linked.rst"), Path("open/other.rst"));
  const std::string plain = Name("open/plain.rst");
  const int checked = AsNobody([&] {
    const ReplaceCheck any{kRecordFileSize, [](const TextFileRead&) {}};
    return RaisedIoCode([&] { ReplaceRestartFile(plain, values_, any); });
  });
  EXPECT_EQ(checked, 5);
  EXPECT_EQ(ReadBytes(Path("open/plain.rst")), CountingBytes(kRecordFileSize));
  EXPECT_EQ(Replace("open/plain.rst", true), 0);
  EXPECT_EQ(ReadBytes(Path("open/plain.rst")), NewBytes());
  EXPECT_EQ(StateOf(Name("open/plain.rst")).mode & 07777, 0200u);
  EXPECT_EQ(Replace("open/linked.rst", true), 5);
  EXPECT_EQ(ReadBytes(Path("open/other.rst")), CountingBytes(kRecordFileSize));
  EXPECT_EQ(NamesIn(Path("open")),
            (std::set<std::string>{"linked.rst", "other.rst", "plain.rst"}));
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

// The replace's named temporary files work as the unnamed ones do.
TEST_F(PosixReplaceTest, NamedTemporaryFilesKeepTheSameThings) {
  const detail::ScopedNamedTempsOnly named;
  WriteBytes(Path("run.rst"), CountingBytes(kRecordFileSize));
  ::chmod(Name("run.rst").c_str(), 0640);
  const FileState before = StateOf(Name("run.rst"));
  EXPECT_EQ(Replace("run.rst", false), 0);
  EXPECT_EQ(Replace("new.rst", false), 0);
  EXPECT_EQ(StateOf(Name("run.rst")), before);
  EXPECT_EQ(ReadBytes(Path("new.rst")), NewBytes());
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"new.rst", "run.rst"}));
}

// All or nothing, on every path: each setting is one way a file is reached
// (by rename or in place), each scenario one way a write goes wrong. Every
// case runs the replace in a child process (as nobody where the setting
// says) and then checks what the issue of a failed save is about: the
// file's bytes are the old or the new ones, never a mix; what it has beside
// them (mode, owner, group, links, attributes) is as it was; a link stays
// the same link; and the folders list the names they listed (a temporary
// file of a killed run aside, which the next run there removes).

// A file "real/run.rst" (mode 0666) with the old bytes, in a folder of the
// case's own, and around it what `make` adds; the path written is
// `written` in that folder.
struct Setting {
  const char* what;
  const char* written;
  std::function<void(const fs::path& dir)> make;
  bool as_nobody;
  bool in_place;
  bool text = false;         // CSV contents through ReplaceFileContents
  bool named_temps = false;  // as on a file system without unnamed files
};

std::vector<Setting> Settings() {
  const auto link = [](const fs::path& dir) {
    fs::create_symlink("real/run.rst", dir / "link.rst");
  };
  const auto hard_link = [](const fs::path& dir) {
    fs::create_hard_link(dir / "real/run.rst", dir / "real/other.rst");
  };
  return {
      {"plain-file", "real/run.rst", [](const fs::path&) {}, false, false},
      {"plain-file-named-temps", "real/run.rst", [](const fs::path&) {}, false, false, false,
       true},
      {"symbolic-link", "link.rst", link, false, false},
      {"hard-link", "real/run.rst", hard_link, false, true},
      {"link-to-hard-linked-file", "link.rst",
       [=](const fs::path& dir) {
         link(dir);
         hard_link(dir);
       },
       false, true},
      {"unwritable-folder", "real/run.rst",
       [](const fs::path& dir) { fs::permissions(dir / "real", static_cast<fs::perms>(0755)); },
       true, true},
      {"another-owners-file", "real/run.rst",
       [](const fs::path& dir) { fs::permissions(dir / "real", fs::perms::all); }, true, true},
      {"csv-export-to-a-link", "link.rst", link, false, false, true},
      {"csv-export-to-a-hard-linked-file", "real/run.rst", hard_link, false, true, true},
  };
}

Setting SettingNamed(std::string_view what) {
  for (const Setting& setting : Settings()) {
    if (setting.what == what) return setting;
  }
  throw std::logic_error("no such setting");
}

// The CSV written in the text settings: longer than the old file, so that
// the in-place write grows it (and must give the length back on failure).
std::string NewCsv() {
  std::string text = "name,value\n";
  for (int k = 0; k < kValueCount; ++k) text += "value" + std::to_string(k) + ",-4.5\n";
  return text;
}

// What a case looks at, beside the bytes.
struct Surroundings {
  FileState state;
  std::set<std::string> names;       // of the case's folder
  std::set<std::string> real_names;  // of real/
  std::string link;                  // the written path's link text, if a link
  bool operator==(const Surroundings&) const = default;
};

Surroundings SurroundingsOf(const fs::path& dir, const Setting& setting) {
  Surroundings seen{StateOf(Utf8(dir / "real/run.rst")), NamesIn(dir), NamesIn(dir / "real"), {}};
  if (fs::is_symlink(dir / setting.written)) seen.link = fs::read_symlink(dir / setting.written);
  return seen;
}

// The names that a killed run may leave for the next one to remove.
std::set<std::string> WithoutTemporaryFiles(std::set<std::string> names) {
  std::erase_if(names, [](const std::string& name) { return name.starts_with(".restart-"); });
  return names;
}

class AllOrNothingTest : public PosixReplaceTest {
 protected:
  // A fresh folder for one case of `setting`.
  fs::path MakeCase(const Setting& setting) {
    const fs::path dir = Path(std::string(setting.what) + "-" + std::to_string(cases_++));
    fs::create_directories(dir / "real");
    WriteBytes(dir / "real/run.rst", OldBytes());
    ::chmod(Utf8(dir / "real/run.rst").c_str(), 0666);
    setting.make(dir);
    return dir;
  }

  // The seams a child sets up for its replace, alive while it runs.
  struct Seams {
    std::optional<detail::ScopedWriteFault> fault;
    std::optional<detail::ScopedStepHook> hook;
    std::optional<detail::ScopedNamedTempsOnly> named_only;
  };

  // The replace of the setting's path, with the seams that `arm` sets up
  // (it may also change the process itself); its code.
  int WriteHere(const fs::path& dir, const Setting& setting,
                const std::function<void(Seams&)>& arm = {}) {
    const std::string path = Utf8(dir / setting.written);
    Seams seams;
    if (setting.named_temps) seams.named_only.emplace();
    if (arm) arm(seams);
    return RaisedIoCode([&] {
      if (setting.text) {
        ReplaceFileContents(path, NewCsv());
      } else {
        ReplaceRestartFile(path, values_);
      }
    });
  }

  // The same in a child process (as nobody where the setting says): the
  // child's code, or nothing when it was killed.
  std::optional<int> WriteInChild(const fs::path& dir, const Setting& setting,
                                  const std::function<void(Seams&)>& arm = {}) {
    return InChild([&] { return WriteHere(dir, setting, arm); }, setting.as_nobody);
  }

  std::vector<unsigned char> NewBytesOf(const Setting& setting) const {
    if (!setting.text) return NewBytes();
    const std::string csv = NewCsv();
    return {csv.begin(), csv.end()};
  }

  static std::vector<unsigned char> OldBytes() { return CountingBytes(kRecordFileSize); }

  // The settings this user can make: those as nobody need root.
  static std::vector<Setting> UsableSettings() {
    std::vector<Setting> settings = Settings();
    if (::geteuid() != 0) std::erase_if(settings, [](const Setting& s) { return s.as_nobody; });
    return settings;
  }

  int cases_ = 0;
};

using detail::ReplaceStep;
using detail::WriteFault;

constexpr ReplaceStep kSteps[] = {ReplaceStep::kTargetRead, ReplaceStep::kSpaceReserved,
                                  ReplaceStep::kContentWritten, ReplaceStep::kTempWritten,
                                  ReplaceStep::kTempNamed};

// The steps each way passes: in place, or by a temporary file.
bool Reaches(const Setting& setting, ReplaceStep step) {
  const bool in_place_step =
      step == ReplaceStep::kSpaceReserved || step == ReplaceStep::kContentWritten;
  const bool temp_step = step == ReplaceStep::kTempWritten || step == ReplaceStep::kTempNamed;
  return step == ReplaceStep::kTargetRead || (setting.in_place ? in_place_step : temp_step);
}

// A write error anywhere in the new bytes, and a kill at every point
// between two system calls: old bytes or new ones, nothing else changed.
TEST_F(AllOrNothingTest, WriteErrorsAndKillsLeaveTheOldOrTheNewBytes) {
  struct Scenario {
    std::string what;
    std::optional<WriteFault> fault;
    std::optional<ReplaceStep> kill_at;
    int code;  // of a run that was not killed
  };
  std::vector<Scenario> scenarios = {
      {"success", std::nullopt, std::nullopt, 0},
      {"disk full at the first call", WriteFault{.call = 0}, std::nullopt, 101},
      {"disk full at byte 0", WriteFault{.first_byte = 0}, std::nullopt, 101},
      {"disk full at byte 1", WriteFault{.first_byte = 1}, std::nullopt, 101},
      {"disk full at value 180", WriteFault{.first_byte = 180 * kRecordSize}, std::nullopt, 101},
      {"disk full at the last value", WriteFault{.first_byte = 360 * kRecordSize}, std::nullopt,
       101},
      {"disk full at the last byte", WriteFault{.first_byte = kRecordFileSize - 1}, std::nullopt,
       101},
      {"device failure at value 150", WriteFault{.first_byte = 150 * kRecordSize, .error = 31},
       std::nullopt, 162},
      {"disk full at value 180, the restore 100 bytes a call",
       WriteFault{.first_byte = 180 * kRecordSize, .restore_call_bytes = 100}, std::nullopt, 101},
  };
  for (const ReplaceStep step : kSteps) {
    scenarios.push_back({"kill at step " + std::to_string(static_cast<int>(step)), std::nullopt,
                         step, 0});
  }
  int runs = 0;
  for (const Setting& setting : UsableSettings()) {
    for (const Scenario& scenario : scenarios) {
      SCOPED_TRACE(std::string(setting.what) + ": " + scenario.what);
      const fs::path dir = MakeCase(setting);
      const Surroundings before = SurroundingsOf(dir, setting);
      const auto arm = [&](Seams& seams) {
        if (scenario.fault) seams.fault.emplace(*scenario.fault);
        if (scenario.kill_at) {
          seams.hook.emplace([at = *scenario.kill_at](ReplaceStep step) {
            if (step == at) ::raise(SIGKILL);
          });
        }
      };
      const std::optional<int> code = setting.as_nobody || scenario.kill_at
                                          ? WriteInChild(dir, setting, arm)
                                          : WriteHere(dir, setting, arm);
      ++runs;
      if (scenario.kill_at) {
        EXPECT_EQ(!code, Reaches(setting, *scenario.kill_at));
      }
      const auto bytes = ReadBytes(dir / "real/run.rst");
      if (fs::exists(dir / "real/other.rst")) {
        EXPECT_EQ(ReadBytes(dir / "real/other.rst"), bytes);  // one file, two names
      }
      if (code) {
        EXPECT_EQ(*code, scenario.code);
        EXPECT_EQ(bytes, *code == 0 ? NewBytesOf(setting) : OldBytes());
        EXPECT_EQ(SurroundingsOf(dir, setting), before);
        continue;
      }
      // Killed: only once the new bytes are written are they there.
      const bool after_write = scenario.kill_at == ReplaceStep::kContentWritten;
      EXPECT_EQ(bytes, after_write ? NewBytesOf(setting) : OldBytes());
      Surroundings after = SurroundingsOf(dir, setting);
      after.real_names = WithoutTemporaryFiles(after.real_names);
      EXPECT_EQ(after, before);
      // The next run writes the file and leaves no temporary file behind.
      EXPECT_EQ(WriteInChild(dir, setting), 0);
      EXPECT_EQ(ReadBytes(dir / "real/run.rst"), NewBytesOf(setting));
      EXPECT_EQ(SurroundingsOf(dir, setting), before);
    }
  }
  RecordProperty("runs", runs);
}

// Every place a write can stop at, one value after another, in place: the
// old bytes each time.
TEST_F(AllOrNothingTest, InPlaceWriteStoppedAtAnyValueKeepsTheOldBytes) {
  const Setting setting = SettingNamed("hard-link");
  ASSERT_TRUE(setting.in_place);
  const fs::path dir = MakeCase(setting);
  const Surroundings before = SurroundingsOf(dir, setting);
  for (std::uint64_t value = 0; value <= kValueCount; ++value) {
    SCOPED_TRACE(value);
    const detail::ScopedWriteFault fault(WriteFault{.first_byte = value * kRecordSize});
    const int code =
        RaisedIoCode([&] { ReplaceRestartFile(Utf8(dir / setting.written), values_); });
    EXPECT_EQ(code, value == kValueCount ? 0 : 101);
    if (value == kValueCount) break;
    EXPECT_EQ(ReadBytes(dir / "real/run.rst"), OldBytes());
    EXPECT_EQ(SurroundingsOf(dir, setting), before);
  }
  EXPECT_EQ(ReadBytes(dir / "real/other.rst"), NewBytes());
}

// Another program turns the name to another file (an 11,500-byte text of
// someone's) between the look and the write: the replace refuses, and
// neither that file nor any other is written; once the way is chosen and
// the file is written through the handle it was read with, the swap
// cannot send the bytes elsewhere.
TEST_F(AllOrNothingTest, NameSwappedBetweenCheckAndWriteWritesNothingElse) {
  const std::vector<unsigned char> victim = CountingBytes(11500);
  for (const Setting& setting : UsableSettings()) {
    for (const ReplaceStep step :
         {ReplaceStep::kTargetRead, ReplaceStep::kSpaceReserved, ReplaceStep::kTempNamed}) {
      SCOPED_TRACE(std::string(setting.what) + ": swap at step " +
                   std::to_string(static_cast<int>(step)));
      const fs::path dir = MakeCase(setting);
      WriteBytes(dir / "victim.txt", victim);
      const fs::path written = dir / setting.written;
      const fs::path moved = written.parent_path() / "moved";
      // Where the file read is after the swap.
      const bool through_link = std::string(setting.written) == "link.rst";
      const fs::path original = through_link ? dir / "real/run.rst" : moved;
      const std::optional<int> code = WriteInChild(dir, setting, [&](Seams& seams) {
        seams.hook.emplace([=](ReplaceStep reached) {
          std::error_code error;  // as nobody, the folder may not let it
          if (reached != step) return;
          fs::rename(written, moved, error);
          if (!error) fs::create_symlink(dir / "victim.txt", written, error);
        });
      });
      ASSERT_TRUE(code.has_value());
      EXPECT_EQ(ReadBytes(dir / "victim.txt"), victim);
      if (!fs::exists(moved)) {  // this way never reached that step
        EXPECT_EQ(*code, 0);
        continue;
      }
      // Past the choice of the way, the file read is the file written: in
      // place through its handle, or by rename over its own name, which a
      // link turned elsewhere does not change.
      const bool written_anyway = step == ReplaceStep::kSpaceReserved ||
                                  (step == ReplaceStep::kTempNamed && through_link);
      EXPECT_EQ(*code, written_anyway ? 0 : 5);
      EXPECT_EQ(ReadBytes(original), written_anyway ? NewBytesOf(setting) : OldBytes());
      EXPECT_EQ(WithoutTemporaryFiles(NamesIn(dir / "real")), NamesIn(dir / "real"));
    }
  }
}

// The check a command makes (only a file of exactly 361 values is
// replaced) holds for the file written, even when the name is swapped for
// a link to another file right after the look: the swap is refused before
// the choice between rename and in place, plain, linked or hard-linked.
TEST_F(AllOrNothingTest, CheckedFileIsTheFileWritten) {
  const ReplaceCheck only_records{kRecordFileSize, [](const TextFileRead& target) {
                                    if (target.outcome != WholeReadOutcome::kRead ||
                                        target.bytes.size() != kRecordFileSize) {
                                      throw std::runtime_error("not a record");
                                    }
                                  }};
  for (const char* what : {"plain-file", "symbolic-link", "hard-link"}) {
    SCOPED_TRACE(what);
    const Setting setting = SettingNamed(what);
    const fs::path dir = MakeCase(setting);
    WriteBytes(dir / "notes.txt", CountingBytes(11500));
    const fs::path written = dir / setting.written;
    const detail::ScopedStepHook swap([&](ReplaceStep step) {
      if (step != ReplaceStep::kTargetRead) return;
      fs::rename(written, dir / "moved.rst");
      fs::create_symlink(dir / "notes.txt", written);
    });
    EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(Utf8(written), values_, only_records); }), 5);
    EXPECT_EQ(ReadBytes(dir / "notes.txt"), CountingBytes(11500));
    // The file checked, now under the name it was moved to.
    EXPECT_EQ(ReadBytes(dir / "moved.rst"), OldBytes());
    EXPECT_EQ(WithoutTemporaryFiles(NamesIn(dir / "real")), NamesIn(dir / "real"));
  }
}

// Two programs writing one linked file at once: each write is whole, so
// the file ends as one of them left it.
TEST_F(AllOrNothingTest, ConcurrentInPlaceWritesNeverMix) {
  const Setting setting = SettingNamed("link-to-hard-linked-file");
  const fs::path dir = MakeCase(setting);
  const std::string path = Utf8(dir / setting.written);
  const std::vector<double> first(kValueCount, 1.0);
  const std::vector<double> second(kValueCount, 2.0);
  const auto writer = [&](const std::vector<double>& values) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (int k = 0; k < 50; ++k) {
        if (RaisedIoCode([&] { ReplaceRestartFile(path, values); }) != 0) ::_exit(1);
      }
      ::_exit(0);
    }
    return child;
  };
  const pid_t children[] = {writer(first), writer(second)};
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto bytes = ReadBytes(dir / "real/other.rst");
  EXPECT_TRUE(bytes == FileOfValues(first) || bytes == FileOfValues(second));
}

// A file-size limit (ulimit -f) below the new length: the write fails as a
// full disk instead of the signal ending the process half-way, and the old
// bytes stay, in place, by rename and for a new file.
TEST_F(AllOrNothingTest, FileSizeLimitIsAFullDisk) {
  for (const Setting& setting : UsableSettings()) {
    if (setting.as_nobody || setting.text) continue;
    SCOPED_TRACE(setting.what);
    const fs::path dir = MakeCase(setting);
    const Surroundings before = SurroundingsOf(dir, setting);
    const std::optional<int> code = WriteInChild(dir, setting, [](Seams&) {
      ::signal(SIGXFSZ, SIG_DFL);  // as a shell starts a program
      const rlimit limit{1000, 1000};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(code, 101);
    EXPECT_EQ(ReadBytes(dir / "real/run.rst"), OldBytes());
    EXPECT_EQ(SurroundingsOf(dir, setting), before);
  }
  const std::optional<int> created = InChild([&] {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return RaisedIoCode([&] { ReplaceRestartFile(Name("new.rst"), values_); });
  });
  EXPECT_EQ(created, 101);
  EXPECT_FALSE(fs::exists(Path("new.rst")));
}

// A new file through a link to a missing one is created whole in the
// folder the link leads to, or not at all: a kill before it has its name
// leaves no file, so that the next run is not stopped by an empty one.
TEST_F(AllOrNothingTest, CreateThroughDanglingLinkIsWholeOrNothing) {
  for (const bool named : {false, true}) {
    for (const ReplaceStep step : {ReplaceStep::kTempWritten, ReplaceStep::kTempNamed}) {
      SCOPED_TRACE(std::string(named ? "named " : "unnamed ") + "kill at step " +
                   std::to_string(static_cast<int>(step)));
      const fs::path dir = Path("dangling-" + std::to_string(cases_++));
      fs::create_directories(dir / "runs");
      fs::create_symlink("runs/run42.rst", dir / "current.rst");
      fs::create_symlink("current.rst", dir / "latest.rst");  // a chain of two
      const Setting setting{"dangling", "latest.rst", [](const fs::path&) {}, false, false};
      const std::optional<int> code = WriteInChild(dir, setting, [&](Seams& seams) {
        if (named) seams.named_only.emplace();
        seams.hook.emplace([step](ReplaceStep reached) {
          if (reached == step) ::raise(SIGKILL);
        });
      });
      EXPECT_FALSE(code.has_value() && *code != 0) << *code;
      const bool killed = !code.has_value();
      EXPECT_EQ(fs::exists(dir / "runs/run42.rst"), !killed);
      EXPECT_EQ(WithoutTemporaryFiles(NamesIn(dir / "runs")),
                killed ? std::set<std::string>{} : std::set<std::string>{"run42.rst"});
      EXPECT_EQ(WriteInChild(dir, setting), 0);
      EXPECT_EQ(ReadBytes(dir / "runs/run42.rst"), NewBytes());
      EXPECT_EQ(NamesIn(dir / "runs"), std::set<std::string>{"run42.rst"});
      EXPECT_EQ(NamesIn(dir), (std::set<std::string>{"current.rst", "latest.rst", "runs"}));
      EXPECT_EQ(fs::read_symlink(dir / "current.rst"), "runs/run42.rst");
    }
  }
}

// A path beyond the system's own limit (PATH_MAX) goes to it whole and is
// refused as too long, never cut to another name.
TEST_F(PosixReplaceTest, PathBeyondTheSystemLimitIsRefusedAsTooLong) {
  // Made, and removed, one folder at a time: no call may take the whole path.
  const std::string part(200, 'd');
  std::vector<int> folders = {::open(folder_.c_str(), O_PATH | O_DIRECTORY)};
  std::string path = Utf8(folder_);
  for (int depth = 0; depth < 25; ++depth) {
    ASSERT_EQ(::mkdirat(folders.back(), part.c_str(), 0755), 0);
    folders.push_back(::openat(folders.back(), part.c_str(), O_PATH | O_DIRECTORY));
    path += "/" + part;
  }
  path += "/run.rst";
  ASSERT_GT(path.size(), static_cast<std::size_t>(PATH_MAX));
  EXPECT_EQ(RaisedIoCode([&] { ReplaceRestartFile(path, values_); }), 3);
  EXPECT_EQ(RaisedIoCode([&] { ReadWholeRestartFile(path, kValueCount); }), 3);
  EXPECT_EQ(OpenCode(path), 3);
  for (std::size_t k = folders.size() - 1; k > 0; --k) {
    ::close(folders[k]);
    EXPECT_EQ(::unlinkat(folders[k - 1], part.c_str(), AT_REMOVEDIR), 0);  // nothing was left
  }
  ::close(folders[0]);
}

// Leftovers of killed runs are removed, once their process is gone, the
// first time a run writes in their folder: not the files of a process that
// still runs, of this one, of another process id space (a container or
// machine sharing the folder, whose ids mean nothing here), nor any file of
// another shape.
TEST_F(PosixReplaceTest, StaleTemporaryFilesOfGoneProcessesOnly) {
  const std::uint32_t space = detail::OwnProcessSpace();
  const pid_t live = ::fork();
  if (live == 0) {
    ::pause();
    ::_exit(0);
  }
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const auto name = [](std::uint32_t in_space, pid_t process) {
    return detail::TempFileName(".restart-", in_space, static_cast<std::uint32_t>(process));
  };
  struct Case {
    const char* what;
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {"a gone process", name(space, dead), true},
      {"a process that still runs", name(space, live), false},
      {"another process id space", name(space ^ 1, dead), false},
      {"the shape of an older version, without a space",
       ".restart-" + std::to_string(dead) + "-0.tmp", false},
      {"another prefix",
       detail::TempFileName("~restart-", space, static_cast<std::uint32_t>(dead)), false},
      {"another suffix", name(space, dead) + "x", false},
      {"a note", ".restart-notes.tmp", false},
  };
  std::set<std::string> kept = {"run.rst"};
  for (const Case& c : cases) {
    WriteBytes(Path(c.name), CountingBytes(3));
    if (!c.removed) kept.insert(c.name);
  }
  // This process has written here before, so a fresh run looks: a child.
  const std::string later = name(space, dead);
  const std::optional<int> code = InChild([&] {
    const int first = RaisedIoCode([&] { ReplaceRestartFile(Name("run.rst"), values_); });
    WriteBytes(Path(later), CountingBytes(3));  // one look per folder and run
    return first + RaisedIoCode([&] { ReplaceRestartFile(Name("run.rst"), values_); });
  });
  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);
  EXPECT_EQ(code, 0);
  kept.insert(later);
  EXPECT_EQ(NamesIn(folder_), kept);
}

// A process in a pid namespace of its own (a container) names its
// temporary files in another space than this one.
TEST_F(PosixReplaceTest, AnotherPidNamespaceIsAnotherSpace) {
  const std::uint32_t here = detail::OwnProcessSpace();
  const std::optional<int> differs = InChild([here] {
    if (::unshare(CLONE_NEWPID) != 0) return -1;
    const std::optional<int> inner =
        InChild([here] { return detail::OwnProcessSpace() != here ? 1 : 0; });
    return inner.value_or(-1);
  });
  if (differs == -1) GTEST_SKIP() << "no pid namespace of its own here";
  EXPECT_EQ(differs, 1);
}

}  // namespace
}  // namespace restart
