// The Windows installer (make windows-installer) under wine64, in fresh
// prefixes of its own: a silent install for the user, its files, Start menu
// entry, Apps & features entry, association and PATH; a restart file
// started through the association opens in the window (on an X server of
// the test's own); an extension that another program has stays with it; a
// second install replaces the first; the uninstaller takes everything the
// installer made and leaves the rest, a PATH of over 4,000 characters
// included.
//
// Under wine every program runs as the same Unix user, and wine asks no one
// for administrator rights: the test cannot show that Windows would not
// ask. It shows what the installer touches: the installer's manifest asks
// to run as the user who starts it, and it writes only the user's folders
// and HKEY_CURRENT_USER, never HKEY_LOCAL_MACHINE.
//
// The cases share the prefixes and run in the order written, in one process.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <map>
#include <ostream>
#include <memory>
#include <string>

#include "tests/support/x_desktop.h"

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

using restart::testing::MissingPrograms;
using restart::testing::OutputOf;
using restart::testing::ProgramRun;
using restart::testing::RunToEnd;
using restart::testing::WindowNamed;
using restart::testing::XDesktop;

const QString kWine = QStringLiteral(WINE_PATH);
const QString kWineServer = QFileInfo(kWine).dir().filePath(QStringLiteral("wineserver"));
const QString kInstaller = QStringLiteral(INSTALLER_PATH);
const QString kStaging = QStringLiteral(STAGING_FOLDER);
const QString kWorkFolder = QStringLiteral(WORK_FOLDER) + QStringLiteral("/installer");
const QString kVersion = QStringLiteral(RESTART_VERSION);

const QString kUninstallKey =
    QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\RestartReader");
const QString kClasses = QStringLiteral("HKCU\\Software\\Classes");
const QString kProgId = QStringLiteral("RestartReader.RestartFile");

// A registry value as `reg query` shows it.
struct RegistryValue {
  QString type;
  QString data;
};

