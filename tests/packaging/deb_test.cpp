// The Debian packages of make deb, installed on this machine with apt-get
// and removed again: both programs run from PATH, the desktop entry
// validates, restart files and reStructuredText documents get their own
// types, the manual pages and completion work, the Python module imports,
// the copyright files and the AppStream entry hold, and removal leaves
// nothing behind. Needs root; skipped without the
// packages (make check) or when the machine already has restart-reader
// installed, which the test would replace. A lock keeps two test runs on
// one machine from installing at once.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "tests/support/qt_programs.h"

namespace {

const QString kPackageFolder = QStringLiteral(DEB_FOLDER);
const QString kVersion = QStringLiteral(RESTART_VERSION);
const QStringList kPackages{QStringLiteral("restart-reader"),
                            QStringLiteral("python3-restart-reader")};

struct CommandRun {
  int status = -1;
  QString out;
  QString err;
};

// `program` with `arguments`, in the environment of a login on this machine:
// PATH and HOME alone, so that nothing of the build is found instead.
CommandRun RunCommand(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& extra = {}) {
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
  environment.insert(QStringLiteral("HOME"), QDir::homePath());
  environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  for (const QString& name : extra.keys()) environment.insert(name, extra.value(name));
  const restart::testing::TextRun run =
      restart::testing::RunForText(program, arguments, environment, QDir::rootPath());
  // A run that did not end as it should says so where its errors go.
  if (!run.exit.Exited()) return {-1, run.out, QString::fromStdString(run.exit.failure)};
  return {run.exit.status, run.out, run.err};
}

std::string Said(const CommandRun& run) { return (run.out + run.err).toStdString(); }

bool Installed(const QString& package) {
  return RunCommand(QStringLiteral("dpkg-query"),
                    {QStringLiteral("-W"), QStringLiteral("-f=${db:Status-Status}"), package})
             .out == QStringLiteral("installed");
}

QString PackageFile(const QString& package) {
  return kPackageFolder + u'/' + package + u'_' + kVersion + QStringLiteral("_amd64.deb");
}

class DebPackage : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (geteuid() != 0) {
      skip_reason_ = "installing a package needs root";
      return;
    }
    for (const QString& package : kPackages) {
      if (!QFile::exists(PackageFile(package))) {
        skip_reason_ = "no package " + PackageFile(package).toStdString() + " (make deb)";
        return;
      }
    }
    // One test run at a time installs on this machine; the lock goes with
    // the process, however it ends.
    lock_ = ::open("/run/lock/restart-reader-deb-test.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) {
      skip_reason_ = "cannot take the lock of the package tests";
      return;
    }
    for (const QString& package : kPackages) {
      if (Installed(package)) {
        skip_reason_ = package.toStdString() +
                       " is installed on this machine already; the test would replace it";
        return;
      }
    }
    const CommandRun install = RunCommand(
        QStringLiteral("apt-get"),
        {QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("-q"),
         QStringLiteral("--no-install-recommends"), QStringLiteral("-o"),
         QStringLiteral("DPkg::Lock::Timeout=300"), PackageFile(kPackages[0]),
         PackageFile(kPackages[1])});
    installed_ = true;
    install_failure_ = install.status == 0 ? std::string() : Said(install);
    for (const QString& package : kPackages) {
      files_ += RunCommand(QStringLiteral("dpkg-query"), {QStringLiteral("-L"), package})
                    .out.split(u'\n', Qt::SkipEmptyParts);
    }
  }

  static void TearDownTestSuite() {
    if (installed_) Remove();
    if (lock_ >= 0) ::close(lock_);
  }

  void SetUp() override {
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
    ASSERT_EQ(install_failure_, "") << "apt-get install failed";
  }

  static CommandRun Remove() {
    installed_ = false;
    return RunCommand(QStringLiteral("apt-get"),
                      {QStringLiteral("purge"), QStringLiteral("-y"), QStringLiteral("-q"),
                       QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=300"),
                       kPackages[0], kPackages[1]});
  }

  static inline std::string skip_reason_;
  static inline std::string install_failure_;
  static inline bool installed_ = false;
  static inline int lock_ = -1;
  static inline QStringList files_;
};

