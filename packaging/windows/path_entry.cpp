// restart-path-entry.exe add|remove FOLDER: puts FOLDER at the end of the
// user's PATH (HKCU\Environment, Path) or takes it out, every other entry
// kept as it was, the value's type (REG_EXPAND_SZ keeps %VARIABLES%) too,
// at any length; then tells the running programs that the environment
// changed. Run by the installer and the uninstaller, whose own strings would
// cut a PATH longer than 1024 characters.
// Exit status: 0 when PATH changed, 1 when there was nothing to change
// (already there, or not there), 2 when it could not be read or written.
#include <windows.h>

#include <string>
#include <vector>

#include "packaging/windows/path_list.h"

namespace {

constexpr int kChanged = 0;
constexpr int kUnchanged = 1;
constexpr int kFailed = 2;

int Edit(bool add, const std::wstring& folder) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return kFailed;
  }
  DWORD type = REG_EXPAND_SZ;
  DWORD bytes = 0;
  std::wstring path;
  LSTATUS status = RegQueryValueExW(key, L"Path", nullptr, &type, nullptr, &bytes);
  if (status == ERROR_SUCCESS) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      RegCloseKey(key);
      return kFailed;  // not a list of folders: leave it to its owner
    }
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    status = RegQueryValueExW(key, L"Path", nullptr, &type,
                              reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    if (status != ERROR_SUCCESS) {
      RegCloseKey(key);
      return kFailed;
    }
    path.assign(buffer.data(), bytes / sizeof(wchar_t));
    while (!path.empty() && path.back() == L'\0') path.pop_back();
  } else if (status == ERROR_FILE_NOT_FOUND) {
    type = REG_EXPAND_SZ;
  } else {
    RegCloseKey(key);
    return kFailed;
  }

  const std::wstring edited = add ? restart::installer::WithEntry(path, folder)
                                  : restart::installer::WithoutEntry(path, folder);
  if (edited == path) {
    RegCloseKey(key);
    return kUnchanged;
  }
  if (edited.empty()) {
    status = RegDeleteValueW(key, L"Path");  // nothing but ours was there
  } else {
    status = RegSetValueExW(key, L"Path", 0, type, reinterpret_cast<const BYTE*>(edited.c_str()),
                            static_cast<DWORD>((edited.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return kFailed;
  // Explorer and the consoles it starts read the new PATH from then on.
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                      reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG, 5000, nullptr);
  return kChanged;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return kFailed;
  const std::wstring action = argv[1];
  const std::wstring folder = argv[2];
  if (folder.empty() || folder.find(L';') != std::wstring::npos) return kFailed;
  if (action == L"add") return Edit(true, folder);
  if (action == L"remove") return Edit(false, folder);
  return kFailed;
}
