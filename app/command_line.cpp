/*
 * Splits the window program's arguments into a version request and files, and prints the version
 * line. On Windows the line goes to standard output when that is a handle of known type, else to
 * the console of the program that started this one, else into a message box; elsewhere it goes to
 * stdout. The exit status is 0, or 2 when writing fails.
 */
#include "app/command_line.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

WindowCommandLine ReadWindowCommandLine(const QStringList& words) {
  WindowCommandLine line;
  bool options = true;
  for (const QString& word : words) {
    // Only the first "--" ends the options: {"--", "--"} gives files {"--"}.
    if (options && word == u"--") {
      options = false;
    } else if (options && word == u"--version") {
      line.version = true;
    } else {
      line.files.append(word);
    }
  }
  return line;
}

QString VersionLine() {
  return QStringLiteral("restart-reader " RESTART_VERSION "\n" RESTART_LICENSE_LINE);
}

namespace {

#ifdef _WIN32
bool WriteToHandle(HANDLE handle, const std::string& text) {
  DWORD written = 0;
  // A short write counts as failure.
  return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}
#else
bool WriteAll(std::FILE* stream, const std::string& text) {
  // Flushing reports errors that show only once buffered text is written.
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}
#endif

}  // namespace

int PrintVersion() {
  const std::string line = VersionLine().toStdString() + "\n";
#ifdef _WIN32
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // Only a handle of a known type, such as a pipe or file, is written to.
  if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) {
    return WriteToHandle(out, line) ? 0 : 2;
  }
  // Started from cmd or PowerShell: their console, which they share with us
  // for as long as we write.
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    const bool written = console != INVALID_HANDLE_VALUE && WriteToHandle(console, line);
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    // Detaches from the parent's console once the line is written.
    FreeConsole();
    return written ? 0 : 2;
  }
  // Started from Explorer or the Run box: no console anywhere.
  const std::wstring text = VersionLine().toStdWString();
  MessageBoxW(nullptr, text.c_str(), L"restart-reader", MB_OK);
  return 0;
#else
  return WriteAll(stdout, line) ? 0 : 2;
#endif
}
