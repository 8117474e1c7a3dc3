// A real main window, shown and active under the offscreen platform, and
// keys sent where a user's keys go: to the widget with the focus.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/form1.h"
#include "app/string_grid.h"

class ShownForm : public testing::Test {
 protected:
  void SetUp() override {
    form_.show();
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  }

  TStringGrid& Grid() { return *form_.StringGrid1; }

  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
  }

  static void Type(char character) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, character);
  }

  TForm1 form_;
};
