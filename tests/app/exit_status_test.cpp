// The program's exit statuses, seen from outside: the probe runs the tool's
// start-up and error handler in a process of its own and fails on request;
// the tool itself is started where it needs no window.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QStringList>

#include "tests/app/probe_run.h"

namespace {

const char kStartDialog[] =
    "dialog: File not found.||Press OK to ignore and risk data corruption.|"
    "Press Abort to kill the program.";
const char kClickDialog[] = "dialog: 'x' is not a valid floating point value.||";
const char kEditsQuestion[] =
    "dialog: The values have unsaved changes. Write them to the file: File name?";

TEST(ExitStatus, FollowsHowTheProgramEnded) {
  struct Case {
    const char* arguments;
    int status;
    QStringList shown;   // lines the probe printed, in order
    QStringList absent;  // what must not have happened
  } const cases[] = {
      {"close", 0, {"status 0"}, {"dialog"}},
      // Before the application exists there is nothing to show a dialog with.
      {"runtime-failure", 217, {"status 217"}, {"dialog"}},
      {"start-failure ok", 217, {kStartDialog, "status 217"}, {}},
      // Abort ends the program from within the dialog: RunApplication never returns.
      {"start-failure abort", 0, {kStartDialog}, {"status"}},
      // OK goes back to the loop; the window is closed normally afterwards.
      {"click-failure ok", 0, {"clicked", kClickDialog, "back in the loop", "status 0"}, {}},
      {"click-failure abort", 0, {"clicked", kClickDialog}, {"back in the loop", "status"}},
      // A second failure while the dialog is open: no second dialog, status 0.
      {"failure-in-dialog", 0, {"clicked", kClickDialog}, {"Second", "back in the loop", "status"}},
      // Once the main window is closed, failures are no longer shown.
      {"failure-after-close", 0, {"closed", "status 0"}, {"dialog"}},
      // Unsaved edits: the question first; a Save refused (no file named)
      // shows its failure and keeps the window, as Cancel does.
      {"close-with-edits discard", 0, {kEditsQuestion, "closed", "status 0"}, {"still open"}},
      {"close-with-edits cancel", 0, {kEditsQuestion, "still open", "status 0"}, {}},
      {"close-with-edits save", 0,
       {kEditsQuestion, "dialog: File not assigned.||", "still open", "status 0"}, {"closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome outcome =
        RunProbe(QString::fromLatin1(c.arguments).split(u' '), Offscreen());
    EXPECT_EQ(outcome.failure, "") << outcome.err.toStdString();
    EXPECT_EQ(outcome.status, c.status) << outcome.err.toStdString();
    qsizetype from = 0;
    for (const QString& line : c.shown) {
      const qsizetype at = outcome.out.indexOf(line, from);
      EXPECT_GE(at, 0) << "missing in order: " << line.toStdString() << "\nin:\n"
                       << outcome.out.toStdString();
      if (at >= 0) from = at + line.size();
    }
    for (const QString& text : c.absent) {
      EXPECT_FALSE(outcome.out.contains(text)) << text.toStdString() << "\nin:\n"
                                               << outcome.out.toStdString();
    }
    EXPECT_EQ(outcome.out.count(QStringLiteral("dialog:")), c.shown.filter("dialog:").size());
  }
}

// A failure before the application exists: 217 and one line, no dialog.
TEST(ExitStatus, WithoutADisplayIs217WithOneLine) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows session always has its desktop";
#endif
  QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    bare.remove(QString::fromLatin1(name));
  }
  QProcessEnvironment unreachable = bare;
  unreachable.insert(QStringLiteral("DISPLAY"), QStringLiteral(":98765"));

  struct Case {
    const char* setting;
    const char* program;
    QStringList arguments;
    QProcessEnvironment environment;
    const char* line_start;
    const char* reason;
  } const cases[] = {
      {"no display variables", APP_PROBE_PATH, {"close"}, bare, "app_probe: no display found: ",
       "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"a display that is not there", APP_PROBE_PATH, {"close"}, unreachable,
       "app_probe: no display found: ", "98765"},
      // The tool itself, as a user starts it from a console without a desktop.
      {"the tool, no display variables", RESTART_READER_PATH, {}, bare,
       "restart-reader: no display found: ", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"the tool, a display that is not there", RESTART_READER_PATH, {}, unreachable,
       "restart-reader: no display found: ", "98765"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    const Outcome outcome =
        RunProgram(QString::fromLocal8Bit(c.program), c.arguments, c.environment);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.status, 217);
    EXPECT_TRUE(outcome.err.startsWith(QString::fromLatin1(c.line_start)))
        << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QString::fromLatin1(c.reason))) << outcome.err.toStdString();
    EXPECT_EQ(outcome.err.count(u'\n'), 1) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.endsWith(u'\n'));
    EXPECT_EQ(outcome.out, QString());
  }
}

}  // namespace
