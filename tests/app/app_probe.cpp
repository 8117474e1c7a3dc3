// A stand-in for the tool that fails on request, for the exit-status tests.
//
//   app_probe close                    shows its window and closes it
//   app_probe runtime-failure          fails before the application exists
//   app_probe start-failure ok|abort   fails while building its window
//   app_probe click-failure ok|abort   a button click fails once shown
//   app_probe failure-in-dialog        fails again while the dialog is open
//   app_probe failure-after-close      fails as its window closes
//   app_probe close-with-edits save|discard|cancel
//                                      closes the real main window over an
//                                      unsaved edit, answering the question
//   app_probe form-geometry            shows the real main window and prints
//                                      where it is, in device pixels
//   app_probe file-dialog FILE         shows OpenDialog1 as the read does,
//                                      prints the folder, view and history
//                                      it opens with and confirms FILE
//   app_probe separators               prints the separators loaded at start,
//                                      then (Windows) changes the user's
//                                      decimal separator, broadcasts the
//                                      change and prints them again
//
// It answers every error dialog itself (OK or Abort) and prints one line per
// dialog and per step reached, so the test sees what happened before the end.
#include "app/error_dialog.h"
#include "app/error_reporting.h"
#include "app/form1.h"
#include "app/open_dialog.h"
#include "app/start_up.h"
#include "app/string_grid.h"
#include "app/task_dialog.h"
#include "restart/base/failures.h"
#include "restart/files/regional_settings.h"
#include "restart/text/number_format.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

std::string mode;
std::string answer;

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// Says what a dialog shows; false when the mode wants a second failure
// raised while it is open, in place of an answer.
bool SayDialog(const QString& text) {
  const QString line_break = QString::fromLatin1(kLineBreak);
  Say(QStringLiteral("dialog: ") + QString(text).replace(line_break, QStringLiteral("|")));
  if (mode != "failure-in-dialog") return true;
  QTimer::singleShot(0, [] { ReportFailures([] { throw restart::Exception("Second failure"); }); });
  return false;
}

// The button the mode's answer presses, by caption; the first (OK) in a
// dialog that has no such button.
int AnswerIndex(const QStringList& captions) {
  const QString caption = answer == "abort"     ? QStringLiteral("Abort")
                          : answer == "save"    ? QStringLiteral("&Save")
                          : answer == "discard" ? QStringLiteral("&Discard")
                          : answer == "cancel"  ? QStringLiteral("Cancel")
                                                : QStringLiteral("&OK");
  return std::max<int>(0, static_cast<int>(captions.indexOf(caption)));
}

// The system's task dialog (Windows): what it shows, then the answer.
void AnswerTaskDialogs() {
  SetTaskDialogObserver([](void* window, const TaskDialogContent& content) {
    const bool answering = SayDialog(content.text);
#ifdef _WIN32
    wchar_t title[256] = {};
    ::GetWindowTextW(static_cast<HWND>(window), title, 256);
    Say(QStringLiteral("task dialog titled: ") + QString::fromWCharArray(title));
#endif
    Say(QStringLiteral("buttons: ") + content.captions.join(u','));
    Say(QStringLiteral("icon: ") + (content.icon == TaskDialogIcon::kError     ? QStringLiteral("error")
                                    : content.icon == TaskDialogIcon::kWarning ? QStringLiteral("warning")
                                                                               : QStringLiteral("none")));
    Say(QStringLiteral("default: ") + content.captions.value(content.default_button) +
        QStringLiteral(" escape: ") + content.captions.value(content.escape_button));
    Say(QStringLiteral("line breaks: ") +
        (content.text.contains(QStringLiteral("\r\n")) ? QStringLiteral("CR LF")
                                                        : QStringLiteral("LF")));
    if (answering) ClickTaskDialogButton(window, AnswerIndex(content.captions));
  });
}

// Presses `caption` in the error dialog as soon as one is open.
void AnswerDialogs() {
  AnswerTaskDialogs();
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    if (!SayDialog(box->text())) return;
    const QList<QAbstractButton*> buttons = box->buttons();
    QStringList captions;
    for (const QAbstractButton* button : buttons) captions << button->text();
    QTest::mouseClick(buttons.value(AnswerIndex(captions)), Qt::LeftButton);
  });
  timer->start(10);
}

// Fails as it hides, once its close has been accepted.
class FailingOnHide : public QWidget {
 protected:
  void hideEvent(QHideEvent* /*event*/) override {
    Say(QStringLiteral("closed"));
    ReportFailures([] { throw restart::Exception("Failure after close"); });
  }
};

int DevicePixels(int pixels, qreal ratio) { return static_cast<int>(std::lround(pixels * ratio)); }

