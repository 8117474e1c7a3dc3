// The Windows build on a real desktop: the programs built for Windows run
// under wine64 on an X server of their own (Xvfb, framed by openbox), with
// Qt's Windows platform, the system's task dialog, the user's regional
// settings and the monitor's pixels per inch as wine gives them. Each case
// reads what a program printed (the test probe of tests/app) or what the
// desktop shows (xdotool). Skipped where wine, Xvfb or the tools are missing.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/qt_programs.h"
#include "tests/support/x_desktop.h"

namespace {

using restart::testing::EnvironmentOf;
using restart::testing::MissingPrograms;
using restart::testing::ProgramExit;
using restart::testing::OutputOf;
using restart::testing::ProgramRun;
using restart::testing::RunToEnd;
using restart::testing::StartedProgram;
using restart::testing::WindowNamed;
using restart::testing::XDesktop;

const QString kWine = QStringLiteral(WINE_PATH);
const QString kWineServer = QFileInfo(kWine).dir().filePath(QStringLiteral("wineserver"));
const QString kProbe = QStringLiteral(WINDOWS_PROBE_PATH);
const QString kReader = QStringLiteral(WINDOWS_READER_PATH);
const QString kWorkFolder = QStringLiteral(WORK_FOLDER);

class WineDesktop : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString missing = MissingPrograms(
        {QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xdotool"),
         QStringLiteral("xprop")});
    if (!missing.isEmpty()) {
      skip_reason_ = "needs " + missing.toStdString();
    } else if (!QFile::exists(kWine)) {
      skip_reason_ = "wine64 is not installed";
    }
  }
  static void TearDownTestSuite() { display_.reset(); }

  void SetUp() override {
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
    if (!display_) display_ = std::make_unique<XDesktop>(QSize(3840, 2160), true);
    ASSERT_TRUE(display_->Failure().isEmpty()) << display_->Failure().toStdString();
  }

  // A wine prefix of this test's own, made once, at `pixels_per_inch`.
  static QProcessEnvironment Prefix(int pixels_per_inch) {
    const QString folder = kWorkFolder + QStringLiteral("/wine-%1dpi").arg(pixels_per_inch);
    QProcessEnvironment environment = display_->Environment();
    environment.insert(QStringLiteral("WINEPREFIX"), folder);
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    if (!QFile::exists(folder + QStringLiteral("/system.reg"))) {
      RunProgram(environment, kWine, {QStringLiteral("wineboot"), QStringLiteral("--init")});
      SetRegistry(environment, QStringLiteral("HKCU\\Control Panel\\Desktop"),
                  QStringLiteral("LogPixels"), QStringLiteral("REG_DWORD"),
                  QString::number(pixels_per_inch));
    }
    return environment;
  }

  static void SetRegistry(const QProcessEnvironment& environment, const QString& key,
                          const QString& name, const QString& type, const QString& value) {
    RunProgram(environment, kWine,
               {QStringLiteral("reg"), QStringLiteral("add"), key, QStringLiteral("/v"), name,
                QStringLiteral("/t"), type, QStringLiteral("/d"), value, QStringLiteral("/f")});
    // The setting is in the registry once the prefix's server has written it.
    RunProgram(environment, kWineServer, {QStringLiteral("-w")});
  }

  static ProgramRun RunProgram(const QProcessEnvironment& environment, const QString& program,
                               const QStringList& arguments) {
    return RunToEnd(program, arguments, environment);
  }

  static ProgramRun Wine(const QProcessEnvironment& environment, const QString& program,
                  const QStringList& arguments) {
    QStringList words{program};
    words << arguments;
    return RunProgram(environment, kWine, words);
  }

  // The probe's "name value..." lines, by name.
  static std::map<QString, QString> Fields(const QString& out) {
    std::map<QString, QString> fields;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
      const qsizetype space = line.indexOf(u' ');
      fields[line.left(space)] += line.mid(space + 1);
    }
    return fields;
  }

  // The probe's form-geometry report as numbers.
  struct Geometry {
    int frame_left, frame_top, frame_right, frame_bottom;
    int client_width, client_height;
    int name_column, value_column;
  };
  static std::optional<Geometry> FormGeometry(const QProcessEnvironment& environment) {
    const ProgramRun run = Wine(environment, kProbe, {QStringLiteral("form-geometry")});
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    Geometry g{};
    bool frame = false, client = false, columns = false;
    for (const QString& line : run.out.split(u'\n')) {
      const QStringList words = line.split(u' ');
      if (line.startsWith(QStringLiteral("native frame ")) && words.size() == 6) {
        g = {words[2].toInt(), words[3].toInt(), words[4].toInt(), words[5].toInt(),
             g.client_width, g.client_height, g.name_column, g.value_column};
        frame = true;
      } else if (line.startsWith(QStringLiteral("native client size ")) && words.size() == 5) {
        g.client_width = words[3].toInt();
        g.client_height = words[4].toInt();
        client = true;
      } else if (line.startsWith(QStringLiteral("columns ")) && words.size() == 3) {
        g.name_column = words[1].toInt();
        g.value_column = words[2].toInt();
        columns = true;
      }
    }
    if (!frame || !client || !columns) {
      ADD_FAILURE() << "no geometry in: " << run.out.toStdString();
      return std::nullopt;
    }
    return g;
  }

 private:
  // An X server with openbox, for every case of the suite.
  static inline std::unique_ptr<XDesktop> display_;
  static inline std::string skip_reason_;
};

