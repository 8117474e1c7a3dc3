// Internal to the Win32 layer: which file a handle or name is, by its
// volume and its index on that volume, as POSIX has device and inode.
#pragma once

#include <windows.h>

#include <string>

namespace restart::detail {

struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  bool operator==(const FileIdentity&) const = default;
};

// False when the system does not say.
bool IdentityOfHandle(HANDLE handle, FileIdentity& identity);

// The file `name` (a system name, WideName) is now: the file a link leads
// to, or, with `follow_links` false, the link itself. Asks for no access,
// so that no other program's sharing mode stands in the way; a folder
// opens too. False when there is no such file.
bool IdentityOfName(const std::wstring& name, bool follow_links, FileIdentity& identity);

// The two ways the replace asks whether it still has the file it opened,
// `identity`: through a handle, and through a name (IdentityOfName). False
// also when the system does not say.
bool HandleIsFile(HANDLE handle, const FileIdentity& identity);
bool NameIsFile(const std::wstring& name, bool follow_links, const FileIdentity& identity);

}  // namespace restart::detail
