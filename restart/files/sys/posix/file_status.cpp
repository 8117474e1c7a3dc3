/*
 * Tells whether a name still holds a file the replace has open by comparing the device and inode
 * of a fresh stat with that file's; a failed stat answers false.
 */
#include "restart/files/sys/posix/file_status.h"

#include <fcntl.h>

namespace restart::detail {
namespace {

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool PathLeadsToFile(const std::string& path, const struct stat& file) {
  struct stat now {};
  return ::stat(path.c_str(), &now) == 0 && SameInode(now, file);
}

bool EntryIsFile(int folder, const std::string& name, const struct stat& file) {
  struct stat entry {};
  // AT_SYMLINK_NOFOLLOW stats the entry itself, so a link to the file, or any entry that is not a
  // regular file, answers false.
  return ::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(entry.st_mode) && SameInode(entry, file);
}

}  // namespace restart::detail
