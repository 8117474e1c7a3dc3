/*
 * Splits a PATH value at each semicolon and compares each entry to a folder case-insensitively,
 * after dropping one pair of surrounding quotes and any trailing slashes or backslashes. WithEntry
 * appends the folder only when no entry matches. WithoutEntry rejoins the entries that don't match
 * with single semicolons.
 */
#include "packaging/windows/path_list.h"

#include <cwctype>
#include <vector>

namespace restart::installer {
namespace {

std::wstring Bare(std::wstring entry) {
  if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') {
    entry = entry.substr(1, entry.size() - 2);
  }
  while (entry.size() > 1 && (entry.back() == L'\\' || entry.back() == L'/')) entry.pop_back();
  return entry;
}

std::vector<std::wstring> Entries(const std::wstring& path) {
  std::vector<std::wstring> entries;
  std::size_t start = 0;
  for (std::size_t end; (end = path.find(L';', start)) != std::wstring::npos; start = end + 1) {
    entries.push_back(path.substr(start, end - start));
  }
  // The text after the last semicolon is always an entry, so "a;" gives "a" and "", and an empty
  // path gives one empty entry, which never matches because NamesFolder refuses empty text.
  entries.push_back(path.substr(start));
  return entries;
}

}  // namespace

bool NamesFolder(const std::wstring& entry, const std::wstring& folder) {
  const std::wstring a = Bare(entry);
  const std::wstring b = Bare(folder);
  if (a.size() != b.size() || a.empty()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

std::wstring WithEntry(const std::wstring& path, const std::wstring& folder) {
  for (const std::wstring& entry : Entries(path)) {
    if (NamesFolder(entry, folder)) return path;
  }
  if (path.empty() || path.back() == L';') return path + folder;
  return path + L';' + folder;
}

std::wstring WithoutEntry(const std::wstring& path, const std::wstring& folder) {
  std::wstring kept;
  bool first = true;
  for (const std::wstring& entry : Entries(path)) {
    if (NamesFolder(entry, folder)) continue;
    if (!first) kept += L';';
    kept += entry;
    first = false;
  }
  return kept;
}

}  // namespace restart::installer
