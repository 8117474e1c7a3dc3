// Test support: the one program runner (run_program.h) for tests written
// with Qt's types: texts as QString, an environment as a
// QProcessEnvironment. Not part of any product.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace restart::testing {

// `environment` whole, as the program's only environment.
inline ProgramEnvironment EnvironmentOf(const QProcessEnvironment& environment) {
  ProgramEnvironment converted;
  converted.inherit = false;
  for (const QString& name : environment.keys()) {
    converted.Set(name.toStdString(), environment.value(name).toStdString());
  }
  return converted;
}

// Texts as the runner takes them: UTF-8.
inline std::vector<std::string> Utf8Words(const QStringList& words) {
  std::vector<std::string> converted;
  for (const QString& word : words) converted.push_back(word.toStdString());
  return converted;
}

// A run whose output was captured, as text: UTF-8, its lines ended by "\n"
// (a Windows program's C runtime ends them with CR LF).
struct TextRun {
  ProgramExit exit;
  QString out;
  QString err;
};

// RunCapturing of `program` in `environment` (and `folder`: empty for this
// process's), its output as text.
inline TextRun RunForText(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment, const QString& folder = {}) {
  const CapturedRun run = RunCapturing(program.toStdString(), Utf8Words(arguments),
                                       EnvironmentOf(environment), folder.toStdString());
  const auto text = [](const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  };
  return {run.exit, text(run.out), text(run.err)};
}

}  // namespace restart::testing
