// Internal to the POSIX layer: the replace's temporary files, in the folder
// of the file they become: unnamed where the file system offers it, else
// named ".restart-<space>-<pid>-<n>.tmp" (temp_name.h), and the removal of
// those that a killed run left.
#pragma once

#include <sys/types.h>

#include <string>

#include "restart/files/sys/posix/errno_path.h"
#include "restart/files/sys/posix/unique_fd.h"

namespace restart::detail {

// Removes the temporary files in `folder` that a run of this tool killed
// between create and rename left behind, once per folder in a run. A file
// whose process still runs, or may run (kill() cannot tell), is kept, and
// so is one of another process id space.
void RemoveStaleTemps(int folder);

// Makes a new name in `folder` itself durable; a failure here loses
// nothing written, and is not reported.
void SyncFolder(int folder);

// A temporary file in a folder; unnamed (name empty) where the file system
// offers it, so that a crash leaves nothing behind. Removed again when
// dropped, unless it has taken its final name.
class Temp {
 public:
  explicit Temp(int folder) : folder_(folder) {}
  ~Temp();
  Temp(const Temp&) = delete;
  Temp& operator=(const Temp&) = delete;

  int Fd() const { return file_.Get(); }

  // Creates the file with `mode` (less the umask), open for reading and
  // writing.
  Errno Create(mode_t mode);

  // Gives an unnamed file a temporary name, so that it can be renamed over
  // the target.
  Errno GiveTempName();

  // Renames the file over `base`, which it then is.
  Errno RenameOver(const std::string& base);

  // Gives the file the name `base` that nothing has yet (EEXIST when the
  // name is taken).
  Errno TakeNewName(const std::string& base);

 private:
  Errno LinkUnnamed(const std::string& name) const;

  int folder_;
  UniqueFd file_;
  std::string name_;
};

}  // namespace restart::detail
