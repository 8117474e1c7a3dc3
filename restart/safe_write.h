// Writes a whole restart file, all or nothing.
#pragma once

#include <span>
#include <string_view>

namespace restart {

// Replaces the contents of the file at `path` (UTF-8) with exactly `values`,
// 8 bytes each, least significant byte first.
//
// How, as careful editors save:
// - By rename wherever that keeps everything the file had: the values go to
//   a new temporary file in the target's folder (unnamed where the system
//   offers one, so that a crash leaves nothing), which gets the target's
//   mode, owner and group, extended attributes and ACLs (POSIX; on Windows
//   ReplaceFileW keeps attributes, ACL and streams), is flushed to disk and
//   then takes the target's name in one step. A failure leaves the old
//   bytes, and no temporary file.
// - In place where a rename would lose something or cannot be done: the
//   path is a link (the file it points to gets the values; the link stays),
//   the file has other hard links, the user could not give the new file the
//   target's owner, group, ACL or attributes, the folder takes no new file
//   while the file itself may be written, the file is a mount of its own
//   (POSIX), another program has it open for reading (Windows), or the
//   temporary file's name would be too long (Windows). The target is then
//   opened without truncation, written from its first byte, cut to the new
//   length and flushed. A failure part-way through leaves the first bytes
//   new and the rest as they were, in a file of at least its old length;
//   nothing else (its name, links, owner, ACL) changes.
// - A new file is created whole: written under a temporary name, or unnamed,
//   and given its name only when complete; it gets the mode of a plain
//   create. A link to a missing file creates that file (in place).
// Temporary files that earlier runs of this tool left behind (killed
// between the create and the rename) are removed from the folder once
// their process no longer runs.
//
// Links are followed only as the system follows them for this user (on
// Linux a link in a sticky world-writable folder that belongs to someone
// else is refused when fs.protected_symlinks is set): never resolved by
// hand.
//
// Raises the I/O error of its code (RaiseIoError). Found before anything
// is written:
//   5 "Access denied": a folder, a read-only target (Windows: read-only,
//     hidden or system; POSIX: no write permission bit for anyone, even as
//     root), a target the user may not write, a path the user may not
//     search or a link the system will not follow for this user, a new file
//     in a folder the user may not write, a file that another program holds
//     open for writing (Windows), or a device or other non-regular file;
//   3 "Invalid filename": a path through a missing folder, or a name longer
//     than 255 UTF-16 code units;
//   123 (Windows) a name with characters that Windows rejects;
//   102 "File not assigned": the empty path.
// Found while writing: 101 "Disk Full", and whatever else the system reports.
void ReplaceRestartFile(std::string_view path, std::span<const double> values);

// The same replace, with the same choices and failures, for a file of any
// other contents (the command line tool's CSV files). The write fault hook
// (sys/replace_hooks.h) does not apply.
void ReplaceFileContents(std::string_view path, std::string_view contents);

}  // namespace restart
