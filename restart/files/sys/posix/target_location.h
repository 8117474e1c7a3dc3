// Internal to the POSIX layer: the replace's target, opened through links
// as the kernel follows them for this user, and the entry that holds its
// own name, which a rename would replace.
#pragma once

#include <sys/stat.h>

#include <string>

#include "restart/files/sys/posix/errno_path.h"
#include "restart/files/sys/posix/unique_fd.h"
#include "restart/files/sys/system_file.h"

namespace restart::detail {

// The existing target, open on the file the path leads to.
struct Target {
  UniqueFd fd;
  struct stat info {};
  // False for a file the user may write but not read: its old bytes cannot
  // be read back, so it is replaced by rename or not at all.
  bool readable = true;
  // Why the file cannot be opened for writing, when it is open only to be
  // looked at: the replace fails so after the caller's check.
  Errno unwritable;
};

// Opens the existing target for reading and writing, without truncation,
// through links as the kernel follows them for this user. Done with
// `target.fd` invalid when nothing of that name exists (ENOENT: a missing
// file, or a link to one). With `looked_at`, a file that cannot be opened
// for writing is opened for reading, so that the caller's check sees it
// first (`target.unwritable`): a file that is no restart file says more
// than "Access denied", as a read of it would.
WindowsError OpenExistingTarget(const std::string& path, bool looked_at, Target& target);

// Where the open target has its own name: a folder and the name in it.
struct Place {
  UniqueFd folder;
  std::string base;
};

enum class Located {
  kFound,    // `place` is the entry of the open target
  kUnknown,  // the system does not say where its name is: it is written in place
  kSwapped,  // the path no longer leads to the file that was opened and read
};

// True when `base` in `folder` is the open target itself, not a link to it.
bool EntryIsTarget(int folder, const std::string& base, const Target& target);

// Finds the entry to rename over: the path's own one, or, where the path
// is a link, the one that the kernel followed it to.
Located LocateTarget(const std::string& path, const Target& target, Place& place);

// True when a rename over `place` keeps every name of the open target: it
// has no other name, and it sits on the folder's device (not mounted on
// its own from elsewhere).
bool RenameKeepsNames(const Place& place, const Target& target);

}  // namespace restart::detail
