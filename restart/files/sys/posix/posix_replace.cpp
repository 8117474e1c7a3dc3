// The writer on POSIX systems: the steps of the replace that are its own,
// in the order that shared_replace.h gives both systems. A temporary file in
// the folder that holds the target's own name, flushed and renamed over it,
// wherever the rename keeps everything the target had; otherwise the target
// itself, written in place in one call, with its old bytes kept to be put
// back.
// Links are followed only by the kernel, with its protections
// (fs.protected_symlinks): a link is never followed by a lookup of ours that
// the kernel has not made first.
//
// The steps, a file each: opening and locating the target
// (target_location.h), the temporary files (temp_files.h), what the
// temporary file is given beside its bytes (metadata_copy.h), and the
// creation of a new file (create_whole.h).
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "restart/files/sys/native_file.h"
#include "restart/files/sys/posix/create_whole.h"
#include "restart/files/sys/posix/errno_path.h"
#include "restart/files/sys/posix/file_status.h"
#include "restart/files/sys/posix/metadata_copy.h"
#include "restart/files/sys/posix/path_parts.h"
#include "restart/files/sys/posix/posix_system_file.h"
#include "restart/files/sys/posix/robust.h"
#include "restart/files/sys/posix/target_location.h"
#include "restart/files/sys/posix/temp_files.h"
#include "restart/files/sys/posix/unique_fd.h"
#include "restart/files/sys/replace_hooks.h"
#include "restart/files/sys/shared_replace.h"
#include "restart/files/sys/windows_errors.h"

namespace restart::detail {
namespace {

constexpr WindowsError kAccessDenied = windows_error::kAccessDenied;

// Puts the complete, named `temp` in the place of the target: swapped with
// whatever has the name now, which must then be the file that was read
// (confirmed just before, but another program may have swapped the name
// since): another file is swapped back, kept as it was, and the replace
// refused. Where the file system cannot swap, renamed over the name.
// Nothing decided when the name cannot be replaced (a file mounted on its
// own, another user's file in a sticky folder): it is written in place.
Decided PutInPlace(Temp& temp, const Place& place, const Target& target,
                   const std::string& path) {
  Errno error = temp.ExchangeWith(place.base);
  if (!error) {
    if (temp.NameHolds(target.info)) return kDone;  // the old file goes with the temporary name
    if (temp.ExchangeWith(place.base) || !temp.NameHoldsItself()) {
      // Not swapped back (the names changed again): whatever the temporary
      // name holds now is not this replace's to remove.
      temp.KeepName();
    }
    return kAccessDenied;
  }
  if (error.number == EINVAL || error.number == ENOSYS) error = temp.RenameOver(place.base);
  if (!error) return kDone;
  const int number = error.number;
  if (number == ENOENT) return kAccessDenied;  // the name went meanwhile
  // A file mounted on its own (EBUSY, EXDEV), or another user's file in a
  // sticky folder, keeps its name: it is written in place.
  if (number == EBUSY || number == EXDEV || number == EPERM || number == EACCES) {
    return std::nullopt;
  }
  return Reported(error, path);
}

// The target replaced by a temporary file in the folder of its own name,
// which takes the mode, owner and attributes the target has (a rename keeps
// nothing of the old file) and is then swapped in (PutInPlace).
class RenameTemp final : public TempForRename {
 public:
  RenameTemp(const Place& place, const Target& target, const std::string& path)
      : place_(place), target_(target), path_(path), temp_(place.folder.Get()) {}

  Decided Make() override {
    RemoveStaleTemps(place_.folder.Get());
    if (const Errno error = temp_.Create(0600)) {
      // A folder that takes no new file still lets the file itself be written.
      if (error.number == EACCES || error.number == EPERM) return std::nullopt;
      return Reported(error, path_);
    }
    file_.emplace(temp_.Fd(), path_);
    return kDone;
  }
  SystemFile& File() override { return *file_; }
  bool TakeWhatTheTargetHas() override {
    return KeepWhatTheTargetHas(temp_.Fd(), target_.fd.Get());
  }
  WindowsError Name() override {
    if (const Errno error = temp_.GiveTempName()) return Reported(error, path_);
    return kDone;
  }
  bool NameHoldsTarget() override {
    return EntryIsTarget(place_.folder.Get(), place_.base, target_);
  }
  bool RenameKeepsEverything() override { return RenameKeepsNames(place_, target_); }
  Decided SwapIn() override {
    const Decided done = PutInPlace(temp_, place_, target_, path_);
    if (done == kDone) SyncFolder(place_.folder.Get());
    return done;
  }

