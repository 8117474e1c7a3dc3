// The writer on Windows. A temporary file beside the file itself (past any
// link), flushed, then put in its place by ReplaceFileW, which keeps the
// file's attributes, ACL and streams, once the name is seen to be still the
// file that was opened; in place, through the handle that was opened and
// read, where a rename would split hard links or another program's open
// handle stops it (shared_replace.h).
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <optional>
#include <string>
#include <utility>

#include "restart/files/sys/native_file.h"
#include "restart/files/sys/replace_hooks.h"
#include "restart/files/sys/shared_replace.h"
#include "restart/files/sys/temp_name.h"
#include "restart/files/sys/win32/file_identity.h"
#include "restart/files/sys/win32/wide_name.h"
#include "restart/files/sys/win32/win32_system_file.h"

namespace restart::detail {
namespace {

constexpr WindowsError kAccessDenied = windows_error::kAccessDenied;
constexpr std::string_view kTempPrefix = "~restart-";

// A handle that closes itself, so that no early return (or a raising
// check) leaks it.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (Valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

std::wstring Widened(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// What goes before a name in the folder of `path`, separator included:
// "C:\d\f" -> "C:\d\", "C:\f" -> "C:\", "C:f" -> "C:", "f" -> "" (current folder).
std::wstring FolderPrefixOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\:");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// The target as the rest of the replace needs it.
struct Target {
  Handle held;              // open for reading and writing; others may read
  Handle lock;              // holds the writers' lock (WaitForLock), also
                            // while the file is replaced by name
  std::wstring path;        // the file itself, past any link; empty if unknown
  FileIdentity identity;
  DWORD links = 1;
};

// Opens the existing `name` for reading and writing, others allowed only
// to read: the user may write it and no other program holds it open for
// writing (a reader that lets others write does not stop the replace).
WindowsError OpenTarget(const std::wstring& name, Handle& held) {
  held.Reset(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return held.Valid() ? kDone : ::GetLastError();
}

// Where the system has the open file: its full path past any link.
std::wstring FinalPathOf(HANDLE handle) {
  const DWORD units = ::GetFinalPathNameByHandleW(handle, nullptr, 0,
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (units == 0) return {};
  std::wstring path(units, L'\0');
  const DWORD written = ::GetFinalPathNameByHandleW(handle, path.data(), units,
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (written == 0 || written >= units) return {};
  path.resize(written);
  return path;
}

// True the first time this process writes in the folder `prefix`: the
// names of this tool's leftovers are looked for once per folder in a run.
bool FirstLook(const std::wstring& prefix) {
  std::wstring key = FullPathOf(prefix.empty() ? std::wstring(L".\\") : prefix);
  std::transform(key.begin(), key.end(), key.begin(), [](wchar_t c) { return ::towlower(c); });
  return FirstLookInFolder(Utf8Text(key), ::GetCurrentProcessId());
}

// True when the process `id` no longer runs (or never did).
bool ProcessGone(DWORD id) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD status = 0;
  const bool ended = ::GetExitCodeProcess(process, &status) && status != STILL_ACTIVE;
  ::CloseHandle(process);
  return ended;
}

// Removes the temporary files in the folder `prefix` that a run of this
// tool killed between create and replace left behind, once their process
// no longer runs; once per folder in a run, and only those of this machine.
void RemoveStaleTemps(const std::wstring& prefix) {
  if (!FirstLook(prefix)) return;
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = LongPathForm(prefix + Widened(kTempPrefix) + L"*");
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::uint32_t space = OwnProcessSpace();
  do {
    std::string name;
    for (const wchar_t* unit = found.cFileName; *unit != L'\0'; ++unit) {
      name.push_back(*unit < 0x80 ? static_cast<char>(*unit) : '\x80');  // never ours
    }
    const std::uint32_t owner = TempFileProcess(name, kTempPrefix, space);
    if (owner == 0 || owner == ::GetCurrentProcessId() || !ProcessGone(owner)) continue;
    ::DeleteFileW(LongPathForm(prefix + found.cFileName).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// A fresh name for a temporary file in the folder `prefix`.
std::wstring TempPathIn(const std::wstring& prefix) {
  return LongPathForm(prefix + Widened(TempFileName(kTempPrefix, OwnProcessSpace(),
                                                    ::GetCurrentProcessId())));
}

// A temporary file in a folder, open for reading and writing until it is
// closed; deleted again when dropped, unless it has taken its final name.
class Temp {
 public:
  ~Temp() {
    handle_.Reset();
    if (!path_.empty()) ::DeleteFileW(path_.c_str());
  }
  const std::wstring& Path() const { return path_; }
  HANDLE Open() const { return handle_.Get(); }
  void Keep() { path_.clear(); }
  // Takes `path` for a file that another call creates there.
  void Name(std::wstring path) { path_ = std::move(path); }

  // Creates the file under a fresh name in the folder `folder_prefix`.
  WindowsError Create(const std::wstring& folder_prefix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = TempPathIn(folder_prefix);
      handle_.Reset(::CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (handle_.Valid()) return kDone;
      const DWORD error = ::GetLastError();
      path_.clear();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
    }
    return kAccessDenied;
  }

  WindowsError Close() { return ::CloseHandle(handle_.Release()) ? kDone : ::GetLastError(); }

 private:
  Handle handle_;
  std::wstring path_;
};

// Puts the file now at `backup`, where the replace moved whatever had the
// target's name, back under that name: it was not the file that was read.
// Access denied, the replace refused; should the move fail, the file stays
// at `backup` (that name is then no longer this replace's to delete) and
// the move's error is given.
WindowsError PutBack(const Target& target, Temp& backup) {
  const BOOL moved = ::MoveFileExW(backup.Path().c_str(), target.path.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  const DWORD error = moved ? kAccessDenied : ::GetLastError();
  backup.Keep();
  return error;
}

// True when `backup` holds the file that was read.
bool HoldsTarget(const Temp& backup, const Target& target) {
  return NameIsFile(backup.Path(), false, target.identity);
}

// The target replaced by a temporary file beside it, once the target is
// closed (its lock still held). ReplaceFileW takes whatever has the name
// when it runs, so the file it replaced is moved to a backup name and
// confirmed there: another file that took the name after the last look is
// put back, and the replace refused. Nothing decided when another
// program's handle or the folder stops it: the target is then written in
// place.
class RenameTemp final : public TempForRename {
 public:
  explicit RenameTemp(const Target& target)
      : target_(target), prefix_(FolderPrefixOf(target.path)) {}

  Decided Make() override {
    RemoveStaleTemps(prefix_);
    if (const WindowsError error = temp_.Create(prefix_)) return Failed(error);
    file_.emplace(temp_.Open());
    return kDone;
  }
  SystemFile& File() override { return *file_; }
  Decided Failed(WindowsError error) override {
    // A folder that takes no new file, or no name that long, still lets the
    // file itself be written.
    if (error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_NAME ||
        error == ERROR_FILENAME_EXCED_RANGE) {
      return std::nullopt;
    }
    return error;
  }
  WindowsError Close() override { return temp_.Close(); }
  bool NameHoldsTarget() override { return NameIsFile(target_.path, false, target_.identity); }
  Decided SwapIn() override;

 private:
  const Target& target_;
  const std::wstring prefix_;
  Temp temp_;
  std::optional<Win32SystemFile> file_;
};

Decided RenameTemp::SwapIn() {
  // Deleted when dropped: the old file, once confirmed.
  Temp backup;
  backup.Name(TempPathIn(prefix_));
  if (::ReplaceFileW(target_.path.c_str(), temp_.Path().c_str(), backup.Path().c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    temp_.Keep();
    return HoldsTarget(backup, target_) ? kDone : PutBack(target_, backup);
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    // The old file is at the backup name already, the name is free; the
    // new contents must take it. Should that fail too, the temporary file,
    // now the only copy of the new contents, is kept, and so is the old.
    if (!HoldsTarget(backup, target_)) return PutBack(target_, backup);
    const BOOL moved = ::MoveFileExW(temp_.Path().c_str(), target_.path.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (moved) {
      temp_.Keep();
      return kDone;
    }
    const DWORD failure = ::GetLastError();
    (void)PutBack(target_, backup);
    return failure;
  }
  // Both files kept their names (ERROR_UNABLE_TO_MOVE_REPLACEMENT and
  // ERROR_UNABLE_TO_REMOVE_REPLACED among them): written in place instead.
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
      error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
      error == ERROR_ACCESS_DENIED) {
    return std::nullopt;
  }
  return error;
}

// A new file at the full path `path`: written under a temporary name in its
// folder and given its name only when complete. Nothing decided when
// another program created the name meanwhile.
class NewFileTemp final : public TempForNewFile {
 public:
  explicit NewFileTemp(const std::wstring& path) : path_(path), prefix_(FolderPrefixOf(path)) {}

  Decided Make() override {
    RemoveStaleTemps(prefix_);
    if (const WindowsError error = temp_.Create(prefix_)) return error;
    file_.emplace(temp_.Open());
    return kDone;
  }
  SystemFile& File() override { return *file_; }
  WindowsError Close() override { return temp_.Close(); }
  Decided TakeName() override {
    if (::MoveFileExW(temp_.Path().c_str(), path_.c_str(), MOVEFILE_WRITE_THROUGH)) {
      temp_.Keep();
      return kDone;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return std::nullopt;
    return error;
  }

 private:
  const std::wstring& path_;
  const std::wstring prefix_;
  Temp temp_;
  std::optional<Win32SystemFile> file_;
};

// A file that the replace may not write (`refused`) looked at all the
// same, read-only as any reader opens it, so that the caller's check sees it
// first: a file that is no restart file says more than "Access denied".
// Then `refused`, unless the check raised.
WindowsError LookWithoutWriting(const std::wstring& name, WindowsError refused,
                                std::size_t look_bytes, const TargetCheck& check) {
  if (!check) return refused;
  Target target;
  target.held.Reset(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target.held.Valid() || ::GetFileType(target.held.Get()) != FILE_TYPE_DISK) return refused;
  Win32SystemFile file(target.held.Get());
  std::uint64_t length = 0;
  if (file.Length(length) != kDone) return refused;
  if (const WindowsError error = LookAtTarget(file, look_bytes, check)) return error;
  return refused;
}

// True when `name` opens as something other than a file on a disk (a pipe,
// a console, a device), which Windows tells only once it is open. Opened
// with no access at all, so that nothing is read or written.
bool OpensAsNoDiskFile(const std::wstring& name) {
  const Handle probe(::CreateFileW(name.c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return probe.Valid() && ::GetFileType(probe.Get()) != FILE_TYPE_DISK;
}

// Waits for the other writers of the open target and takes their lock,
// through a handle of its own that shares everything, so that it can stay
// open while ReplaceFileW takes the file's name. Nothing decided when the
// name no longer leads to the file opened: another writer replaced it
// meanwhile.
Decided LockTarget(const std::wstring& name, Target& target) {
  target.lock.Reset(::CreateFileW(name.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target.lock.Valid()) return std::nullopt;  // the name changed, or is no longer readable
  if (!HandleIsFile(target.lock.Get(), target.identity)) return std::nullopt;
  Win32SystemFile lock(target.lock.Get());
  if (const WindowsError error = WaitForLock(lock)) return error;
  if (!NameIsFile(name, true, target.identity)) return std::nullopt;
  return kDone;
}

// A file that exists, open as `target.held`: replaced by a temporary file
// where it has one name and the system says where it is, else written in
// place through the handle that was opened and read.
class Win32Target final : public ExistingTarget {
 public:
  Win32Target(const std::wstring& name, Target& target, DWORD attributes)
      : name_(name), target_(target), attributes_(attributes), opened_(target.held.Get()) {}

  SystemFile& Opened() override { return opened_; }
  Decided Lock() override {
    if (!IdentityOfHandle(target_.held.Get(), target_.identity)) return ::GetLastError();
    if (const Decided locked = LockTarget(name_, target_); locked != kDone) return locked;
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileInformationByHandle(target_.held.Get(), &information)) {
      target_.links = information.nNumberOfLinks;
    }
    return kDone;
  }
  Decided ByRename(std::string_view contents) override {
    // Where the name is a link, the file it leads to is the one replaced.
    if (const std::wstring final_path = FinalPathOf(target_.held.Get()); !final_path.empty()) {
      target_.path = final_path;
    } else if (attributes_ & FILE_ATTRIBUTE_REPARSE_POINT) {
      target_.path.clear();  // a link to somewhere the system does not say
    }
    // Other hard links would keep the old contents after a replace.
    if (target_.links > 1 || target_.path.empty()) return std::nullopt;
    target_.held.Reset();  // the replace needs the file to itself
    RenameTemp temp(target_);
    return ReplaceByTemp(temp, contents);
  }
  WindowsError InPlace(SystemFile*& file) override {
    file = &opened_;
    if (target_.held.Valid()) return kDone;
    // Written in place after all, through a handle on the same file.
    if (const WindowsError error = OpenTarget(target_.path, target_.held)) return error;
    if (!HandleIsFile(target_.held.Get(), target_.identity)) return kAccessDenied;
    opened_ = Win32SystemFile(target_.held.Get());
    return kDone;
  }

 private:
  const std::wstring& name_;
  Target& target_;
  DWORD attributes_;
  Win32SystemFile opened_;
};

}  // namespace

std::uint32_t ReplaceNative(const std::string& path, std::string_view contents,
                            std::size_t look_bytes, const TargetCheck& check) {
  StartWriteCalls();
  std::wstring wide;
  if (const WindowsError error = WideName(path, wide)) return error;
  return LookUntilDecided([&]() -> Decided {
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return OpensAsNoDiskFile(wide) ? kAccessDenied : error;
      if (check) check(TargetFound{});
      // A new file: its temporary file goes into the folder it will be in.
      const std::wstring full = LongPathForm(FullPathOf(wide));
      if (full.empty()) return ERROR_INVALID_NAME;
      // Nothing decided: created by another program meanwhile, look again.
      NewFileTemp temp(full);
      return CreateByTemp(temp, contents);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return kAccessDenied;
    constexpr DWORD kNotWritten =
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    Target target;
    const WindowsError refused =
        (attributes & kNotWritten) ? kAccessDenied : OpenTarget(wide, target.held);
    if (refused) return LookWithoutWriting(wide, refused, look_bytes, check);
    // A pipe or device (Windows tells them only once open) would be written
    // to, or swapped for a plain file.
    if (::GetFileType(target.held.Get()) != FILE_TYPE_DISK) return kAccessDenied;
    target.path = LongPathForm(FullPathOf(wide));
    Win32Target existing(wide, target, attributes);
    return ReplaceExisting(existing, contents, look_bytes, check);
  });
}

}  // namespace restart::detail