// A wine prefix of the test's own, with the programs it runs.
class Prefix {
 public:
  Prefix(const QString& name, const QProcessEnvironment& display) : folder_(kWorkFolder + u'/' + name) {
    QDir(folder_).removeRecursively();
    QDir().mkpath(folder_);
    environment_ = display;
    environment_.insert(QStringLiteral("WINEPREFIX"), folder_);
    environment_.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // Wine would copy the Start menu entry and the association into the
    // host's own desktop menus and types; the test leaves those alone.
    environment_.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("winemenubuilder.exe=d"));
    Wine({QStringLiteral("wineboot"), QStringLiteral("--init")});
  }

  ProgramRun Wine(const QStringList& arguments) const {
    const ProgramRun run = RunToEnd(kWine, arguments, environment_);
    // Everything the prefix runs has ended, its registry written out.
    RunToEnd(kWineServer, {QStringLiteral("-w")}, environment_);
    return run;
  }

  // The values of `key` (not of its subkeys) by name; "" for the default.
  std::map<QString, RegistryValue> Values(const QString& key) const {
    std::map<QString, RegistryValue> values;
    const ProgramRun run = Wine({QStringLiteral("reg"), QStringLiteral("query"), key});
    if (run.status != 0) return values;
    for (const QString& line : run.out.split(u'\n')) {
      if (!line.startsWith(QStringLiteral("    "))) continue;
      const QStringList fields = line.mid(4).split(QStringLiteral("    "));
      if (fields.size() < 2) continue;
      const QString name = fields[0] == QStringLiteral("(Default)") ? QString() : fields[0];
      values[name] = {fields[1], fields.mid(2).join(QStringLiteral("    "))};
    }
    return values;
  }

  bool KeyExists(const QString& key) const {
    return Wine({QStringLiteral("reg"), QStringLiteral("query"), key}).status == 0;
  }

  void SetValue(const QString& key, const QString& name, const QString& type,
                const QString& data) const {
    QStringList arguments{QStringLiteral("reg"), QStringLiteral("add"), key};
    if (name.isEmpty()) {
      arguments << QStringLiteral("/ve");
    } else {
      arguments << QStringLiteral("/v") << name;
    }
    arguments << QStringLiteral("/t") << type << QStringLiteral("/d") << data << QStringLiteral("/f");
    EXPECT_EQ(Wine(arguments).status, 0) << key.toStdString();
  }

  // The Unix path of a Windows one.
  QString UnixPath(const QString& windows_path) const {
    return Wine({QStringLiteral("winepath"), QStringLiteral("-u"), windows_path}).out.trimmed();
  }

  // %LOCALAPPDATA%\Programs\Restart Reader, the default folder.
  QString DefaultFolder() const {
    const QString local = Wine({QStringLiteral("cmd"), QStringLiteral("/c"),
                                QStringLiteral("echo %LOCALAPPDATA%")})
                              .out.trimmed();
    return local + QStringLiteral("\\Programs\\Restart Reader");
  }

  QString StartMenuEntry() const {
    const QString roaming =
        Wine({QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("echo %APPDATA%")})
            .out.trimmed();
    return UnixPath(roaming + QStringLiteral("\\Microsoft\\Windows\\Start Menu\\Programs\\"
                                             "Restart Reader.lnk"));
  }

  // The registry files' text: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.
  QString RegistryFile(const char* name) const {
    QFile file(folder_ + u'/' + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  const QProcessEnvironment& Environment() const { return environment_; }

 private:
  QString folder_;
  QProcessEnvironment environment_;
};

// The files under `folder`, relative to it, sorted.
QStringList FilesUnder(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of `key` in the version resource of the program `bytes`, as
// Explorer's properties show it ("" when there is none): the key and its
// value are UTF-16 strings, the value after the padding that aligns it.
QString VersionText(const QByteArray& bytes, const QString& key) {
  QByteArray pattern(reinterpret_cast<const char*>(key.utf16()), key.size() * 2);
  pattern.append(2, '\0');
  const qsizetype at = bytes.indexOf(pattern);
  if (at < 0) return {};
  qsizetype from = at + pattern.size();
  while (from + 1 < bytes.size() && bytes[from] == '\0' && bytes[from + 1] == '\0') from += 2;
  QString text;
  for (; from + 1 < bytes.size() && (bytes[from] != '\0' || bytes[from + 1] != '\0'); from += 2) {
    text += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[from]) |
                                        static_cast<unsigned char>(bytes[from + 1]) << 8));
  }
  return text;
}

// A user's PATH of over 4,000 characters, with variables wine must not
// expand and an empty entry.
QString LongPath() {
  QString path = QStringLiteral("%USERPROFILE%\\bin;;");
  for (int i = 0; path.size() < 4200; ++i) {
    path += QStringLiteral("D:\\tools\\package-%1\\bin;").arg(i);
  }
  return path + QStringLiteral("%SystemRoot%\\system32");
}

class WindowsInstaller : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString missing =
        MissingPrograms({QStringLiteral("Xvfb"), QStringLiteral("openbox"),
                         QStringLiteral("xdotool"), QStringLiteral("xprop"), QStringLiteral("xclip")});
    if (!missing.isEmpty()) {
      skip_reason_ = "needs " + missing.toStdString();
    } else if (!QFile::exists(kWine)) {
      skip_reason_ = "wine64 is not installed";
    } else if (!QFile::exists(kInstaller)) {
      skip_reason_ = "no installer " + kInstaller.toStdString() + " (make windows-installer)";
    }
    if (!skip_reason_.empty()) return;
    display_ = std::make_unique<XDesktop>(QSize(1920, 1080), true);
  }
  static void TearDownTestSuite() {
    user_.reset();
    owned_.reset();
    display_.reset();
  }

  void SetUp() override {
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
    ASSERT_TRUE(display_->Failure().isEmpty()) << display_->Failure().toStdString();
  }

  static ProgramRun Install(const Prefix& prefix, const QStringList& options) {
    QStringList arguments{kInstaller, QStringLiteral("/S")};
    arguments << options;
    return prefix.Wine(arguments);
  }

  static inline std::unique_ptr<XDesktop> display_;
  static inline std::string skip_reason_;
  // The user's prefix, installed into by the first case, and what it found.
  static inline std::unique_ptr<Prefix> user_;
  static inline std::unique_ptr<Prefix> owned_;
  static inline QString folder_;       // the installation's Windows folder
  static inline QString unix_folder_;  // the same on this machine
};

