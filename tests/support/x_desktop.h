// Test support: an X server of a test's own (Xvfb), framed by openbox when
// asked, and the desktop tools that read what it shows. Not part of any
// product.
#pragma once

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

#include "tests/support/run_program.h"

namespace restart::testing {

// Those of `programs` that are not on PATH, joined by ", "; empty when all
// are there.
QString MissingPrograms(const QStringList& programs);

// How a program run by RunToEnd ended: its exit status (-1 when it did not
// run to an exit of its own: the runner's failure texts) and its standard
// output, lines ended by "\n" (a Windows program ends them with CR LF).
struct ProgramRun {
  int status = -1;
  QString out;
};

// Runs `program` in `environment` to its end (run_program.h: one wait for
// every run); a test failure names it when it did not run to an exit.
ProgramRun RunToEnd(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment);

// The standard output of `program`, or empty when it failed.
QString OutputOf(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment);

// The id of the first window whose title matches `title` (a regular
// expression, as xdotool takes it), or empty when there is none.
QString WindowNamed(const QString& title, const QProcessEnvironment& environment);

// Xvfb on a display number it picks among the free ones, with a screen of
// `screen` pixels, and openbox on it when `window_manager` is set; ready
// once openbox manages the screen. Both stop with it; a program started on
// it must be stopped first.
class XDesktop {
 public:
  XDesktop(QSize screen, bool window_manager);
  ~XDesktop();
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  // Empty once the desktop is up; otherwise what failed.
  const QString& Failure() const { return failure_; }

  // The system's environment on this display, without the variables that
  // would send a Qt program elsewhere or change its scale.
  const QProcessEnvironment& Environment() const { return environment_; }

 private:
  void StartServer(QSize screen);
  void StartWindowManager();

  std::unique_ptr<StartedProgram> server_;
  std::unique_ptr<StartedProgram> window_manager_;
  QString server_output_;  // a file: where Xvfb writes its display number
  QProcessEnvironment environment_;
  QString failure_;
};

}  // namespace restart::testing
