// The process id space on Windows: this machine, by its name, so that
// another machine sharing a folder over the network is told apart.
#include <windows.h>

#include <string>

#include "restart/files/sys/temp_name.h"
#include "restart/files/sys/win32/wide_name.h"

namespace restart::detail {

std::uint32_t OwnProcessSpace() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  if (!::GetComputerNameW(name, &length)) length = 0;
  return SpaceHash(Utf8Text(std::wstring_view(name, length)));
}

}  // namespace restart::detail
