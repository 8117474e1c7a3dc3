// The process id space on POSIX systems: this machine (its host name) and
// this process's pid namespace, so that a container sharing a folder with
// the host, or another machine sharing it over the network, is told apart.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "restart/files/sys/temp_name.h"

namespace restart::detail {

std::uint32_t OwnProcessSpace() {
  // Asked afresh each time: a child may be in a namespace of its own.
  char host[256] = {};
  (void)::gethostname(host, sizeof host - 1);
  std::uint32_t space = SpaceHash(host);
  struct stat pid_space {};
  if (::stat("/proc/self/ns/pid", &pid_space) == 0) {
    space = SpaceHash(std::to_string(pid_space.st_dev) + ":" + std::to_string(pid_space.st_ino),
                      space);
  }
  return space;
}

}  // namespace restart::detail
