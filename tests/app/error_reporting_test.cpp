/*
 * Tests how failures become text and dialogs. FailureMessage turns each kind of thrown value into
 * a message. ReportFailures runs a callable and shows what it throws in a message box owned by the
 * active window. The application also catches failures that escape an event handler. Each dialog
 * test registers its answer with WhenMessageBoxOpens before the failing action, because the box is
 * modal and must be answered from inside its own loop.
 */
#include "app/error_reporting.h"

#include "app/error_dialog.h"
#include "modal_box.h"
#include "restart/base/failures.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

// std::bad_alloc gets a fixed text of its own rather than its what(), and a thrown int, which is
// no exception class, still yields a fixed text.
TEST(FailureMessage, IsTheMessageOfEveryKind) {
  struct Case {
    const char* kind;
    std::exception_ptr failure;
    const char* message;
  } const cases[] = {
      {"EInOutError", std::make_exception_ptr(restart::EInOutError("File not found", 2)),
       "File not found"},
      {"EConvertError", std::make_exception_ptr(restart::EConvertError("'x' is not a number")),
       "'x' is not a number"},
      {"EGridException",
       std::make_exception_ptr(restart::EGridException("Index Out of range Cell[Col=1 Row=362]")),
       "Index Out of range Cell[Col=1 Row=362]"},
      {"empty message", std::make_exception_ptr(restart::Exception("")), ""},
      {"std::exception", std::make_exception_ptr(std::runtime_error("vector too long")),
       "vector too long"},
      {"std::bad_alloc", std::make_exception_ptr(std::bad_alloc()), "Out of memory"},
      {"not an exception class", std::make_exception_ptr(42), "Unknown failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // SCOPED_TRACE names the failing kind, since every case shares this one line.
    EXPECT_EQ(FailureMessage(c.failure), QString::fromUtf8(c.message));
  }
}

// A window whose button fails on every click, as a command would.
class FailingClick : public testing::Test {
 protected:
  void SetUp() override {
    window_.resize(200, 100);
    button_ = new QPushButton(QStringLiteral("Fail"), &window_);
    // The lambda captures this, so it must not outlive the fixture; button_ is a child of window_
    // and goes with it.
    QObject::connect(button_, &QPushButton::clicked, [this] {
      ReportFailures([this] {
        ++clicks_;
        throw restart::EInOutError("Access denied", 5);
      });
    });
    window_.show();
    window_.activateWindow();
    // The window must really be active, because the first dialog test expects the box's parent to
    // be window_.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  // Clicks the button the way the user does; returns when the click's
  // failure has been reported and the loop would go on.
  void Click() { QTest::mouseClick(button_, Qt::LeftButton); }

  // window_ owns button_ as its child, so the raw pointer is never deleted here.
  QWidget window_;
  QPushButton* button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(FailingClick, ShowsTheMessageOnTheActiveWindowAndGoesOnAfterOk) {
  QString text;
  QWidget* owner = nullptr;
  WhenMessageBoxOpens([&](QMessageBox* box) {
    text = box->text();
    owner = box->parentWidget();
    QTest::mouseClick(ButtonWithCaption(box, "&OK"), Qt::LeftButton);
  });
  Click();
  EXPECT_EQ(clicks_, 1);
  // The shown text is the message with a full stop added, then two line breaks before anything
  // that follows.
  EXPECT_TRUE(text.startsWith(QStringLiteral("Access denied.") + kLineBreak + kLineBreak)) << text.toStdString();
  EXPECT_EQ(owner, &window_);
  // The window works as before.
  EXPECT_TRUE(window_.isVisible());
  EXPECT_TRUE(button_->isEnabled());
  EXPECT_FALSE(TApplication::Instance()->Terminating());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FailingClick, TwoFailuresInARowShowTwoDialogs) {
  int dialogs = 0;
  const auto answer = [&](QMessageBox* box) {
    ++dialogs;
    QTest::keyClick(box, Qt::Key_Escape);
  };
  WhenMessageBoxOpens(answer);
  Click();
  // The answer is registered again before the second click, and dialogs counts both boxes.
  WhenMessageBoxOpens(answer);
  Click();
  EXPECT_EQ(clicks_, 2);
  EXPECT_EQ(dialogs, 2);
}

TEST_F(FailingClick, ReleasesTheMouseBeforeTheDialog) {
  window_.grabMouse();
  ASSERT_EQ(QWidget::mouseGrabber(), &window_);
  // It starts as &window_ rather than nullptr, so a dialog that never opens makes the expectation
  // fail.
  QWidget* grabber_during_dialog = &window_;
  WhenMessageBoxOpens([&](QMessageBox* box) {
    grabber_during_dialog = QWidget::mouseGrabber();
    box->close();
  });
  // The failure arrives while the window holds the mouse.
  QTimer::singleShot(0, [] {
    ReportFailures([] { throw restart::Exception("Invalid pointer operation"); });
  });
  QTest::qWait(50);
  EXPECT_EQ(grabber_during_dialog, nullptr);
}

// An object whose own event handling fails, past any ReportFailures.
class FailingReceiver : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw restart::EGridException("Index Out of range Cell[Col=2 Row=0]");
    return QObject::event(event);
  }
};

TEST(Notify, CatchesWhatEscapesAnEventAndReportsIt) {
  FailingReceiver receiver;
  QString text;
  WhenMessageBoxOpens([&](QMessageBox* box) {
    text = box->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  QEvent event(QEvent::User);
  // sendEvent returns false because the throw was caught and reported instead of event returning.
  EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Index Out of range Cell[Col=2 Row=0].")))
      << text.toStdString();
}

TEST(HandleException, OutsideACatchDoesNothing) {
  // With no exception in flight, HandleException has nothing to report and opens no box.
  TApplication::Instance()->HandleException();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
