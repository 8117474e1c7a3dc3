// The window program's command line: which words are files and which asks
// for the version, and the version as the program prints it.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include "tests/app/probe_run.h"

namespace {

TEST(WindowCommandLine, TellsTheVersionOptionFromFileNames) {
  struct Case {
    QStringList words;
    bool version;
    QStringList files;
  } const cases[] = {
      {{}, false, {}},
      {{"run1.rst"}, false, {"run1.rst"}},
      {{"--version"}, true, {}},
      {{"run1.rst", "--version"}, true, {"run1.rst"}},
      // A file of that name: after "--", or with a folder in front.
      {{"--", "--version"}, false, {"--version"}},
      {{"./--version"}, false, {"./--version"}},
      // Only the first "--" ends the options; a second is a file's name.
      {{"--", "--", "a.rst"}, false, {"--", "a.rst"}},
      // No other option is known: such a word stays a file name, as before.
      {{"-v", "--help"}, false, {"-v", "--help"}},
      {{"--Version", "--version=1"}, false, {"--Version", "--version=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.join(u' ').toStdString());
    const WindowCommandLine line = ReadWindowCommandLine(c.words);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.files, c.files);
  }
}

// The program itself, without a display: the version needs none.
TEST(WindowCommandLine, TheProgramPrintsItsVersionWithoutADisplay) {
  QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    bare.remove(QString::fromLatin1(name));
  }
  const Outcome outcome =
      RunProgram(QStringLiteral(RESTART_READER_PATH), {QStringLiteral("--version")}, bare);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
  EXPECT_EQ(outcome.out.toStdString(),
            "restart-reader " RESTART_VERSION
            "\nLicense GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>\n");
  EXPECT_EQ(outcome.err, QString());
}

}  // namespace
