#include "app/error_dialog.h"

#include "modal_box.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace {

const QString kBreak = QString::fromLatin1(kLineBreak);

TEST(TitleFromProgramPath, DropsFolderAndLastExtension) {
  struct Case {
    const char* path;
    const char* title;
  } const cases[] = {
      {"restart-reader", "restart-reader"},
      {"/usr/local/bin/restart-reader", "restart-reader"},
      {"C:\\tools\\viewer.exe", "viewer"},
      {"viewer.old.exe", "viewer.old"},          // only the last extension goes
      {"/opt/v1.2/viewer", "viewer"},            // a dot in a folder is no extension
      {"C:/mixed\\folders/viewer.exe", "viewer"},
      {"", "Error"},
      {".exe", "Error"},                         // nothing left of the name
      {"C:\\tools\\", "Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(TitleFromProgramPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.title));
  }
}

TEST(ApplicationTitle, IsTheRunningProgramsName) {
  EXPECT_EQ(ApplicationTitle(), QStringLiteral("app_tests"));
}

TEST(ErrorDialogText, AppendsAFullStopOnlyWhereMissing) {
  struct Case {
    const char* message;
    const char* shown;
  } const cases[] = {
      {"File not found", "File not found."},
      {"Unknown Run-Time error : 012", "Unknown Run-Time error : 012."},
      {"Already ends.", "Already ends."},           // no second full stop
      {"Wait...", "Wait..."},
      {"", ""},                                     // stays empty: text starts with the blank line
      {"Ends in a space ", "Ends in a space ."},
      {"1.5", "1.5."},
      {"\xce\xb1\xce\xb2", "\xce\xb1\xce\xb2."},    // Greek letters, UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const QString message = QString::fromUtf8(c.message);
    EXPECT_EQ(WithFullStop(message), QString::fromUtf8(c.shown));
    EXPECT_EQ(ErrorDialogText(message),
              QString::fromUtf8(c.shown) + kBreak + kBreak +
                  "Press OK to ignore and risk data corruption." + kBreak +
                  "Press Abort to kill the program.");
  }
}

TEST(ErrorDialogText, UsesThePlatformsLineBreak) {
#ifdef _WIN32
  EXPECT_EQ(ErrorDialogText("File not found"),
            "File not found.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
            "Press Abort to kill the program.");
#else
  EXPECT_EQ(ErrorDialogText("File not found"),
            "File not found.\n\nPress OK to ignore and risk data corruption.\n"
            "Press Abort to kill the program.");
#endif
}

TEST(ErrorDialog, HasTitleIconPlainTextAndButtonsInOrder) {
  QWidget owner;
  const auto box = BuildErrorDialog(&owner, QStringLiteral("<b>Access denied</b>"));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("app_tests"));
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->textFormat(), Qt::PlainText);  // a message is never markup
  EXPECT_EQ(box->text(), ErrorDialogText(QStringLiteral("<b>Access denied</b>")));
  EXPECT_EQ(box->informativeText(), QString());
  EXPECT_EQ(box->parentWidget(), &owner);
  EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);

  const QList<QAbstractButton*> buttons = box->buttons();
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[0]->text(), QStringLiteral("&OK"));
  EXPECT_EQ(buttons[1]->text(), QStringLiteral("Abort"));
  EXPECT_EQ(box->defaultButton(), buttons[0]);
  EXPECT_EQ(box->escapeButton(), buttons[0]);

  // As the user sees them: OK to the left of Abort.
  box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  EXPECT_LT(buttons[0]->mapTo(box.get(), QPoint()).x(), buttons[1]->mapTo(box.get(), QPoint()).x());
}

// Each way of leaving the dialog, and what it counts as.
TEST(ErrorDialog, EveryWayOutButAbortIsOk) {
  struct Case {
    const char* way;
    std::function<void(QMessageBox*)> leave;
    ErrorChoice choice;
  } const cases[] = {
      {"click OK", [](QMessageBox* box) { QTest::mouseClick(ButtonWithCaption(box, "&OK"), Qt::LeftButton); },
       ErrorChoice::kOk},
      {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, ErrorChoice::kOk},
      {"Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, ErrorChoice::kOk},
      {"close box or Alt+F4", [](QMessageBox* box) { box->close(); }, ErrorChoice::kOk},
      {"click Abort",
       [](QMessageBox* box) { QTest::mouseClick(ButtonWithCaption(box, "Abort"), Qt::LeftButton); },
       ErrorChoice::kAbort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    WhenMessageBoxOpens(c.leave);
    EXPECT_EQ(RunErrorDialog(nullptr, QStringLiteral("Disk Full")), c.choice);
  }
}

TEST(ShowMessage, IsAPlainBoxWithOneOkButton) {
  QString title;
  QStringList captions;
  QMessageBox::Icon icon = QMessageBox::Critical;
  WhenMessageBoxOpens([&](QMessageBox* box) {
    title = box->windowTitle();
    icon = box->icon();
    for (QAbstractButton* button : box->buttons()) captions << button->text();
    EXPECT_EQ(box->text(), QStringLiteral("No file selected"));
    EXPECT_EQ(box->defaultButton(), box->buttons().value(0));
    QTest::keyClick(box, Qt::Key_Escape);
  });
  ShowMessage(QStringLiteral("No file selected"));
  EXPECT_EQ(title, QStringLiteral("app_tests"));
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(captions, QStringList{QStringLiteral("&OK")});
}

}  // namespace
