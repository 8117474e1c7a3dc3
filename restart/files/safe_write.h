// Writes a whole file, all or nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "restart/files/whole_file.h"

namespace restart {

// A look at the file about to be replaced, taken through the very handle
// that the replace then writes (in place) or whose file it confirms by
// device and inode just before its rename: what is checked is what is
// written, even if another program swaps the name meanwhile.
struct ReplaceCheck {
  // The most bytes the look reads; a larger file is kTooLarge (no bytes).
  std::size_t max_bytes = 0;
  // Sees the target as read (kNotFound for a new file, a link to a missing
  // one included) before anything is written; raises to refuse, and then
  // nothing is written and the failure passes through. A target that the
  // replace then refuses for want of write access (read-only, not the
  // user's to write, on a read-only medium) is still looked at first, where
  // it may be read: the check's refusal says more. Unset: no look.
  std::function<void(const TextFileRead& target)> accept;
};

// Replaces the contents of the file at `path` (UTF-8) with exactly `values`,
// 8 bytes each, least significant byte first.
//
// How, as careful editors save:
// - By rename wherever that keeps everything the file had: the values go to
//   a new temporary file in the folder that holds the file's own name
//   (where `path` is a symbolic link, the folder of the file it leads to,
//   as the system followed it; the link stays as it is), unnamed where the
//   system offers one, so that a crash leaves nothing. It gets the file's
//   mode, owner and group, extended attributes and ACLs (POSIX; on Windows
//   ReplaceFileW keeps attributes, ACL and streams), is flushed to disk and
//   then takes the file's name in one step, once that name is seen to be
//   still the file that was opened (else: 5, nothing written). That step
//   shows what it took the name from (POSIX: an exchange of the two names,
//   renameat2 RENAME_EXCHANGE; Windows: ReplaceFileW's backup name), so
//   that a file another program moved there after the last look is put
//   back whole and the replace refused (5); only a POSIX file system that
//   cannot exchange names gets a plain rename, with that last instant
//   unguarded. A failure or a kill leaves the old bytes, and no temporary
//   file for good.
// - In place where a rename would lose something or cannot be done: the
//   file has other hard links, the user could not give the new file its
//   owner, group, ACL or attributes, the file system will not list or read
//   its attributes (it may hold some all the same), its folder takes no new
//   file while the
//   file itself may be written, it is a mount of its own (POSIX), another
//   program has it open for reading (Windows), or the system does not tell
//   where its name is. The file is written through the handle it was opened
//   and read with: its old bytes are read, a larger length is reserved
//   first (so that a full disk shows before a byte changes), the new bytes
//   go in one write call from the first byte, then the file is cut to the
//   new length and flushed. After a failed or short write, a failed cut or
//   a failed flush the old bytes and length are written back, the tail of
//   a file cut shorter included, before the error is reported; a kill at
//   any point leaves the old or the new bytes (of a file that gets
//   shorter, a kill between the write and the cut leaves the new bytes
//   followed by the old tail).
//   Nothing else (its name, links, owner, ACL) changes. A power cut may
//   still leave anything the disk had not yet stored.
// - A new file is created whole: written under a temporary name, or unnamed,
//   in its folder, and given its name only when complete; it gets the mode
//   of a plain create. A link to a missing file creates that file so, in
//   the folder the link leads to (POSIX).
// Writers exclude each other: from its look at an existing file (the
// check) to the end of its write the replace holds an advisory lock on it
// (POSIX flock, Windows LockFileEx of a byte past any restart file's end),
// waiting up to 10 s for another writer's (else 5), so that two writers of
// one file never both pass the check before either writes: the second
// sees what the first wrote. It stops no reader and no program that takes
// no lock; a file system without locks is written unlocked. On Windows a
// writer also finds the file open in another writer's hands and is then
// refused at once (5).
// Temporary files that earlier runs of this tool left behind (killed
// between the create and the rename) are removed from a folder the first
// time this process writes there, once their process no longer runs.
//
// Links are followed only as the system follows them for this user (on
// Linux a link in a sticky world-writable folder that belongs to someone
// else is refused when fs.protected_symlinks is set). Paths of any length
// are passed to the system whole (on Windows in the long-path form where
// they need it); what the system refuses as too long gives 3.
//
// A write beyond the process's file-size limit fails as a full disk: the
// replace blocks SIGXFSZ for its own thread while it writes, takes off one
// that its writes raised and then puts the thread's mask back; the
// signal's disposition is left as the program has it (IgnoreFileSizeSignal,
// console.h, makes a tool ignore it for all its writes).
//
// Raises the I/O error of its code (RaiseIoError), or what `check` raises.
// Found before anything is written:
//   5 "Access denied": a folder, a read-only target (Windows: read-only,
//     hidden or system; POSIX: no write permission bit for anyone, even as
//     root), a target the user may not write (or, to be checked or written
//     in place, not read), a path the user may not search or a link the
//     system will not follow for this user, a new file in a folder the user
//     may not write, a file that another program holds open for writing
//     (Windows), a device or other non-regular file, or a name that another
//     program turned to another file between the look and the write;
//   3 "Invalid filename": a path through a missing folder, or one that the
//     system finds too long;
//   123 (Windows) a name with characters that Windows rejects;
//   102 "File not assigned": the empty path.
// Found while writing: 101 "Disk Full" (a full disk, a quota, the file-size
// limit), and whatever else the system reports.
void ReplaceRestartFile(std::string_view path, std::span<const double> values,
                        const ReplaceCheck& check = {});

// The same replace, with the same choices and failures, for a file of any
// other contents (the command line tool's CSV files).
void ReplaceFileContents(std::string_view path, std::string_view contents,
                         const ReplaceCheck& check = {});

}  // namespace restart
