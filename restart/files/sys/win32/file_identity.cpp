/*
 * Tells files apart by volume serial number and file index. A name is opened briefly to get a
 * handle; the two Is functions compare a fresh identity with a stored one.
 */
#include "restart/files/sys/win32/file_identity.h"

namespace restart::detail {

bool IdentityOfHandle(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) return false;
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
              information.nFileIndexLow};
  return true;
}

bool IdentityOfName(const std::wstring& name, bool follow_links, FileIdentity& identity) {
  // Backup semantics let a folder open. The reparse flag opens the link itself.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE handle =
      ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityOfHandle(handle, identity);
  ::CloseHandle(handle);
  return known;
}

bool HandleIsFile(HANDLE handle, const FileIdentity& identity) {
  FileIdentity now;
  return IdentityOfHandle(handle, now) && now == identity;
}

bool NameIsFile(const std::wstring& name, bool follow_links, const FileIdentity& identity) {
  FileIdentity now;
  return IdentityOfName(name, follow_links, now) && now == identity;
}

}  // namespace restart::detail
