#include "restart/files/sys/posix/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <utility>

#include "restart/files/sys/posix/file_status.h"
#include "restart/files/sys/posix/robust.h"
#include "restart/files/sys/replace_hooks.h"
#include "restart/files/sys/temp_name.h"

namespace restart::detail {
namespace {

// The temporary files' prefix; a leading dot keeps them out of listings.
constexpr std::string_view kTempPrefix = ".restart-";

std::uint32_t OwnProcess() { return static_cast<std::uint32_t>(::getpid()); }

// A fresh name for a temporary file of this process.
std::string TempName() { return TempFileName(kTempPrefix, OwnProcessSpace(), OwnProcess()); }

// A folder's identity, whatever path led to it.
std::string FolderKey(int folder) {
  struct stat info {};
  if (::fstat(folder, &info) != 0) return {};
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

bool UnnamedTempsUsable() {
  // An unnamed file is named through /proc; AT_EMPTY_PATH would need a
  // capability that most users lack.
  static const bool proc_there = ::access("/proc/self/fd", X_OK) == 0;
  return proc_there && !NamedTempsOnly();
}

}  // namespace

void RemoveStaleTemps(int folder) {
  const std::string key = FolderKey(folder);
  if (key.empty() || !FirstLookInFolder(key, OwnProcess())) return;
  UniqueFd listing(RobustOpenAt(folder, ".", O_RDONLY | O_DIRECTORY));
  if (!listing.Valid()) return;  // an unreadable folder: nothing to be done
  DIR* const entries = ::fdopendir(listing.Get());
  if (entries == nullptr) return;
  listing.Release();
  const std::uint32_t space = OwnProcessSpace();
  while (const dirent* entry = ::readdir(entries)) {
    const auto owner = static_cast<pid_t>(TempFileProcess(entry->d_name, kTempPrefix, space));
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    (void)::unlinkat(::dirfd(entries), entry->d_name, 0);
  }
  ::closedir(entries);
}

void SyncFolder(int folder) {
  // Makes the new name itself durable; a failure here loses nothing written.
  const UniqueFd sync(RobustOpenAt(folder, ".", O_RDONLY | O_DIRECTORY));
  if (sync.Valid()) (void)RobustFsync(sync.Get());
}

Temp::~Temp() {
  if (!name_.empty()) (void)::unlinkat(folder_, name_.c_str(), 0);
}

Errno Temp::Create(mode_t mode) {
#ifdef O_TMPFILE
  if (UnnamedTempsUsable()) {
    file_.Reset(RobustOpenAt(folder_, ".", O_TMPFILE | O_RDWR, mode));
    if (file_.Valid()) return {};
    // Older kernels (EISDIR) and some file systems offer none.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return LastErrno();
  }
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempName();
    file_.Reset(RobustOpenAt(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL, mode));
    if (file_.Valid()) {
      name_ = std::move(name);
      return {};
    }
    if (errno != EEXIST) return LastErrno();
  }
  return {EEXIST};
}

Errno Temp::GiveTempName() {
  if (!name_.empty()) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempName();
    const Errno error = LinkUnnamed(name);
    if (!error) name_ = std::move(name);
    if (error.number != EEXIST) return error;
  }
  return {EEXIST};
}

Errno Temp::RenameOver(const std::string& base) {
  if (RobustRenameAt(folder_, name_.c_str(), folder_, base.c_str()) != 0) return LastErrno();
  name_.clear();
  return {};
}

Errno Temp::ExchangeWith(const std::string& base) {
#ifdef RENAME_EXCHANGE
  if (RobustRenameAt2(folder_, name_.c_str(), folder_, base.c_str(), RENAME_EXCHANGE) != 0) {
    return LastErrno();
  }
  return {};
#else
  (void)base;
  return {EINVAL};
#endif
}

bool Temp::NameHolds(const struct stat& file) const { return EntryIsFile(folder_, name_, file); }

bool Temp::NameHoldsItself() const {
  struct stat itself {};
  return ::fstat(file_.Get(), &itself) == 0 && NameHolds(itself);
}

Errno Temp::TakeNewName(const std::string& base) {
  if (name_.empty()) return LinkUnnamed(base);
#ifdef RENAME_NOREPLACE
  if (RobustRenameAt2(folder_, name_.c_str(), folder_, base.c_str(), RENAME_NOREPLACE) == 0) {
    name_.clear();
    return {};
  }
  // A file system without the flag gets a link and an unlink, which no
  // more replace a name than the flag does.
  if (errno != EINVAL && errno != ENOSYS) return LastErrno();
#endif
  if (RobustLinkAt(folder_, name_.c_str(), folder_, base.c_str(), 0) != 0) return LastErrno();
  return {};  // the temporary name goes when this is dropped
}

Errno Temp::LinkUnnamed(const std::string& name) const {
  const std::string self = "/proc/self/fd/" + std::to_string(file_.Get());
  if (RobustLinkAt(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return LastErrno();
  }
  return {};
}

}  // namespace restart::detail
