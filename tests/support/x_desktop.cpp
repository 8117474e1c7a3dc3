#include "tests/support/x_desktop.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace restart::testing {

QString MissingPrograms(const QStringList& programs) {
  QStringList missing;
  for (const QString& program : programs) {
    if (QStandardPaths::findExecutable(program).isEmpty()) missing << program;
  }
  return missing.join(u", ");
}

ProgramRun RunToEnd(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment, int wait_ms) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  ProgramRun run;
  if (!process.waitForStarted(20000) || !process.waitForFinished(wait_ms)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << program.toStdString() << ' ' << arguments.join(u' ').toStdString()
                  << " did not finish";
    return run;
  }
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput()).replace("\r\n", "\n");
  return run;
}

QString OutputOf(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment, int wait_ms) {
  QProcess tool;
  tool.setProcessEnvironment(environment);
  tool.start(program, arguments);
  if (!tool.waitForFinished(wait_ms)) {
    tool.kill();
    tool.waitForFinished();
    return {};
  }
  return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0
             ? QString::fromLocal8Bit(tool.readAllStandardOutput())
             : QString();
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
  for (QProcess* process : {&window_manager_, &server_}) {
    if (process->state() == QProcess::NotRunning) continue;
    process->terminate();
    if (!process->waitForFinished(5000)) {
      process->kill();
      process->waitForFinished();
    }
  }
}

void XDesktop::StartServer(QSize screen) {
  server_.start(
      QStringLiteral("Xvfb"),
      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
       QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  // Xvfb writes the display number it took, then a line end.
  QString number;
  const QDeadlineTimer deadline(20000);
  while (!number.endsWith(u'\n') && !deadline.hasExpired() &&
         server_.state() != QProcess::NotRunning) {
    server_.waitForReadyRead(100);
    number += QString::fromLatin1(server_.readAllStandardOutput());
  }
  if (!number.endsWith(u'\n')) {
    failure_ = QStringLiteral("Xvfb gave no display: ") +
               QString::fromLocal8Bit(server_.readAllStandardError());
    return;
  }
  environment_ = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR"}) {
    environment_.remove(QString::fromLatin1(name));
  }
  environment_.insert(QStringLiteral("DISPLAY"), u':' + number.trimmed());
}

void XDesktop::StartWindowManager() {
  window_manager_.setProcessEnvironment(environment_);
  window_manager_.start(QStringLiteral("openbox"), {});
  const QDeadlineTimer deadline(20000);
  while (!deadline.hasExpired()) {
    if (OutputOf(QStringLiteral("xprop"),
                 {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                 environment_)
            .contains(QStringLiteral("window id"))) {
      return;
    }
    QThread::msleep(100);
  }
  failure_ = QStringLiteral("openbox did not start");
}

}  // namespace restart::testing
