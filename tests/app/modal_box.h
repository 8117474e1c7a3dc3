// Answering modal boxes from inside their own event loop, for GUI tests.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

// Calls `act` with the next modal message box once it is open. `act` must
// close it; one that stays open fails the test after a while and is closed
// so that the test ends.
inline void WhenMessageBoxOpens(std::function<void(QMessageBox*)> act) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act)] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    timer->stop();
    timer->deleteLater();
    act(box);
    QTimer::singleShot(3000, box, [box = QPointer<QMessageBox>(box)] {
      if (box == nullptr || !box->isVisible()) return;
      ADD_FAILURE() << "the message box stayed open";
      box->done(0);
    });
  });
  timer->start(5);
}

// The button of `box` with `caption`, or null.
inline QAbstractButton* ButtonWithCaption(QMessageBox* box, const QString& caption) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == caption) return button;
  }
  return nullptr;
}
