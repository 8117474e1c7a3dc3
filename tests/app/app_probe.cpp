// A stand-in for the tool that fails on request, for the exit-status tests.
//
//   app_probe close                    shows its window and closes it
//   app_probe runtime-failure          fails before the application exists
//   app_probe start-failure ok|abort   fails while building its window
//   app_probe click-failure ok|abort   a button click fails once shown
//   app_probe failure-in-dialog        fails again while the dialog is open
//   app_probe failure-after-close      fails as its window closes
//
// It answers every error dialog itself (OK or Abort) and prints one line per
// dialog and per step reached, so the test sees what happened before the end.
#include "app/error_reporting.h"
#include "app/start_up.h"
#include "restart/failures.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

namespace {

std::string mode;
std::string answer;

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// Presses `caption` in the error dialog as soon as one is open.
void AnswerDialogs() {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    Say(QStringLiteral("dialog: ") + box->text().replace(u'\n', QStringLiteral("|")));
    if (mode == "failure-in-dialog") {
      QTimer::singleShot(0, [] {
        ReportFailures([] { throw restart::Exception("Second failure"); });
      });
      return;
    }
    const QString caption = answer == "abort" ? QStringLiteral("Abort") : QStringLiteral("&OK");
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == caption) QTest::mouseClick(button, Qt::LeftButton);
    }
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

QWidget* BuildWindow() {
  AnswerDialogs();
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
  };
  steps.create_main_window = BuildWindow;
  const int status = RunApplication(argc, argv, steps);
  Say(QStringLiteral("status %1").arg(status));
  return status;
}
