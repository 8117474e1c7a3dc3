// Running the test probe (app_probe.cpp) or the tool as a process of its own
// and reading how it ended.
#pragma once

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

#include "tests/support/qt_programs.h"

struct Outcome {
  std::string failure;  // empty when the program ran and exited (ProgramExit)
  int status = -1;
  QString out;
  QString err;
};

inline Outcome RunProgram(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment) {
  const restart::testing::TextRun run = restart::testing::RunForText(program, arguments, environment);
  if (!run.exit.Exited()) ADD_FAILURE() << run.exit.failure;
  return {run.exit.failure, run.exit.status, run.out, run.err};
}

inline Outcome RunProbe(const QStringList& arguments, const QProcessEnvironment& environment) {
  return RunProgram(QStringLiteral(APP_PROBE_PATH), arguments, environment);
}

inline QProcessEnvironment Offscreen() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return environment;
}
