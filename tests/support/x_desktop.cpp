/*
 * Brings up a private X desktop for tests and runs the desktop tools against it. StartServer runs
 * Xvfb with -displayfd 1, which sends the display number into a temporary file. It polls that file
 * until a whole line has arrived, then builds environment_ with DISPLAY pointing there.
 * StartWindowManager runs only when the server came up. It polls xprop until openbox has marked
 * the root window. failure_ keeps the first failure, and the destructor stops openbox before the
 * server.
 */
#include "tests/support/x_desktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/qt_programs.h"

namespace restart::testing {

QString MissingPrograms(const QStringList& programs) {
  QStringList missing;
  for (const QString& program : programs) {
    // A program counts as missing when findExecutable finds nothing for it on PATH.
    if (QStandardPaths::findExecutable(program).isEmpty()) missing << program;
  }
  return missing.join(u", ");
}

ProgramRun RunToEnd(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment) {
  const TextRun run = RunForText(program, arguments, environment);
  // A start failure, timeout or signal becomes a test failure, yet the status (-1) and the output
  // are still returned.
  if (!run.exit.Exited()) ADD_FAILURE() << run.exit.failure;
  return {run.exit.status, run.out};
}

QString OutputOf(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment) {
  const TextRun run = RunForText(program, arguments, environment);
  // A failed run and a nonzero status both give empty text, the same as a tool that printed
  // nothing.
  return run.exit.Exited() && run.exit.status == 0 ? run.out : QString();
}

QString WindowNamed(const QString& title, const QProcessEnvironment& environment) {
  return OutputOf(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--name"), title}, environment)
      .section(u'\n', 0, 0);
}

XDesktop::XDesktop(QSize screen, bool window_manager) {
  StartServer(screen);
  if (failure_.isEmpty() && window_manager) StartWindowManager();
}

XDesktop::~XDesktop() {
  if (window_manager_) window_manager_->Stop();
  if (server_) server_->Stop();
  QFile::remove(server_output_);
  QFile::remove(server_output_ + QStringLiteral(".err"));
}

void XDesktop::StartServer(QSize screen) {
  // The counter, with the process id, keeps each desktop's output files apart.
  static int desktops = 0;
  server_output_ = QDir::temp().filePath(QStringLiteral("x_desktop_%1_%2.out")
                                             .arg(QCoreApplication::applicationPid())
                                             .arg(desktops++));
  ProgramStreams streams;
  streams.output = server_output_.toStdString();
  streams.error = (server_output_ + QStringLiteral(".err")).toStdString();
  server_ = std::make_unique<StartedProgram>(
      "Xvfb",
      std::vector<std::string>{"-displayfd", "1", "-screen", "0",
                               std::to_string(screen.width()) + "x" +
                                   std::to_string(screen.height()) + "x24",
                               "-nolisten", "tcp"},
      "", streams);
  if (!server_->StartFailure().empty()) {
    failure_ = QString::fromStdString(server_->StartFailure());
    return;
  }
  // Xvfb writes the display number it took, then a line end.
  const auto contents = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
  };
  QString number;
  const QDeadlineTimer deadline(20000);
  // Stops at a whole line, after 20 s, or when Xvfb has ended; a number without its line end is
  // not taken.
  while (!number.endsWith(u'\n') && !deadline.hasExpired() && server_->Running()) {
    QThread::msleep(100);
    number = contents(server_output_);
  }
  if (!number.endsWith(u'\n')) {
    // Xvfb's standard error explains why no display came.
    failure_ = QStringLiteral("Xvfb gave no display: ") +
               contents(server_output_ + QStringLiteral(".err"));
    return;
  }
  environment_ = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR"}) {
    environment_.remove(QString::fromLatin1(name));
  }
  // E.g. "99\n" in the file gives DISPLAY ":99".
  environment_.insert(QStringLiteral("DISPLAY"), u':' + number.trimmed());
}

void XDesktop::StartWindowManager() {
  window_manager_ = std::make_unique<StartedProgram>("openbox", std::vector<std::string>{}, "",
                                                     ProgramStreams{}, EnvironmentOf(environment_));
  const QDeadlineTimer deadline(20000);
  while (!deadline.hasExpired()) {
    // The property holds a window id only once openbox manages the screen.
    if (OutputOf(QStringLiteral("xprop"),
                 {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                 environment_)
            .contains(QStringLiteral("window id"))) {
      return;
    }
    QThread::msleep(100);
  }
  // openbox is left running here; the destructor stops it.
  failure_ = QStringLiteral("openbox did not start");
}

}  // namespace restart::testing