TEST_F(WindowsInstaller, InstallsSilentlyForTheUser) {
  user_ = std::make_unique<Prefix>(QStringLiteral("user"), display_->Environment());
  const Prefix& prefix = *user_;
  prefix.SetValue(QStringLiteral("HKCU\\Environment"), QStringLiteral("Path"),
                  QStringLiteral("REG_EXPAND_SZ"), LongPath());
  ASSERT_EQ(prefix.Values(QStringLiteral("HKCU\\Environment"))[QStringLiteral("Path")].data,
            LongPath());

  const ProgramRun run = Install(prefix, {QStringLiteral("/PATH=yes")});
  ASSERT_EQ(run.status, 0) << run.out.toStdString();

  // The zip's files, the same bytes, and the uninstaller.
  folder_ = prefix.DefaultFolder();
  unix_folder_ = prefix.UnixPath(folder_);
  QStringList expected = FilesUnder(kStaging);
  expected << QStringLiteral("uninstall.exe");
  expected.sort();
  EXPECT_EQ(FilesUnder(unix_folder_), expected);
  for (const char* program : {"restart-reader.exe", "restart-tool.exe"}) {
    EXPECT_EQ(Bytes(unix_folder_ + u'/' + QString::fromLatin1(program)),
              Bytes(kStaging + u'/' + QString::fromLatin1(program)))
        << program;
  }
  // The licence beside them, with Windows line ends, and the notices of
  // what is linked in, QCustomPlot's among them.
  EXPECT_TRUE(Bytes(unix_folder_ + QStringLiteral("/LICENSE.txt"))
                  .startsWith("                    GNU GENERAL PUBLIC LICENSE\r\n"
                              "                       Version 3, 29 June 2007\r\n"));
  EXPECT_TRUE(Bytes(unix_folder_ + QStringLiteral("/LICENSES.txt")).contains("QCustomPlot 2.1.0"));
  for (const char* notice : {"qcustomplot.txt", "qt6-base.txt", "LGPL-3.txt"}) {
    EXPECT_TRUE(QFileInfo::exists(unix_folder_ + QStringLiteral("/licences/") + QString::fromLatin1(notice)))
        << notice;
  }
  // Each program's icon (the one Qt gives its windows) and version, as
  // Explorer shows them in its properties.
  struct Program {
    const char* file;
    const char* description;
  } const programs[] = {{"restart-reader.exe", "Restart Reader"},
                        {"restart-tool.exe", "Restart Reader command-line tool"}};
  for (const Program& p : programs) {
    SCOPED_TRACE(p.file);
    const QByteArray bytes = Bytes(unix_folder_ + u'/' + QString::fromLatin1(p.file));
    const QString icon = QStringLiteral("IDI_ICON1");
    EXPECT_TRUE(bytes.contains(QByteArray(reinterpret_cast<const char*>(icon.utf16()), icon.size() * 2)));
    EXPECT_EQ(VersionText(bytes, QStringLiteral("FileVersion")), kVersion);
    EXPECT_EQ(VersionText(bytes, QStringLiteral("ProductVersion")), kVersion);
    EXPECT_EQ(VersionText(bytes, QStringLiteral("ProductName")), QStringLiteral("Restart Reader"));
    EXPECT_EQ(VersionText(bytes, QStringLiteral("FileDescription")), QString::fromLatin1(p.description));
  }
  EXPECT_EQ(VersionText(Bytes(kInstaller), QStringLiteral("ProductVersion")), kVersion);
  const ProgramRun tool =
      prefix.Wine({folder_ + QStringLiteral("\\restart-tool.exe"), QStringLiteral("--version")});
  EXPECT_EQ(tool.out.toStdString(),
            "restart-tool " + kVersion.toStdString() +
                "\nLicense GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>\n");
  EXPECT_TRUE(QFileInfo::exists(prefix.StartMenuEntry()));

  // Apps & features.
  std::map<QString, RegistryValue> entry = prefix.Values(kUninstallKey);
  const QString program = u'"' + folder_ + QStringLiteral("\\restart-reader.exe\"");
  const QString uninstaller = u'"' + folder_ + QStringLiteral("\\uninstall.exe\"");
  EXPECT_EQ(entry[QStringLiteral("DisplayName")].data, QStringLiteral("Restart Reader"));
  EXPECT_EQ(entry[QStringLiteral("DisplayVersion")].data, kVersion);
  EXPECT_EQ(entry[QStringLiteral("DisplayIcon")].data, program + QStringLiteral(",0"));
  EXPECT_EQ(entry[QStringLiteral("UninstallString")].data, uninstaller);
  EXPECT_EQ(entry[QStringLiteral("QuietUninstallString")].data, uninstaller + QStringLiteral(" /S"));
  EXPECT_EQ(entry[QStringLiteral("InstallLocation")].data, folder_);
  EXPECT_EQ(entry[QStringLiteral("EstimatedSize")].type, QStringLiteral("REG_DWORD"));
  EXPECT_NE(entry[QStringLiteral("EstimatedSize")].data, QStringLiteral("0x0"));

  // The association: the window's own type, the default for .rst (no other
  // program had it), and "Open with".
  EXPECT_EQ(prefix.Values(kClasses + QStringLiteral("\\.rst"))[QString()].data, kProgId);
  EXPECT_EQ(prefix.Values(kClasses + QStringLiteral("\\.rst\\OpenWithProgids")).count(kProgId), 1u);
  EXPECT_EQ(prefix.Values(kClasses + u'\\' + kProgId + QStringLiteral("\\shell\\open\\command"))[QString()]
                .data,
            program + QStringLiteral(" \"%1\""));

  // PATH: the long one whole, the folder at its end, still expandable.
  const RegistryValue path = prefix.Values(QStringLiteral("HKCU\\Environment"))[QStringLiteral("Path")];
  EXPECT_EQ(path.type, QStringLiteral("REG_EXPAND_SZ"));
  EXPECT_EQ(path.data, LongPath() + u';' + folder_);

  // As the user: the manifest asks for no elevation, and nothing went into
  // the machine's part of the registry.
  EXPECT_TRUE(Bytes(kInstaller).contains("level=\"asInvoker\""));
  EXPECT_FALSE(prefix.RegistryFile("system.reg").contains(QStringLiteral("restart"), Qt::CaseInsensitive));
}

