// The installer's PATH edit: one entry added or taken out, every other
// character of the user's PATH kept.
#include "packaging/windows/path_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using restart::installer::NamesFolder;
using restart::installer::WithEntry;
using restart::installer::WithoutEntry;

const std::wstring kFolder = L"C:\\Users\\ann\\AppData\\Local\\Programs\\Restart Reader";

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(PathList, AddsTheFolderOnceAtTheEnd) {
  struct Case {
    std::wstring path;
    std::wstring expected;
  } const cases[] = {
      {L"", kFolder},
      {L"C:\\bin", L"C:\\bin;" + kFolder},
      {L"C:\\bin;", L"C:\\bin;" + kFolder},
      // %VARIABLES% and empty entries stay as they are.
      {L"%USERPROFILE%\\bin;;D:\\x", L"%USERPROFILE%\\bin;;D:\\x;" + kFolder},
      // Already there, in another spelling: nothing added.
      {L"C:\\bin;" + kFolder, L"C:\\bin;" + kFolder},
      {L"c:\\users\\ANN\\appdata\\local\\programs\\restart reader\\;C:\\bin",
       L"c:\\users\\ANN\\appdata\\local\\programs\\restart reader\\;C:\\bin"},
      {L"\"" + kFolder + L"\"", L"\"" + kFolder + L"\""},
      // A folder whose name only begins like it is another folder.
      {kFolder + L" 2", kFolder + L" 2;" + kFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    EXPECT_EQ(Narrow(WithEntry(c.path, kFolder)), Narrow(c.expected));
  }
}

TEST(PathList, RemovesEveryEntryOfTheFolderAndNothingElse) {
  struct Case {
    std::wstring path;
    std::wstring expected;
  } const cases[] = {
      {kFolder, L""},
      {L"C:\\bin;" + kFolder, L"C:\\bin"},
      {kFolder + L";C:\\bin", L"C:\\bin"},
      {L"a;" + kFolder + L";b;" + kFolder + L"\\", L"a;b"},
      {L"a;;b;" + kFolder, L"a;;b"},
      {L"a;b", L"a;b"},
      {L"", L""},
      {kFolder + L" 2;" + kFolder, kFolder + L" 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    EXPECT_EQ(Narrow(WithoutEntry(c.path, kFolder)), Narrow(c.expected));
  }
}

// A PATH of thousands of characters (where the installer's own strings
// would stop at 1024) comes back whole after an add and a remove.
TEST(PathList, KeepsALongPathWhole) {
  std::wstring path;
  for (int i = 0; path.size() < 6000; ++i) path += L"D:\\tools\\package" + std::to_wstring(i) + L"\\bin;";
  path += L"%SystemRoot%\\system32";
  const std::wstring added = WithEntry(path, kFolder);
  EXPECT_EQ(added, path + L";" + kFolder);
  EXPECT_EQ(WithoutEntry(added, kFolder), path);
}

TEST(PathList, NamesTheFolderInAnySpelling) {
  EXPECT_TRUE(NamesFolder(L"C:\\Apps\\RR\\", L"c:\\apps\\rr"));
  EXPECT_TRUE(NamesFolder(L"\"C:\\Apps\\RR\"", L"C:\\Apps\\RR"));
  EXPECT_FALSE(NamesFolder(L"C:\\Apps\\RR2", L"C:\\Apps\\RR"));
  EXPECT_FALSE(NamesFolder(L"", L"C:\\Apps\\RR"));
}

}  // namespace
