// The main window's frame on a real X server: the built restart-reader runs
// under Xvfb, with openbox as its window manager or without one, and its
// position is read back the way the desktop's own tools see it (xwininfo for
// the client area, the window manager's _NET_FRAME_EXTENTS for the frame).
// Skipped where those programs are not installed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMargins>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/qt_programs.h"
#include "tests/support/x_desktop.h"

namespace {

using restart::testing::MissingPrograms;
using restart::testing::OutputOf;
using restart::testing::WindowNamed;
using restart::testing::XDesktop;

// The programs the test drives; each must be on PATH.
const char* const kServer = "Xvfb";
const char* const kWindowManager = "openbox";
const char* const kTools[] = {"xdotool", "xwininfo", "xprop"};

// The X server and the tools, without the window manager.
QStringList DesktopPrograms() {
  QStringList programs{QString::fromLatin1(kServer)};
  for (const char* tool : kTools) programs << QString::fromLatin1(tool);
  return programs;
}

// Where a window is, as X clients read it.
struct Seen {
  QRect client;
  std::optional<QMargins> frame;  // none until a window manager has framed it

  bool operator==(const Seen&) const = default;
  std::string Text() const {
    const QMargins margins = frame.value_or(QMargins());
    return QStringLiteral("client %1,%2 %3x%4, frame %5")
        .arg(client.x()).arg(client.y()).arg(client.width()).arg(client.height())
        .arg(frame ? QStringLiteral("left %1 top %2 right %3 bottom %4")
                         .arg(margins.left()).arg(margins.top())
                         .arg(margins.right()).arg(margins.bottom())
                   : QStringLiteral("none"))
        .toStdString();
  }
  QPoint FrameTopLeft() const {
    const QMargins margins = frame.value_or(QMargins());
    return client.topLeft() - QPoint(margins.left(), margins.top());
  }
};

// An X display of its own, with or without a window manager, and the tool on it.
class XDisplay : public testing::Test {
 protected:
  void TearDown() override { StopAll(); }

  void StopAll() {
    // The tool first: it must not outlive its display.
    if (reader_ != nullptr) reader_->Stop();
    reader_.reset();
    QFile::remove(reader_errors_);
    desktop_.reset();
  }

  void StartDesktop(QSize screen, bool window_manager) {
    desktop_ = std::make_unique<XDesktop>(screen, window_manager);
    ASSERT_TRUE(desktop_->Failure().isEmpty()) << desktop_->Failure().toStdString();
    environment_ = desktop_->Environment();
  }

  void StartReader() {
    restart::testing::ProgramStreams streams;
    streams.error = reader_errors_.toStdString();
    reader_ = std::make_unique<restart::testing::StartedProgram>(
        RESTART_READER_PATH, std::vector<std::string>{}, "", streams,
        restart::testing::EnvironmentOf(environment_));
    ASSERT_EQ(reader_->StartFailure(), "");
  }

  // The window titled `title` (the main window by default) once it has
  // stayed where it is for half a second (and, under a window manager, has
  // been framed).
  std::optional<Seen> SettledWindow(bool framed, const QString& title = kMainTitle) {
    const QDeadlineTimer deadline(30000);
    std::optional<Seen> last;
    int same = 0;
    while (!deadline.hasExpired() && reader_->Running()) {
      QThread::msleep(100);
      const std::optional<Seen> seen = Look(title);
      if (!seen || (framed && !seen->frame)) continue;
      same = seen == last ? same + 1 : 0;
      last = seen;
      if (same == 5) return last;
    }
    ADD_FAILURE() << "no settled window; the tool said: "
                  << ReaderErrors();
    return std::nullopt;
  }

  // Presses `keys` (as xdotool names them) in the main window.
  void PressInMainWindow(const QString& keys) {
    const QString id = WindowNamed(kMainTitle, environment_);
    ASSERT_FALSE(id.isEmpty());
    OutputOf(QStringLiteral("xdotool"),
             {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id, QStringLiteral("key"), keys},
             environment_);
  }

  static inline const QString kMainTitle = QStringLiteral("^Restart Reader$");

 private:
  std::optional<Seen> Look(const QString& title) {
    const QString id = WindowNamed(title, environment_);
    if (id.isEmpty()) return std::nullopt;
    const QString info =
        OutputOf(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, environment_);
    const auto field = [&info](const char* name) -> std::optional<int> {
      const QRegularExpressionMatch match =
          QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QString::fromLatin1(name)))
              .match(info);
      if (!match.hasMatch()) return std::nullopt;
      return match.captured(1).toInt();
    };
    const auto x = field("Absolute upper-left X");
    const auto y = field("Absolute upper-left Y");
    const auto width = field("Width");
    const auto height = field("Height");
    if (!x || !y || !width || !height) return std::nullopt;
    Seen seen{QRect(*x, *y, *width, *height), std::nullopt};

    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QRegularExpressionMatch extents =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
            .match(OutputOf(QStringLiteral("xprop"),
                       {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")},
                       environment_));
    if (extents.hasMatch()) {
      seen.frame = QMargins(extents.captured(1).toInt(), extents.captured(3).toInt(),
                            extents.captured(2).toInt(), extents.captured(4).toInt());
    }
    return seen;
  }