// Started as Explorer starts a document (`start` in cmd): the window opens
// with the file read, its values as the file holds them.
TEST_F(WindowsInstaller, ARestartFileStartedThroughTheAssociationOpensInTheWindow) {
  ASSERT_TRUE(user_);
  const Prefix& prefix = *user_;
  const QString file = kWorkFolder + QStringLiteral("/site7.rst");
  QFile restart(file);
  ASSERT_TRUE(restart.open(QIODevice::WriteOnly));
  QStringList expected;
  for (int row = 1; row <= 361; ++row) {
    const double value = row + 0.25;  // shown as "1.25", "2.25", ...
    restart.write(reinterpret_cast<const char*>(&value), sizeof value);
    expected << QString::number(row) + QStringLiteral(".25");
  }
  restart.close();
  const QString windows_file = prefix.Wine({QStringLiteral("winepath"), QStringLiteral("-w"), file}).out.trimmed();
  // Windows finds the user's classes (HKCU\Software\Classes) in
  // HKEY_CLASSES_ROOT, merged over the machine's; wine 8 reads the machine's
  // alone. So the test merges the installer's two keys itself, for this case.
  const QStringList merged{QStringLiteral("\\.rst"), u'\\' + kProgId};
  struct Unmerge {
    const Prefix& prefix;
    const QStringList& keys;
    ~Unmerge() {
      for (const QString& key : keys) {
        prefix.Wine({QStringLiteral("reg"), QStringLiteral("delete"),
                     QStringLiteral("HKLM\\Software\\Classes") + key, QStringLiteral("/f")});
      }
    }
  } const unmerge{prefix, merged};
  const QString exported = kWorkFolder + QStringLiteral("/classes.reg");
  const QString windows_exported =
      prefix.Wine({QStringLiteral("winepath"), QStringLiteral("-w"), exported}).out.trimmed();
  for (const QString& key : merged) {
    ASSERT_EQ(prefix.Wine({QStringLiteral("reg"), QStringLiteral("export"), kClasses + key,
                           windows_exported, QStringLiteral("/y")})
                  .status,
              0);
    // UTF-16 with a byte order mark, as reg writes it and regedit reads it.
    QFile file_of_keys(exported);
    ASSERT_TRUE(file_of_keys.open(QIODevice::ReadOnly));
    const QByteArray bytes = file_of_keys.readAll().mid(2);
    file_of_keys.close();
    QString keys = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                      bytes.size() / 2);
    keys.replace(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Classes"),
                 QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Classes"));
    ASSERT_TRUE(file_of_keys.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file_of_keys.write("\xFF\xFE", 2);
    file_of_keys.write(reinterpret_cast<const char*>(keys.utf16()), keys.size() * 2);
    file_of_keys.close();
    ASSERT_EQ(prefix.Wine({QStringLiteral("regedit"), QStringLiteral("/s"), windows_exported}).status, 0);
  }

  RunToEnd(kWine, {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("start"), windows_file},
           prefix.Environment());
  const QProcessEnvironment& environment = prefix.Environment();
  const auto find = [&environment](const char* title, int wait) {
    const QDeadlineTimer deadline(wait);
    while (!deadline.hasExpired()) {
      const QString found = WindowNamed(QString::fromLatin1(title), environment);
      if (!found.isEmpty()) return found;
      QThread::msleep(200);
    }
    return QString();
  };
  const auto keys = [&environment](const QString& window, const char* sequence) {
    OutputOf(QStringLiteral("xdotool"),
             {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
              QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromLatin1(sequence)},
             environment);
  };
  // The read's message ("restart has 362 number of rows"), titled with the
  // program's name: OK until it has gone.
  const QString message = find("^restart-reader$", 60000);
  ASSERT_FALSE(message.isEmpty()) << "the window showed no message: the file was not read";
  const QDeadlineTimer answered(30000);
  for (QString current = message; !current.isEmpty() && !answered.hasExpired();
       current = find("^restart-reader$", 1000)) {
    keys(current, "Return");
    QThread::msleep(500);
  }
  const QString window = find("^Restart Reader$", 10000);
  ASSERT_FALSE(window.isEmpty());
  // Every value, through the clipboard: select all, copy.
  keys(window, "ctrl+a");
  keys(window, "ctrl+c");
  QString copied;
  const QDeadlineTimer copy_deadline(10000);
  while (copied.isEmpty() && !copy_deadline.hasExpired()) {
    copied = OutputOf(QStringLiteral("xclip"),
                      {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
                      environment);
    if (copied.isEmpty()) QThread::msleep(300);
  }
  copied.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_EQ(copied.split(u'\n', Qt::SkipEmptyParts), expected);
  keys(window, "alt+F4");
  const QDeadlineTimer closed(30000);
  while (!WindowNamed(QStringLiteral("^Restart Reader$"), environment).isEmpty() && !closed.hasExpired()) {
    QThread::msleep(200);
  }
  EXPECT_TRUE(WindowNamed(QStringLiteral("^Restart Reader$"), environment).isEmpty());
  QFile::remove(file);
}

// Another program's .rst stays its own: the window is only added to "Open
// with", and the uninstaller leaves the other program's entries as they were.
// Installed twice, into another folder the second time: the second
// replaces the first.
TEST_F(WindowsInstaller, LeavesAnotherProgramsExtensionAndReplacesAnEarlierInstall) {
  owned_ = std::make_unique<Prefix>(QStringLiteral("owned"), display_->Environment());
  const Prefix& prefix = *owned_;
  const QString other = QStringLiteral("Other.Document");
  prefix.SetValue(kClasses + QStringLiteral("\\.rst"), QString(), QStringLiteral("REG_SZ"), other);
  prefix.SetValue(kClasses + u'\\' + other + QStringLiteral("\\shell\\open\\command"), QString(),
                  QStringLiteral("REG_SZ"), QStringLiteral("notepad.exe \"%1\""));

  ASSERT_EQ(Install(prefix, {}).status, 0);
  const QString first = prefix.UnixPath(prefix.DefaultFolder());
  EXPECT_TRUE(QFileInfo::exists(first + QStringLiteral("/restart-reader.exe")));
  EXPECT_EQ(prefix.Values(kClasses + QStringLiteral("\\.rst"))[QString()].data, other);
  EXPECT_EQ(prefix.Values(kClasses + QStringLiteral("\\.rst\\OpenWithProgids")).count(kProgId), 1u);
  // Not asked for: PATH stays untouched.
  EXPECT_EQ(prefix.Values(QStringLiteral("HKCU\\Environment")).count(QStringLiteral("Path")), 0u);

  // (No space: wine would quote the argument, and /D= takes the folder bare.)
  const QString second_folder = QStringLiteral("C:\\Apps\\RestartReader");
  ASSERT_EQ(Install(prefix, {QStringLiteral("/D=") + second_folder}).status, 0);
  const QString second = prefix.UnixPath(second_folder);
  EXPECT_FALSE(QFileInfo::exists(first)) << "the first installation's folder stayed";
  EXPECT_TRUE(QFileInfo::exists(second + QStringLiteral("/restart-reader.exe")));
  EXPECT_EQ(prefix.Values(kUninstallKey)[QStringLiteral("InstallLocation")].data, second_folder);
  EXPECT_EQ(prefix.Values(kClasses + u'\\' + kProgId + QStringLiteral("\\shell\\open\\command"))[QString()]
                .data,
            u'"' + second_folder + QStringLiteral("\\restart-reader.exe\" \"%1\""));

  ASSERT_EQ(prefix.Wine({second_folder + QStringLiteral("\\uninstall.exe"), QStringLiteral("/S")}).status, 0);
  EXPECT_FALSE(QFileInfo::exists(second));
  EXPECT_EQ(prefix.Values(kClasses + QStringLiteral("\\.rst"))[QString()].data, other);
  EXPECT_EQ(prefix.Values(kClasses + u'\\' + other + QStringLiteral("\\shell\\open\\command"))[QString()].data,
            QStringLiteral("notepad.exe \"%1\""));
  EXPECT_FALSE(prefix.KeyExists(kClasses + QStringLiteral("\\.rst\\OpenWithProgids")));
  EXPECT_FALSE(prefix.KeyExists(kClasses + u'\\' + kProgId));
}

// Last: the uninstaller, silent, takes every file, shortcut and key the
// installer made, and gives the user's PATH back as it was, character for
// character; a file of the user's in the folder stays.
TEST_F(WindowsInstaller, UninstallLeavesNothingAndThePathAsItWas) {
  ASSERT_TRUE(user_);
  const Prefix& prefix = *user_;
  const QString notes = unix_folder_ + QStringLiteral("/my notes.txt");
  {
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept\n");
  }
  const ProgramRun run = prefix.Wine({folder_ + QStringLiteral("\\uninstall.exe"), QStringLiteral("/S")});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(FilesUnder(unix_folder_), QStringList{QStringLiteral("my notes.txt")});
  QFile::remove(notes);
  EXPECT_FALSE(QFileInfo::exists(prefix.StartMenuEntry()));
  for (const QString& key :
       {kUninstallKey, kClasses + u'\\' + kProgId, kClasses + QStringLiteral("\\.rst"),
        kClasses + QStringLiteral("\\Applications\\restart-reader.exe")}) {
    EXPECT_FALSE(prefix.KeyExists(key)) << key.toStdString();
  }
  const RegistryValue path = prefix.Values(QStringLiteral("HKCU\\Environment"))[QStringLiteral("Path")];
  EXPECT_EQ(path.type, QStringLiteral("REG_EXPAND_SZ"));
  EXPECT_EQ(path.data, LongPath());
  for (const char* registry : {"user.reg", "system.reg"}) {
    EXPECT_FALSE(prefix.RegistryFile(registry).contains(QStringLiteral("RestartReader"))) << registry;
  }
}

}  // namespace
