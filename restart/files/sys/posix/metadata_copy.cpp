#include "restart/files/sys/posix/metadata_copy.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "restart/files/sys/posix/robust.h"

namespace restart::detail {
namespace {

// The names of the extended attributes of `fd` (the POSIX ACLs among
// them: system.posix_acl_access); none where the file system has none.
std::optional<std::vector<std::string>> AttributeNames(int fd) {
  for (;;) {
    const ssize_t size = RobustFlistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::vector<std::string>{};
      return std::nullopt;
    }
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = size == 0 ? 0 : RobustFlistxattr(fd, list.data(), list.size());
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
  const auto wanted = AttributeNames(from);
  const auto present = AttributeNames(to);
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

// Gives `temp` what the target has beside its bytes: owner and group (where
// the user may give them), extended attributes and ACLs, then the mode
// (last, as changing the owner clears the set-id bits). False when any of
// them cannot be given.
bool KeepWhatTheTargetHas(int temp, int target) {
  struct stat info {};
  struct stat now {};
  if (::fstat(target, &info) != 0 || ::fstat(temp, &now) != 0) return false;
  if ((now.st_uid != info.st_uid || now.st_gid != info.st_gid) &&
      RobustFchown(temp, info.st_uid, info.st_gid) != 0) {
    return false;
  }
  if (!CopyAttributes(target, temp)) return false;
  return RobustFchmod(temp, info.st_mode & 07777) == 0;
}

}  // namespace restart::detail