// The main window as the desktop placed it, once it has settled: its outer
// frame and client area on the screen, and the grid's columns.
void SayFormGeometry(TForm1& form) {
  const qreal ratio = form.devicePixelRatioF();
  const QRect frame = form.frameGeometry();
  const QRect client = form.geometry();
  // Qt's own view of it, for the message of a test that fails; the tests
  // read the columns and the native lines.
  Say(QStringLiteral("ratio %1").arg(ratio));
  Say(QStringLiteral("frame %1 %2 %3 %4")
          .arg(frame.left()).arg(frame.top()).arg(frame.right() + 1).arg(frame.bottom() + 1));
  Say(QStringLiteral("client size %1 %2")
          .arg(DevicePixels(client.width(), ratio)).arg(DevicePixels(client.height(), ratio)));
  Say(QStringLiteral("columns %1 %2")
          .arg(DevicePixels(form.StringGrid1->ColWidth(0), ratio))
          .arg(DevicePixels(form.StringGrid1->ColWidth(1), ratio)));
#ifdef _WIN32
  // What Windows itself reports, in physical pixels.
  RECT outer{};
  ::GetWindowRect(reinterpret_cast<HWND>(form.winId()), &outer);
  Say(QStringLiteral("native frame %1 %2 %3 %4")
          .arg(outer.left).arg(outer.top).arg(outer.right).arg(outer.bottom));
  RECT inner{};
  ::GetClientRect(reinterpret_cast<HWND>(form.winId()), &inner);
  Say(QStringLiteral("native client size %1 %2").arg(inner.right).arg(inner.bottom));
#endif
}

void SaySeparators(const char* when) {
  const restart::NumberFormatSettings& settings = restart::NumberFormat();
  Say(QStringLiteral("%1 decimal %2 thousands %3")
          .arg(QLatin1String(when))
          .arg(QLatin1Char(settings.decimal_separator))
          .arg(QLatin1Char(settings.thousands_separator)));
}

#ifdef _WIN32
// The user's own decimal separator, as the regional settings store it, and
// the notice Windows sends every program when it changes.
std::wstring SetUserDecimalSeparator(const wchar_t* separator) {
  wchar_t before[8] = {};
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, before, 8);
  ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator);
  ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"intl"), SMTO_ABORTIFHUNG, 5000, nullptr);
  return before;
}
#endif

QWidget* BuildWindow() {
  AnswerDialogs();
  if (mode == "separators") {
    auto* window = new QWidget;
    QTimer::singleShot(500, window, [window] {
      SaySeparators("start");
#ifdef _WIN32
      const std::wstring before = SetUserDecimalSeparator(L";");
      QCoreApplication::processEvents();
      SaySeparators("changed");
      SetUserDecimalSeparator(before.c_str());
      QCoreApplication::processEvents();
      SaySeparators("restored");
#endif
      window->close();
    });
    return window;
  }
  if (mode == "file-dialog") {
    auto* window = new QWidget;
    QTimer::singleShot(0, window, [window] {
      TOpenDialog dialog(window_design::kForm1Design.open_dialog1, window);
      QTimer::singleShot(0, [] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (shown == nullptr) return;  // then the dialog never ends: the test times out
        Say(QStringLiteral("folder ") + shown->directory().absolutePath());
        Say(QStringLiteral("view ") + (shown->viewMode() == QFileDialog::Detail
                                           ? QStringLiteral("detail")
                                           : QStringLiteral("list")));
        Say(QStringLiteral("history ") + shown->history().join(u','));
        shown->selectFile(QString::fromStdString(answer));
        static_cast<QDialog*>(shown)->accept();
      });
      Say(dialog.Execute() ? QStringLiteral("chosen ") + QString::fromStdString(dialog.FileName())
                           : QStringLiteral("cancelled"));
      window->close();
    });
    return window;
  }
  if (mode == "close-with-edits") {
    CreateForm1();
    QTimer::singleShot(500, Form1, [] {
      Form1->StringGrid1->SetCell(1, 1, "7");  // an unsaved edit
      if (Form1->close()) {
        Say(QStringLiteral("closed"));
        return;
      }
      Say(QStringLiteral("still open"));
      Form1->StringGrid1->Cells().SetBaseline();  // nothing left to ask about
      Form1->close();
    });
    return Form1;
  }
  if (mode == "form-geometry") {
    CreateForm1();
    QTimer::singleShot(2000, Form1, [] {
      SayFormGeometry(*Form1);
      Form1->close();
    });
    return Form1;
  }
  if (mode == "start-failure") throw restart::EInOutError("File not found", 2);
  QWidget* window = mode == "failure-after-close" ? new FailingOnHide : new QWidget;
  auto* button = new QPushButton(QStringLiteral("Fail"), window);
  QObject::connect(button, &QPushButton::clicked, [] {
    ReportFailures([] {
      Say(QStringLiteral("clicked"));
      throw restart::EConvertError("'x' is not a valid floating point value");
    });
  });
  if (mode == "close" || mode == "failure-after-close") {
    QTimer::singleShot(0, window, &QWidget::close);
  } else {
    QTimer::singleShot(0, button, [button, window] {
      QTest::mouseClick(button, Qt::LeftButton);
      Say(QStringLiteral("back in the loop"));
      window->close();
    });
  }
  return window;
}

}  // namespace

int main(int argc, char* argv[]) {
  mode = argc > 1 ? argv[1] : "";
  answer = argc > 2 ? argv[2] : "";
  StartUpSteps steps;
  steps.initialize_runtime = [] {
    if (mode == "runtime-failure") throw restart::Exception("Runtime failure");
    restart::LoadNumberFormat();  // as the tool's own start-up does
  };
  steps.create_main_window = BuildWindow;
  const int status = RunApplication(argc, argv, steps);
  Say(QStringLiteral("status %1").arg(status));
  return status;
}
