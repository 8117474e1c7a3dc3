// The application object and its one error handler.
//
// The tool's own code catches no failure: whatever a handler raises leaves it
// at once and is reported in the error dialog. OK returns to the event loop
// with everything as the failure left it; Abort ends the program with exit
// status 0.
//
// Where it is caught: Qt is built without exception support, so a failure
// that travels through Qt's frames skips their cleanups (leaking at best).
// Every handler of the tool that Qt calls, the click handlers first of all,
// therefore runs inside ReportFailures(), which reports the failure before
// it reaches Qt. TApplication::notify() catches whatever still escapes an
// event, so that nothing ever unwinds out of the event loop.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <exception>
#include <utility>

// Reports the failure being handled in the current catch block through the
// application's HandleException; without an application it does nothing.
void ReportCurrentFailure() noexcept;

// Calls `handler()`, reporting any failure it raises right there, so that it
// never travels through Qt. Returns when the handler is done or its failure
// has been reported (after OK); Abort ends the program from within.
//   connect(RestSelect1, &QPushButton::clicked, this,
//           [this] { ReportFailures([this] { RestSelectClick(RestSelect1); }); });
template <typename Handler>
void ReportFailures(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ReportCurrentFailure();
  }
}

// The message the user reads for a failure: Message() of a restart::Exception,
// what() of any other std::exception ("Out of memory" for std::bad_alloc),
// and a fixed text for a thrown value of any other type.
QString FailureMessage(const std::exception_ptr& failure);

class TApplication : public QApplication {
  Q_OBJECT

 public:
  // Exit status of a program ended by a failure that nothing caught.
  static constexpr int kUncaughtFailureStatus = 217;

  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // The one instance, or null before it exists and after it is gone.
  static TApplication* Instance() noexcept;

  // Delivers the event; a failure that escapes its handling goes to
  // HandleException and never further out.
  bool notify(QObject* receiver, QEvent* event) override;

  // Reports the failure currently being handled (call it inside a catch
  // block; without one it does nothing):
  //   idle:      shows the failure (ShowException), then returns to the caller;
  //   reporting: a failure during a report ends the program, status 0, unshown.
  void HandleException() noexcept;

  // Shows the error dialog for `failure` unless termination began, when a
  // windowed program has nowhere to report to. Abort ends the program with
  // status 0, so nothing is shown after it.
  void ShowException(const std::exception_ptr& failure);

  // The main window: owner of the dialogs when no window is active. Its
  // accepted close marks the start of termination. The application takes
  // ownership and destroys it before itself.
  void AdoptMainWindow(QWidget* window);

  // True from the main window's accepted close (or the loop's end) on.
  bool Terminating() const noexcept { return terminating_; }

  // Ends the process at once with `status`, from wherever it is called,
  // nested event loops included: flushes the standard streams and leaves
  // with _Exit, without returning to the event loops, unwinding the stack or
  // running static destructors. Leaving the loops one by one would let the
  // code that waits in them run on after the user chose to kill the
  // program, and unwinding through Qt's frames is not safe. Nothing is lost:
  // the tool keeps no state, and a failed command has released its file
  // (its stack is unwound) before the report begins.
  [[noreturn]] void EndProgram(int status);

 private:
  bool reporting_ = false;  // a failure's dialog is open
  bool terminating_ = false;
  QPointer<QWidget> main_window_;  // owned; null once destroyed
};
