// The console on Windows: the wide command line, the console's code page and
// the C run-time library's text mode.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "restart/files/sys/native_file.h"
#include "restart/files/sys/native_process.h"
#include "restart/files/sys/win32/wide_name.h"

namespace restart::detail {

std::vector<std::string> ArgumentsOfCommandLine(const wchar_t* line) {
  int count = 0;
  wchar_t** const words = ::CommandLineToArgvW(line, &count);
  if (words == nullptr) return {};
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) arguments.push_back(Utf8Text(words[k]));
  ::LocalFree(words);
  return arguments;
}

std::vector<std::string> ProgramArgumentsNative(int argc, char** argv) {
  std::vector<std::string> arguments = ArgumentsOfCommandLine(::GetCommandLineW());
  if (arguments.empty()) arguments.assign(argv, argv + argc);
  return arguments;
}

std::optional<std::string> EnvironmentTextNative(std::string_view name) {
  std::wstring wide_name;
  if (WideName(name, wide_name) != 0) return std::nullopt;
  ::SetLastError(ERROR_SUCCESS);
  // The size with the final nul, then the value (which may change in between).
  for (DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0); size != 0;) {
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
    if (length == 0) break;
    if (length < size) {
      value.resize(length);
      return Utf8Text(value);
    }
    size = length;
  }
  // Not set, or set to the empty text.
  if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return std::string();
}

bool StandardErrorIsTerminalNative() noexcept {
  const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

namespace {

// The console's output code page before the tool changed it; 0: unchanged.
// The console outlives the tool, so the user's own code page goes back
// when the tool ends.
UINT code_page_before = 0;

void RestoreCodePage() {
  if (code_page_before != 0) ::SetConsoleOutputCP(code_page_before);
}

}  // namespace

void UseUtf8ConsoleNative() noexcept {
  const UINT before = ::GetConsoleOutputCP();  // 0 without a console
  if (before != 0 && before != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    code_page_before = before;
    std::atexit(RestoreCodePage);
  }
  // Text mode would turn each "\n" into "\r\n".
  (void)::_setmode(::_fileno(stdout), _O_BINARY);
  (void)::_setmode(::_fileno(stderr), _O_BINARY);
}

void IgnoreFileSizeSignalNative() noexcept {}  // Windows has no file-size signal

}  // namespace restart::detail