// The designed window: Left 1335, Top 133, a client area of 351 x 700 that
// grows upward to the 712 pixels of its content, the bottom edge staying.
constexpr int kDesignedLeft = 1335;
constexpr int kDesignedTop = 133;
constexpr int kDesignedClientHeight = 700;

TEST_F(WineDesktop, TheOuterFrameSitsAtTheDesignedLeftAndBottomEdge) {
  const std::optional<Geometry> g = FormGeometry(Prefix(96));
  ASSERT_TRUE(g);
  const int frame_height = (g->frame_bottom - g->frame_top) - g->client_height;
  EXPECT_EQ(g->frame_left, kDesignedLeft);
  EXPECT_EQ(g->frame_bottom, kDesignedTop + kDesignedClientHeight + frame_height);
  EXPECT_EQ(g->frame_top, kDesignedTop - (712 - kDesignedClientHeight));
  EXPECT_EQ(g->client_width, 351);
  EXPECT_EQ(g->client_height, 712);
  EXPECT_EQ(g->name_column, 161);
  EXPECT_EQ(g->value_column, 177);
}

// At 192 pixels per inch every size doubles; the position stays unscaled.
TEST_F(WineDesktop, At192PixelsPerInchTheSizesDouble) {
  const std::optional<Geometry> g = FormGeometry(Prefix(192));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->client_width, 702);
  EXPECT_EQ(g->name_column, 322);
  EXPECT_EQ(g->value_column, 354);
  EXPECT_EQ(g->client_height, 2 * 712);
  const int frame_height = (g->frame_bottom - g->frame_top) - g->client_height;
  EXPECT_EQ(g->frame_left, kDesignedLeft);
  EXPECT_EQ(g->frame_bottom, kDesignedTop + 2 * kDesignedClientHeight + frame_height);
}