TEST_F(DebPackage, BothProgramsRunFromPath) {
  for (const char* program : {"restart-reader", "restart-tool"}) {
    SCOPED_TRACE(program);
    const CommandRun run = RunCommand(QString::fromLatin1(program), {QStringLiteral("--version")});
    EXPECT_EQ(run.status, 0) << Said(run);
    EXPECT_EQ(run.out,
              QString::fromLatin1(program) + u' ' + kVersion +
                  QStringLiteral("\nLicense GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>\n"));
  }
  // The module of python3-restart-reader, for Debian's own python3.
  const CommandRun python = RunCommand(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"),
       QStringLiteral("import restart_reader; print(restart_reader.__version__, "
                      "len(restart_reader.NAMES), restart_reader.__file__)")});
  EXPECT_EQ(python.status, 0) << Said(python);
  EXPECT_EQ(python.out, kVersion + QStringLiteral(" 361 /usr/lib/python3/dist-packages/"
                                                  "restart_reader/__init__.py\n"));
  // Every module of it, and xarray's engine "restart" through its metadata.
  const CommandRun engine = RunCommand(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"),
       QStringLiteral("import importlib.metadata as m, restart_reader.xarray_backend as b; "
                      "(e,) = [e for e in m.entry_points(group='xarray.backends') "
                      "if e.name == 'restart']; print(e.load() is b.RestartBackendEntrypoint, "
                      "m.version('restart-reader'))")});
  EXPECT_EQ(engine.status, 0) << Said(engine);
  EXPECT_EQ(engine.out, QStringLiteral("True ") + kVersion + u'\n');
}

TEST_F(DebPackage, TheDesktopEntryValidates) {
  const CommandRun run = RunCommand(QStringLiteral("desktop-file-validate"),
                             {QStringLiteral("/usr/share/applications/restart-reader.desktop")});
  EXPECT_EQ(run.status, 0) << Said(run);
  EXPECT_EQ(Said(run), "");
  // The desktop's database offers the window for restart files.
  QFile cache(QStringLiteral("/usr/share/applications/mimeinfo.cache"));
  ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(cache.readAll())
                  .contains(QStringLiteral("\napplication/x-restart-file=restart-reader.desktop;")));
}

// Both are named *.rst: the model's binary state is the restart type, a
// reStructuredText document stays text/x-rst. Asked as a GNOME desktop
// (and so GLib's type guess, which the common file managers share), with a
// home of its own so that no user's types come in.
TEST_F(DebPackage, RestartFilesAndReStructuredTextGetTheirOwnTypes) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QFile restart(home.filePath(QStringLiteral("end.rst")));
  ASSERT_TRUE(restart.open(QIODevice::WriteOnly));
  for (int row = 0; row < 361; ++row) {
    const double value = 0.31 + row;
    restart.write(reinterpret_cast<const char*>(&value), sizeof value);
  }
  restart.close();
  QFile zeros(home.filePath(QStringLiteral("zeros.rst")));
  ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
  zeros.write(QByteArray(361 * 8, '\0'));
  zeros.close();
  QFile document(home.filePath(QStringLiteral("index.rst")));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  document.write("Restart Reader\n==============\n\nShows *restart files*.\n");
  document.close();

  QProcessEnvironment desktop;
  desktop.insert(QStringLiteral("HOME"), home.path());
  desktop.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  desktop.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/share"));
  desktop.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
  struct Case {
    const char* file;
    const char* type;
  } const cases[] = {
      {"end.rst", "application/x-restart-file"},
      {"zeros.rst", "application/x-restart-file"},
      {"index.rst", "text/x-rst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const CommandRun run = RunCommand(QStringLiteral("xdg-mime"),
                               {QStringLiteral("query"), QStringLiteral("filetype"),
                                home.filePath(QString::fromLatin1(c.file))},
                               desktop);
    EXPECT_EQ(run.status, 0) << Said(run);
    EXPECT_EQ(run.out.trimmed().toStdString(), c.type);
  }
}

