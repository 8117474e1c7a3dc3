#include "restart/files/sys/posix/create_whole.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

#include "restart/files/sys/posix/errno_path.h"
#include "restart/files/sys/posix/file_status.h"
#include "restart/files/sys/posix/path_parts.h"
#include "restart/files/sys/posix/posix_system_file.h"
#include "restart/files/sys/posix/robust.h"
#include "restart/files/sys/posix/temp_files.h"
#include "restart/files/sys/posix/unique_fd.h"
#include "restart/files/sys/shared_replace.h"

namespace restart::detail {
namespace {

constexpr WindowsError kAccessDenied = windows_error::kAccessDenied;

// The most links followed from one name, as the kernel counts (ELOOP).
constexpr int kMaxLinkHops = 40;

// A new file `base` in `folder`, through a temporary file there: a plain
// create's mode, and a name that nothing may have taken meanwhile.
class NewFileTemp final : public TempForNewFile {
 public:
  NewFileTemp(int folder, const std::string& base, const std::string& path, struct stat& created)
      : folder_(folder), base_(base), path_(path), created_(created), temp_(folder) {}

  Decided Make() override {
    RemoveStaleTemps(folder_);
    // The mode of a plain create: 0666 less the umask (or the folder's
    // default ACL).
    if (const Errno error = temp_.Create(0666)) return Reported(error, path_);
    file_.emplace(temp_.Fd(), path_);
    return kDone;
  }
  SystemFile& File() override { return *file_; }
  Decided TakeName() override {
    if (const Errno error = temp_.TakeNewName(base_)) {
      if (error.number == EEXIST) return std::nullopt;
      return Reported(error, path_);
    }
    if (::fstat(temp_.Fd(), &created_) != 0) return Reported(LastErrno(), path_);
    SyncFolder(folder_);
    return kDone;
  }

 private:
  int folder_;
  const std::string& base_;
  const std::string& path_;
  struct stat& created_;
  Temp temp_;
  std::optional<PosixSystemFile> file_;
};

// The text of the link `base` in `folder`; empty when it is no link (any
// more).
std::string LinkText(int folder, const std::string& base) {
  std::string text(PATH_MAX, '\0');
  const ssize_t length = RobustReadLinkAt(folder, base.c_str(), text.data(), text.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return {};
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace

Decided CreateNew(int folder, const std::string& base, std::string_view contents,
                  const std::string& path, struct stat& created) {
  NewFileTemp temp(folder, base, path, created);
  return CreateByTemp(temp, contents);
}

Decided CreateThroughLink(const std::string& path, int folder, const std::string& base,
                          std::string_view contents) {
  // The kernel follows the whole chain first, with the checks it makes for
  // this user (search rights, protected links): only a missing end may be
  // followed by the lookups below.
  struct stat seen {};
  if (::stat(path.c_str(), &seen) == 0) return std::nullopt;  // created meanwhile
  if (errno != ENOENT) return Reported(LastErrno(), path);
  UniqueFd here(RobustOpenAt(folder, ".", kFolderFlags));
  std::string name = base;
  for (int hop = 0; hop < kMaxLinkHops && here.Valid(); ++hop) {
    const std::string text = LinkText(here.Get(), name);
    if (text.empty()) return std::nullopt;
    UniqueFd next(RobustOpenAt(here.Get(), FolderOf(text).c_str(), kFolderFlags));
    if (!next.Valid()) {
      const bool missing = errno == ENOENT || errno == ENOTDIR;
      return missing ? windows_error::kPathNotFound : Reported(LastErrno(), path);
    }
    name = BaseOf(text);
    if (name.empty() || name == "." || name == "..") return kAccessDenied;  // a folder
    struct stat entry {};
    if (::fstatat(next.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISLNK(entry.st_mode)) return std::nullopt;  // created meanwhile
      here = std::move(next);
      continue;
    }
    if (errno != ENOENT) return Reported(LastErrno(), path);
    struct stat created {};
    const Decided done = CreateNew(next.Get(), name, contents, path, created);
    if (!done || *done != kDone) return done;
    // The link may have been turned elsewhere meanwhile: then the file made
    // is no file of the path's, and goes again.
    if (PathLeadsToFile(path, created)) return kDone;
    if (EntryIsFile(next.Get(), name, created)) (void)::unlinkat(next.Get(), name.c_str(), 0);
    return kAccessDenied;
  }
  return windows_error::kCantResolveFilename;  // too many links
}

}  // namespace restart::detail
