// The all-or-nothing writer on POSIX systems: a temporary file beside the
// target, fsync, then rename over the target.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "restart/native_file.h"
#include "restart/posix/errno_table.h"
#include "restart/posix/robust.h"
#include "restart/windows_errors.h"

namespace restart::detail {
namespace {

constexpr std::uint32_t kAccessDenied = windows_error::kAccessDenied;
constexpr int kMaxLinkHops = 40;

std::uint32_t LastError(const std::string& path) {
  return WindowsErrorFromErrno(errno, path);
}

// Follows `path` through links to the file that would be written; a link to
// a missing file gives that file's path.
std::uint32_t ResolveLinks(std::string& path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return LastError(path);
    if (static_cast<std::size_t>(length) >= target.size()) continue;  // grew: retry
    target.resize(static_cast<std::size_t>(length));
    path = (target.front() == '/') ? target : FolderOf(path) + "/" + target;
  }
  return WindowsErrorFromErrno(ELOOP, path);
}

struct Target {
  bool exists = false;
  struct stat info {};
};

// The create failures, found before anything is written.
std::uint32_t CheckTarget(const std::string& path, Target& target) {
  if (::stat(path.c_str(), &target.info) != 0) {
    if (errno != ENOENT) return LastError(path);
    const std::uint32_t error = LastError(path);
    return error == 2 ? 0 : error;  // only a missing folder stops a new file
  }
  target.exists = true;
  const mode_t mode = target.info.st_mode;
  // A device or pipe would be replaced by a plain file: refuse it.
  if (!S_ISREG(mode)) return kAccessDenied;
  if (IsReadOnly(mode)) return kAccessDenied;
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return LastError(path);
  return 0;
}

std::string TempName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + (folder.back() == '/' ? "" : "/") + ".restart-" +
         std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

std::uint32_t CreateTemp(const std::string& folder, const Target& target,
                         std::string& temp, int& fd) {
  // A new file gets 0666 less the umask, as a plain create does; the copy of
  // an existing file starts private and gets its mode below.
  const mode_t mode = target.exists ? 0600 : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = TempName(folder);
    fd = RobustOpen(temp.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return LastError(temp);
  }
  return kAccessDenied;
}

std::uint32_t KeepOwnerAndMode(int fd, const Target& target) {
  if (!target.exists) return 0;
  // Only root can give the file back to another owner; anyone else keeps it.
  if (target.info.st_uid != ::geteuid() || target.info.st_gid != ::getegid()) {
    (void)RobustFchown(fd, target.info.st_uid, target.info.st_gid);
  }
  if (RobustFchmod(fd, target.info.st_mode & 07777) != 0) return LastError({});
  return 0;
}

std::uint32_t WriteTemp(int fd, const Target& target, const ContentWriter& write) {
  if (const std::uint32_t error = write(fd)) return error;
  if (const std::uint32_t error = KeepOwnerAndMode(fd, target)) return error;
  if (RobustFsync(fd) != 0) return LastError({});
  return 0;
}

void SyncFolder(const std::string& folder) {
  // Makes the rename itself durable; a failure here loses nothing written.
  const int fd = RobustOpen(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  (void)RobustFsync(fd);
  CloseOnce(fd);
}

}  // namespace

std::uint32_t ReplaceNative(const std::string& path, const ContentWriter& write) {
  std::string real = path;
  if (const std::uint32_t error = ResolveLinks(real)) return error;
  Target target;
  if (const std::uint32_t error = CheckTarget(real, target)) return error;

  const std::string folder = FolderOf(real);
  std::string temp;
  int fd = -1;
  if (const std::uint32_t error = CreateTemp(folder, target, temp, fd)) return error;

  std::uint32_t error = WriteTemp(fd, target, write);
  if (CloseOnce(fd) != 0 && error == 0) error = LastError(temp);
  if (error == 0 && ::rename(temp.c_str(), real.c_str()) != 0) error = LastError(real);
  if (error != 0) {
    ::unlink(temp.c_str());
    return error;
  }
  SyncFolder(folder);
  return 0;
}

}  // namespace restart::detail