// The error dialog is the system's task dialog, titled with the program's
// name; OK after a failure at start-up ends the program with 217, Abort with 0.
TEST_F(WineDesktop, TheErrorDialogIsTheTaskDialog) {
  const QProcessEnvironment environment = Prefix(96);
  const QString viewer = kWorkFolder + QStringLiteral("/viewer.old.exe");
  QFile::remove(viewer);
  ASSERT_TRUE(QFile::copy(kProbe, viewer));
  struct Case {
    QString program;
    const char* answer;
    int status;
    const char* title;
  } const cases[] = {
      {kProbe, "ok", 217, "app_probe"},
      {kProbe, "abort", 0, "app_probe"},
      {viewer, "ok", 217, "viewer.old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + std::string(" ") + c.answer);
    const ProgramRun run = Wine(environment, c.program,
                                {QStringLiteral("start-failure"), QString::fromLatin1(c.answer)});
    EXPECT_EQ(run.status, c.status) << run.out.toStdString();
    const std::map<QString, QString> fields = Fields(run.out);
    const auto field = [&fields](const char* name) {
      const auto found = fields.find(QString::fromLatin1(name));
      return found == fields.end() ? std::string("(none)") : found->second.toStdString();
    };
    EXPECT_EQ(field("dialog:"),
              "File not found.||Press OK to ignore and risk data corruption.|"
              "Press Abort to kill the program.");
    EXPECT_EQ(field("task"), std::string("dialog titled: ") + c.title);
    EXPECT_EQ(field("buttons:"), "&OK,Abort");
    EXPECT_EQ(field("icon:"), "error");
    EXPECT_EQ(field("line"), "breaks: CR LF");
  }
}

// The real program: its dialog is titled "restart-reader", and after OK the
// window goes on until it is closed.
TEST_F(WineDesktop, TheProgramsOwnDialogIsTitledWithItsName) {
  QProcessEnvironment environment = Prefix(96);
  StartedProgram reader(kWine.toStdString(), {kReader.toStdString(), "Z:\\nowhere\\missing.rst"},
                        "", {}, EnvironmentOf(environment));
  ASSERT_EQ(reader.StartFailure(), "");
  // The first window titled `title`, looked for until `wait` is up. A search
  // can stop at a window that closes meanwhile (xdotool then gives up), so it
  // is asked again.
  const auto find = [&environment, &reader](const char* title, int wait) {
    const QDeadlineTimer deadline(wait);
    while (!deadline.hasExpired() && reader.Running()) {
      const QString found = WindowNamed(QString::fromLatin1(title), environment);
      if (!found.isEmpty()) return found;
      QThread::msleep(200);
    }
    return QString();
  };
  const auto key = [&environment](const QString& window, const char* keys) {
    OutputOf(QStringLiteral("xdotool"),
             {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
              QStringLiteral("key"), QString::fromLatin1(keys)},
             environment);
  };
  const QString dialog = find("^restart-reader$", 60000);
  ASSERT_FALSE(dialog.isEmpty()) << "no dialog titled restart-reader";
  // OK, pressed until the dialog has gone: it is found by name before it
  // takes keys, and looked for again before each press, since under load
  // the first window found by that name may not be the one that takes them.
  const QDeadlineTimer answered(30000);
  bool gone = false;
  for (QString current = dialog; !gone && !answered.hasExpired();) {
    key(current, "Return");
    QThread::msleep(500);
    current = find("^restart-reader$", 1000);
    gone = current.isEmpty();
  }
  ASSERT_TRUE(gone) << "the dialog stayed open";
  const QString window = find("^Restart Reader$", 10000);
  ASSERT_FALSE(window.isEmpty());
  QThread::msleep(500);
  EXPECT_TRUE(reader.Running()) << "OK ended the program";
  key(window, "alt+F4");
  const ProgramExit closed = reader.Wait();
  ASSERT_EQ(closed.failure, "");
  EXPECT_EQ(closed.status, 0);
}

// The separators come from the user's regional settings at start-up and
// follow a change of them (WM_SETTINGCHANGE) while the program runs.
TEST_F(WineDesktop, SeparatorsFollowTheRegionalSettings) {
  const QProcessEnvironment environment = Prefix(96);
  const QString international = QStringLiteral("HKCU\\Control Panel\\International");
  SetRegistry(environment, international, QStringLiteral("sDecimal"), QStringLiteral("REG_SZ"),
              QStringLiteral(","));
  SetRegistry(environment, international, QStringLiteral("sThousand"), QStringLiteral("REG_SZ"),
              QStringLiteral("."));
  const ProgramRun run = Wine(environment, kProbe, {QStringLiteral("separators")});
  SetRegistry(environment, international, QStringLiteral("sDecimal"), QStringLiteral("REG_SZ"),
              QStringLiteral("."));
  SetRegistry(environment, international, QStringLiteral("sThousand"), QStringLiteral("REG_SZ"),
              QStringLiteral(","));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.toStdString(),
            "start decimal , thousands .\n"
            "changed decimal ; thousands .\n"
            "restored decimal , thousands .\n"
            "status 0\n");
}

}  // namespace