 private:
  const Place& place_;
  const Target& target_;
  const std::string& path_;
  Temp temp_;
  std::optional<PosixSystemFile> file_;
};

// A file that exists, open as `target`: replaced by rename where that keeps
// everything (its entry found, with no other name, on its folder's device),
// else in place; a file the user may write but not read only by rename.
class PosixTarget final : public ExistingTarget {
 public:
  PosixTarget(const std::string& path, const Target& target)
      : path_(path), target_(target), file_(target.fd.Get(), path) {}

  SystemFile& Opened() override { return file_; }
  Decided Lock() override {
    if (const WindowsError error = WaitForLock(file_)) return error;
    if (!PathLeadsTo(path_, target_)) return std::nullopt;
    return kDone;
  }
  WindowsError RefusedBeforeLook(bool checked) override {
    return checked && !target_.readable ? kAccessDenied : kDone;
  }
  WindowsError RefusedAfterLook() override {
    if (target_.unwritable) return Reported(target_.unwritable, path_);
    return IsReadOnly(target_.info.st_mode) ? kAccessDenied : kDone;
  }
  Decided ByRename(std::string_view contents) override {
    Place place;
    switch (LocateTarget(path_, target_, place)) {
      case Located::kSwapped:
        return kAccessDenied;
      case Located::kFound:
        if (RenameKeepsNames(place, target_)) {
          RenameTemp temp(place, target_, path_);
          return ReplaceByTemp(temp, contents);
        }
        break;
      case Located::kUnknown:
        break;
    }
    return std::nullopt;
  }
  WindowsError InPlace(SystemFile*& file) override {
    // Its old bytes must be read back to be put back after a failure.
    if (!target_.readable) return kAccessDenied;
    file = &file_;
    return kDone;
  }

 private:
  const std::string& path_;
  const Target& target_;
  PosixSystemFile file_;
};

// While alive, a write of this thread past the process's file-size limit
// fails with EFBIG, reported as a full disk, instead of SIGXFSZ ending the
// process half-way: the signal is blocked for this thread alone, and one
// that the writes raised is taken off before the mask is put back. The
// signal's disposition, the process's, is never changed, and a handler the
// program installed itself (or SIG_IGN) is left to act as it always does.
class FileSizeSignalHeld {
 public:
  FileSizeSignalHeld() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    sigemptyset(&signal_);
    sigaddset(&signal_, SIGXFSZ);
    if (::pthread_sigmask(SIG_BLOCK, &signal_, &saved_) != 0) return;
    active_ = true;
    sigset_t pending;
    was_pending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
  }
  ~FileSizeSignalHeld() {
    if (!active_) return;
    sigset_t pending;
    if (!was_pending_ && ::sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1) {
      const timespec now{};
      (void)::sigtimedwait(&signal_, nullptr, &now);
    }
    (void)::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
  FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

 private:
  bool active_ = false;
  bool was_pending_ = false;  // raised before: the program's, not taken off
  sigset_t signal_{};
  sigset_t saved_{};
};

}  // namespace

void IgnoreFileSizeSignalNative() noexcept {
  // A write past the file-size limit then fails with EFBIG, which is
  // reported as a full disk, instead of ending the process in the middle.
  // A handler the program installed itself is left alone. Asked each time
  // (one call): a program may have put the default back meanwhile.
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    (void)::signal(SIGXFSZ, SIG_IGN);
  }
}

std::uint32_t ReplaceNative(const std::string& path, std::string_view contents,
                            std::size_t look_bytes, const TargetCheck& check) {
  const FileSizeSignalHeld file_size_signal;
  StartWriteCalls();
  const std::string folder_path = FolderOf(path);
  const std::string base = BaseOf(path);
  return LookUntilDecided([&]() -> Decided {
    Target target;
    if (const WindowsError error = OpenExistingTarget(path, static_cast<bool>(check), target)) {
      return error;
    }
    if (target.fd.Valid()) {
      PosixTarget existing(path, target);
      return ReplaceExisting(existing, contents, look_bytes, check);
    }
    const UniqueFd folder(RobustOpen(folder_path.c_str(), kFolderFlags));
    if (!folder.Valid()) {
      const bool missing = errno == ENOENT || errno == ENOTDIR;
      return missing ? windows_error::kPathNotFound : Reported(LastErrno(), path);
    }
    if (base.empty()) return windows_error::kPathNotFound;
    if (check) check(TargetFound{});
    struct stat entry {};
    if (::fstatat(folder.Get(), base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISLNK(entry.st_mode)) return std::nullopt;  // created by another program meanwhile
      return CreateThroughLink(path, folder.Get(), base, contents);
    }
    if (errno != ENOENT) return Reported(LastErrno(), path);
    struct stat created {};
    // Nothing decided: the name changed meanwhile, look again.
    return CreateNew(folder.Get(), base, contents, path, created);
  });
}

}  // namespace restart::detail