  std::unique_ptr<XDesktop> desktop_;
  // What the tool wrote to its standard error.
  std::string ReaderErrors() const {
    QFile errors(reader_errors_);
    return errors.open(QIODevice::ReadOnly) ? errors.readAll().toStdString() : std::string();
  }

  std::unique_ptr<restart::testing::StartedProgram> reader_;
  const QString reader_errors_ = QDir::temp().filePath(
      QStringLiteral("window_frame_%1.err").arg(QCoreApplication::applicationPid()));
  QProcessEnvironment environment_;
};

// Left 1335 and the designed bottom edge, Top 133 + 700 = 833, less the
// client height grown to the content's 712: the frame's corner at (1335, 121).
TEST_F(XDisplay, MainWindowsFrameSitsWhereTheDesignPutsIt) {
  struct Expected {
    QPoint frame_top_left;
    QSize client;
  };
  struct Case {
    const char* why;
    QSize screen;
    bool window_manager;
    // From the frame's margins, which the window manager chooses.
    Expected (*expected)(const QMargins& frame);
  } const cases[] = {
      {"framed, where the design fits", {1920, 1080}, true,
       [](const QMargins&) { return Expected{{1335, 121}, {351, 712}}; }},
      {"no window manager: no frame, the client area at the design", {1920, 1080}, false,
       [](const QMargins&) { return Expected{{1335, 121}, {351, 712}}; }},
      // The frame, not just the client area, moved onto the screen.
      {"1366x768: moved left and up by what the frame needs", {1366, 768}, true,
       [](const QMargins& frame) {
         return Expected{{1366 - (351 + frame.left() + frame.right()),
                          768 - (712 + frame.top() + frame.bottom())},
                         {351, 712}};
       }},
      {"1024x600: shorter by the frame's height", {1024, 600}, true,
       [](const QMargins& frame) {
         return Expected{{1024 - (351 + frame.left() + frame.right()), 0},
                         {351, 600 - frame.top() - frame.bottom()}};
       }},
  };
  if (const QString missing = MissingPrograms(DesktopPrograms()); !missing.isEmpty()) {
    GTEST_SKIP() << "needs " << missing.toStdString();
  }
  const QString missing_window_manager = MissingPrograms({QString::fromLatin1(kWindowManager)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.window_manager && !missing_window_manager.isEmpty()) continue;
    StopAll();
    ASSERT_NO_FATAL_FAILURE(StartDesktop(c.screen, c.window_manager));
    ASSERT_NO_FATAL_FAILURE(StartReader());
    const std::optional<Seen> seen = SettledWindow(c.window_manager);
    ASSERT_TRUE(seen);
    const Expected expected = c.expected(seen->frame.value_or(QMargins()));
    EXPECT_EQ(seen->FrameTopLeft(), expected.frame_top_left) << seen->Text();
    EXPECT_EQ(seen->client.size(), expected.client) << seen->Text();
    if (!c.window_manager) {
      EXPECT_FALSE(seen->frame);
    }
  }
  if (!missing_window_manager.isEmpty()) {
    GTEST_SKIP() << "tried without a window manager only; framed needs " << kWindowManager;
  }
}

// The Profiles window opens beside the main window with its frame, not
// just its client area, on a screen too small for its usual size.
TEST_F(XDisplay, ProfilesWindowsFrameFitsASmallScreen) {
  if (const QString missing = MissingPrograms(DesktopPrograms() << QString::fromLatin1(kWindowManager));
      !missing.isEmpty()) {
    GTEST_SKIP() << "needs " << missing.toStdString();
  }
  ASSERT_NO_FATAL_FAILURE(StartDesktop({800, 600}, true));
  ASSERT_NO_FATAL_FAILURE(StartReader());
  ASSERT_TRUE(SettledWindow(true));
  ASSERT_NO_FATAL_FAILURE(PressInMainWindow(QStringLiteral("ctrl+p")));
  const std::optional<Seen> seen = SettledWindow(true, QStringLiteral("^Profiles$"));
  ASSERT_TRUE(seen);
  const QMargins frame = seen->frame.value_or(QMargins());
  EXPECT_TRUE(QRect(0, 0, 800, 600).contains(seen->client.marginsAdded(frame))) << seen->Text();
}

}  // namespace
