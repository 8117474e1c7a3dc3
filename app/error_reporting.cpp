#include "app/error_reporting.h"

#include "app/error_dialog.h"
#include "app/qt_text.h"
#include "restart/base/failures.h"

#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

QString FailureMessage(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const restart::Exception& e) {
    return ToQString(e.Message());
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Out of memory");
  } catch (const std::exception& e) {
    return ToQString(e.what());
  } catch (...) {
    return QStringLiteral("Unknown failure");
  }
}

void ReportCurrentFailure() noexcept {
  if (TApplication* application = TApplication::Instance()) application->HandleException();
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The loop's end also counts, whatever ended it.
  connect(this, &QCoreApplication::aboutToQuit, this, [this] { terminating_ = true; });
}

TApplication::~TApplication() {
  // The application owns the main window; destroy it while Qt still runs.
  delete main_window_.data();
}

TApplication* TApplication::Instance() noexcept {
  return qobject_cast<TApplication*>(QCoreApplication::instance());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  // Asked before delivery: a closed main window may delete itself.
  const bool to_main_window = receiver != nullptr && receiver == main_window_.data();
  try {
    const bool handled = QApplication::notify(receiver, event);
    // An accepted close of the main window begins termination: failures
    // from then on are no longer shown.
    if (to_main_window && event->type() == QEvent::Close && event->isAccepted()) {
      terminating_ = true;
    }
    return handled;
  } catch (...) {
    HandleException();
    return false;
  }
}

void TApplication::HandleException() noexcept {
  const std::exception_ptr failure = std::current_exception();
  if (!failure) return;
  // A failure while another is being reported: end without showing it.
  if (reporting_) EndProgram(0);
  reporting_ = true;
  // A control that holds the mouse would keep it while the dialog is open.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  try {
    ShowException(failure);
  } catch (...) {
    // Reporting itself failed (no memory for the dialog, say): as for any
    // failure during a report, end the program.
    EndProgram(0);
  }
  reporting_ = false;
}

void TApplication::ShowException(const std::exception_ptr& failure) {
  const QString message = FailureMessage(failure);
  // A windowed program has nowhere else to report to.
  if (terminating_) return;
  QWidget* owner = QApplication::activeWindow();
  if (owner == nullptr) owner = main_window_.data();
  if (RunErrorDialog(owner, message) == ErrorChoice::kAbort) EndProgram(0);
}

void TApplication::AdoptMainWindow(QWidget* window) { main_window_ = window; }

void TApplication::EndProgram(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
