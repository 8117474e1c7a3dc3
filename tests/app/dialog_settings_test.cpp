// The file dialog keeps nothing between runs: Qt's own dialog would read its
// history, last folder and view from the user's configuration
// (QtProject.conf) and write them back when it closes. A probe process of
// its own, with a configuration folder planted for it, shows the dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "tests/app/probe_run.h"

namespace {

#ifndef _WIN32
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
#endif

TEST(DialogSettings, AreNeitherReadNorWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "Qt keeps them in the registry there; the tool shows the system's dialog";
#else
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QDir folder(root.path());
  ASSERT_TRUE(folder.mkpath(QStringLiteral("config")) && folder.mkpath(QStringLiteral("system")) &&
              folder.mkpath(QStringLiteral("elsewhere")));
  const QString elsewhere = QUrl::fromLocalFile(folder.filePath(QStringLiteral("elsewhere"))).toString();
  const QByteArray planted = "[FileDialog]\nlastVisited=" + elsewhere.toUtf8() +
                             "\nhistory=" + elsewhere.toUtf8() + "\nviewMode=List\n";
  for (const char* scope : {"config", "system"}) {
    QFile conf(folder.filePath(QString::fromLatin1(scope) + QStringLiteral("/QtProject.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(planted);
  }
  QProcessEnvironment environment = Offscreen();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), folder.filePath(QStringLiteral("system")));
  const QString chosen = folder.filePath(QStringLiteral("run.rst"));

  const Outcome outcome = RunProbe({QStringLiteral("file-dialog"), chosen}, environment);

  ASSERT_EQ(outcome.status, 0) << outcome.err.toStdString();
  // Read, the settings would give the list view; the dialog's own is the
  // detail view.
  EXPECT_TRUE(outcome.out.contains(QStringLiteral("\nview detail\n"))) << outcome.out.toStdString();
  EXPECT_TRUE(outcome.out.contains(QStringLiteral("chosen ") + chosen)) << outcome.out.toStdString();
  for (const char* scope : {"config", "system"}) {
    SCOPED_TRACE(scope);
    const QDir written(folder.filePath(QString::fromLatin1(scope)));
    EXPECT_EQ(Contents(written.filePath(QStringLiteral("QtProject.conf"))), planted);
    EXPECT_EQ(written.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("QtProject.conf")});
  }
#endif
}

}  // namespace
