/*
 * Reloads the number format when the user's locale changes: a filter on the application catches
 * Qt's LocaleChange events, and on Windows a native filter catches WM_SETTINGCHANGE. Both only
 * watch, returning false so every event still reaches its target.
 */
#include "app/number_format_updates.h"

#include <QCoreApplication>
#include <QEvent>

#include "restart/files/regional_settings.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

TNumberFormatUpdates::TNumberFormatUpdates(QCoreApplication* application) {
  // A filter on the application object sees the events of every object.
  application->installEventFilter(this);
  application->installNativeEventFilter(this);
}

TNumberFormatUpdates::~TNumberFormatUpdates() {
  // The check skips the removal when no application object exists any more.
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->removeNativeEventFilter(this);
  }
}

bool TNumberFormatUpdates::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (event->type() == QEvent::LocaleChange) restart::LoadNumberFormat();
  return false;
}

bool TNumberFormatUpdates::nativeEventFilter(const QByteArray& /*event_type*/,
                                             [[maybe_unused]] void* message,
                                             qintptr* /*result*/) {
#ifdef Q_OS_WIN
  if (static_cast<const MSG*>(message)->message == WM_SETTINGCHANGE) restart::LoadNumberFormat();
#endif
  return false;
}