TEST_F(DebPackage, ManualPagesAndCompletion) {
  for (const char* page : {"restart-reader", "restart-tool"}) {
    SCOPED_TRACE(page);
    const CommandRun run = RunCommand(QStringLiteral("man"), {QStringLiteral("-w"), QString::fromLatin1(page)});
    EXPECT_EQ(run.out.toStdString(), "/usr/share/man/man1/" + std::string(page) + ".1.gz\n");
  }
  // restart-tool's page holds every command's options; the window's its
  // keys, the Profiles window and the description it reads.
  QProcessEnvironment plain;
  plain.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
  plain.insert(QStringLiteral("MANWIDTH"), QStringLiteral("100"));
  struct Page {
    const char* name;
    std::vector<const char*> texts;
  } const pages[] = {
      {"restart-tool", {"COMMANDS", "perturb", "--members", "--max-rel"}},
      {"restart-reader", {"KEYS", "Ctrl+Z", "Shift+F10", "PROFILES WINDOW", "RESTART_DESCRIPTION"}},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(p.name);
    const CommandRun page = RunCommand(QStringLiteral("man"), {QString::fromLatin1(p.name)}, plain);
    EXPECT_EQ(page.status, 0) << Said(page);
    for (const char* text : p.texts) {
      EXPECT_TRUE(page.out.contains(QString::fromLatin1(text))) << text;
    }
  }

  // Bash completes commands, then each command's options, from the tool's help.
  struct Case {
    const char* words;
    const char* completions;
  } const cases[] = {
      {"restart-tool ch", "check"},
      {"restart-tool byte", "byteswap"},
      {"restart-tool set run1.rst --as", "--assign"},
      {"restart-tool --vers", "--version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const QString script =
        QStringLiteral(". /usr/share/bash-completion/completions/restart-tool\n"
                       "COMP_WORDS=(%1); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                       "_restart_tool; echo \"${COMPREPLY[*]}\"")
            .arg(QString::fromLatin1(c.words));
    const CommandRun run = RunCommand(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    EXPECT_EQ(run.status, 0) << Said(run);
    EXPECT_EQ(run.out.trimmed().toStdString(), c.completions);
  }
}

// Each package's copyright file in Debian's machine-readable format: the
// project's own paragraph, and what the package's programs contain and load,
// by name. The window's AppStream entry, as software centres' tools check it.
TEST_F(DebPackage, CopyrightFilesAndAppStreamEntry) {
  struct Case {
    const char* package;
    std::vector<const char*> components;
  } const cases[] = {
      {"restart-reader",
       {"Qt 6", "QCustomPlot", "netCDF-C", "CLI11", "toml++", "GCC runtime",
        "Files: /usr/include/CLI/*"}},
      {"python3-restart-reader", {"pybind11", "toml++", "numpy", "Files: /usr/include/pybind11/*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    QFile file(QStringLiteral("/usr/share/doc/%1/copyright").arg(QString::fromLatin1(c.package)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString copyright = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(copyright.startsWith(
        QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    EXPECT_TRUE(copyright.contains(
        QStringLiteral("\n\nFiles: *\nCopyright: the Restart Reader maintainers\nLicense: GPL-3+\n")));
    EXPECT_TRUE(copyright.contains(QStringLiteral("/usr/share/common-licenses/GPL-3")));
    for (const char* component : c.components) {
      EXPECT_TRUE(copyright.contains(QString::fromLatin1(component))) << component;
    }
  }

  QStringList entries;
  for (const QString& path : files_) {
    if (path.startsWith(QStringLiteral("/usr/share/metainfo/")) &&
        path.endsWith(QStringLiteral(".metainfo.xml"))) {
      entries << path;
    }
  }
  ASSERT_EQ(entries.size(), 1) << entries.join(u' ').toStdString();
  const CommandRun run = RunCommand(
      QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), entries[0]});
  EXPECT_EQ(run.status, 0) << Said(run);
}

// Last (the cases run in the order written): removal takes every file the
// packages brought, the byte code python3 made and the types they gave.
TEST_F(DebPackage, RemovalLeavesNothing) {
  ASSERT_FALSE(files_.isEmpty());
  const CommandRun removal = Remove();
  ASSERT_EQ(removal.status, 0) << Said(removal);
  for (const QString& package : kPackages) EXPECT_FALSE(Installed(package)) << package.toStdString();
  for (const QString& path : files_) {
    // Folders such as /usr/bin stay, holding other packages' files.
    if (QFileInfo(path).isDir()) continue;
    EXPECT_FALSE(QFileInfo::exists(path) || QFileInfo(path).isSymLink()) << path.toStdString();
  }
  // The packages' own folders, the byte code in the module's included.
  for (const char* folder :
       {"/usr/lib/python3/dist-packages/restart_reader",
        "/usr/lib/python3/dist-packages/restart_reader-" RESTART_VERSION ".dist-info",
        "/usr/share/doc/restart-reader",
        "/usr/share/doc/python3-restart-reader"}) {
    EXPECT_FALSE(QFileInfo::exists(QString::fromLatin1(folder))) << folder;
  }
  QFile cache(QStringLiteral("/usr/share/applications/mimeinfo.cache"));
  if (cache.open(QIODevice::ReadOnly)) {
    EXPECT_FALSE(QString::fromUtf8(cache.readAll()).contains(QStringLiteral("restart-reader")));
  }
  QFile globs(QStringLiteral("/usr/share/mime/globs2"));
  ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
  EXPECT_FALSE(QString::fromUtf8(globs.readAll()).contains(QStringLiteral("x-restart-file")));
}

// lintian, Debian's own check of a package: no error and no warning.
TEST(DebLintian, FindsNoErrorOrWarning) {
  if (RunCommand(QStringLiteral("lintian"), {QStringLiteral("--version")}).status != 0) {
    GTEST_SKIP() << "lintian is not installed";
  }
  QStringList arguments{QStringLiteral("--fail-on"), QStringLiteral("error,warning")};
  for (const QString& package : kPackages) {
    if (!QFile::exists(PackageFile(package))) GTEST_SKIP() << "no package (make deb)";
    arguments << PackageFile(package);
  }
  const CommandRun run = RunCommand(QStringLiteral("lintian"), arguments);
  EXPECT_EQ(run.status, 0) << Said(run);
  EXPECT_EQ(run.out.toStdString(), "");
}

}  // namespace
