// Running the test probe (app_probe.cpp) or the tool as a process of its own
// and reading how it ended.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct Outcome {
  QProcess::ExitStatus exit_status = QProcess::CrashExit;
  int status = -1;
  QString out;
  QString err;
};

inline Outcome RunProgram(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  Outcome outcome;
  if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << program.toStdString() << " did not finish";
    return outcome;
  }
  outcome.exit_status = process.exitStatus();
  outcome.status = process.exitCode();
  // A Windows program's C runtime ends its lines with CR LF.
  outcome.out = QString::fromUtf8(process.readAllStandardOutput()).replace("\r\n", "\n");
  outcome.err = QString::fromUtf8(process.readAllStandardError()).replace("\r\n", "\n");
  return outcome;
}

inline Outcome RunProbe(const QStringList& arguments, const QProcessEnvironment& environment) {
  return RunProgram(QStringLiteral(APP_PROBE_PATH), arguments, environment);
}

inline QProcessEnvironment Offscreen() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return environment;
}
