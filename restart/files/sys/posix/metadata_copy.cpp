#include "restart/files/sys/posix/metadata_copy.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "restart/files/sys/posix/robust.h"
#include "restart/files/sys/replace_hooks.h"

namespace restart::detail {
namespace {

// flistxattr of the target, which a test may make fail (replace_hooks.h).
ssize_t ListTargetAttributes(int fd, char* names, std::size_t size) {
  if (const int fault = AttributeListFault()) {
    errno = fault;
    return -1;
  }
  return RobustFlistxattr(fd, names, size);
}

// Whose attributes are listed: a file system that will not list them may
// still hold them (some FUSE file systems do), so only the temporary file's
// own, which the replace made, may be taken as none.
enum class Listed { kTarget, kTemp };

// The names of the extended attributes of `fd` (the POSIX ACLs among
// them: system.posix_acl_access); nothing when they cannot be listed.
std::optional<std::vector<std::string>> AttributeNames(int fd, Listed whose) {
  for (;;) {
    const ssize_t size = whose == Listed::kTarget ? ListTargetAttributes(fd, nullptr, 0)
                                                  : RobustFlistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP && whose == Listed::kTemp) return std::vector<std::string>{};
      return std::nullopt;
    }
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = size == 0                     ? 0
                        : whose == Listed::kTarget ? ListTargetAttributes(fd, list.data(), list.size())
                                                   : RobustFlistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // one was added meanwhile
    if (got < 0) return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
      const std::size_t end = list.find('\0', start);
      names.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    return names;
  }
}

std::optional<std::string> AttributeValue(int fd, const std::string& name) {
  for (;;) {
    const ssize_t size = RobustFgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got =
        size == 0 ? 0 : RobustFgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (got < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(got));
    return value;
  }
}

// Makes the extended attributes of `to` those of `from`, exactly: an ACL
// that `to` got from its folder's default ACL and `from` lacks would change
// who may use the file.
bool CopyAttributes(int from, int to) {
  const auto wanted = AttributeNames(from, Listed::kTarget);
  const auto present = AttributeNames(to, Listed::kTemp);
  if (!wanted || !present) return false;
  for (const std::string& name : *wanted) {
    const auto value = AttributeValue(from, name);
    if (!value || RobustFsetxattr(to, name.c_str(), value->data(), value->size()) != 0) {
      return false;
    }
  }
  for (const std::string& name : *present) {
    if (std::find(wanted->begin(), wanted->end(), name) != wanted->end()) continue;
    if (RobustFremovexattr(to, name.c_str()) != 0) return false;
  }
  return true;
}

}  // namespace

bool KeepWhatTheTargetHas(int temp, int target) {
  struct stat info {};
  struct stat now {};
  if (::fstat(target, &info) != 0 || ::fstat(temp, &now) != 0) return false;
  if ((now.st_uid != info.st_uid || now.st_gid != info.st_gid) &&
      RobustFchown(temp, info.st_uid, info.st_gid) != 0) {
    return false;
  }
  if (!CopyAttributes(target, temp)) return false;
  // With the ACL copied first, the group bits are its mask, as the target
  // has them; the mode is checked all the same, so that a rename never
  // widens who may use the file.
  struct stat given {};
  return RobustFchmod(temp, info.st_mode & 07777) == 0 && ::fstat(temp, &given) == 0 &&
         (given.st_mode & 07777) == (info.st_mode & 07777);
}

}  // namespace restart::detail
