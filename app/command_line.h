// The window program's command line:
//   restart-reader [--version] [--] [FILE...]
// Every word is a file to open, except "--version", which prints the
// program's version instead of starting the window, and the first "--",
// after which every word is a file. So a file named "--version" opens as
// `restart-reader -- --version` or `restart-reader ./--version`; a file
// manager or Explorer always hands over a full path, which never starts
// with "-".
#pragma once

#include <QString>
#include <QStringList>

struct WindowCommandLine {
  bool version = false;  // "--version" came before any "--"
  QStringList files;     // the other words, in order, without the first "--"
};

// `words`: the arguments after the program's name.
// E.g. {"a.rst"} -> files {"a.rst"}; {"--version", "a.rst"} -> version;
// {"--", "--version"} -> files {"--version"}.
WindowCommandLine ReadWindowCommandLine(const QStringList& words);

// "restart-reader 1.0.0": the program's name and the project's version, and
// under it the line that names the licence ("License GPL-3.0-or-later ...").
QString VersionLine();

// Writes VersionLine() and a line end to standard output and returns the
// exit status: 0, or 2 when the line could not be written. On Windows a
// window program has no console of its own: the line goes to standard
// output where that leads somewhere (a pipe or file), else to the console
// of the program that started it, else into a message box.
int PrintVersion();
