// The folder list of a PATH value ("C:\a;%USERPROFILE%\b;..."), edited by
// one entry without touching any other: for the installer's helper that
// adds the programs' folder to the user's PATH and takes it out again.
#pragma once

#include <string>

namespace restart::installer {

// True when `entry` names `folder`: the same letters in any case, a
// trailing backslash or surrounding quotes aside. E.g. `"C:\Apps\RR\"`
// names `c:\apps\rr`.
bool NamesFolder(const std::wstring& entry, const std::wstring& folder);

// `path` with `folder` as its last entry, or `path` unchanged when an entry
// already names it. Every other character of `path` stays where it is; an
// empty `path` gives `folder` alone. E.g. ("a;b", "c") -> "a;b;c",
// ("a;", "c") -> "a;c".
std::wstring WithEntry(const std::wstring& path, const std::wstring& folder);

// `path` without the entries that name `folder`, every other entry kept as
// it was, empty ones included. E.g. ("a;c;b", "c") -> "a;b", ("c", "c") -> "".
std::wstring WithoutEntry(const std::wstring& path, const std::wstring& folder);

}  // namespace restart::installer
