// Keeps the number format settings in step with the user's regional
// settings while the tool runs.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QCoreApplication;
class QEvent;

// Reloads the separators (restart::LoadNumberFormat) when Qt reports a
// locale change and, on Windows, on WM_SETTINGCHANGE. Texts already in the
// grid stay as they are; the next write reads them with the new separators.
class TNumberFormatUpdates : public QObject, public QAbstractNativeEventFilter {
 public:
  // Watches every event of `application` for as long as this object lives.
  explicit TNumberFormatUpdates(QCoreApplication* application);
  ~TNumberFormatUpdates() override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;
};
