#include "app/error_dialog.h"

#include "modal_box.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

namespace {

const QString kBreak = QString::fromLatin1(kLineBreak);

// The view in which a box shows its text, where the user reads and selects it.
QTextEdit* MessageText(QMessageBox* box) {
  return box->findChild<QTextEdit*>(QStringLiteral("message_text"));
}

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
      // The text takes the focus for selecting; Enter still chooses OK there.
      {"Enter in the text",
       [](QMessageBox* box) {
         QTextEdit* text = MessageText(box);
         EXPECT_TRUE(QTest::qWaitForWindowActive(box));
         QTest::mouseClick(text->viewport(), Qt::LeftButton);
         EXPECT_EQ(QApplication::focusWidget(), text);
         QTest::keyClick(text, Qt::Key_Return);
       },
       ErrorChoice::kOk},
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

// A cell text of any length in a conversion error: the box, frame included,
// stays on the screen, and every character of the message can be read and
// copied, with the text's own line breaks.
TEST(ErrorDialog, LongMessagesWrapWithinTheScreenReadableAndSelectable) {
  const auto digits = [](int count, bool spaced) {
    QString text;
    for (int i = 0; i < count; ++i) text += spaced && i % 7 == 6 ? u' ' : QChar(u'0' + i % 10);
    return QStringLiteral("\"%1\" is an invalid float").arg(text);
  };
  struct Case {
    const char* why;
    QString message;
    int font_pixels;  // 0: the application's font
    bool scrolls;     // taller than the screen
  } const cases[] = {
      {"a short message", QStringLiteral("File not found"), 0, false},
      {"2000 digits without a space: broken anywhere", digits(2000, false), 0, false},
      {"2000 characters in words: broken at spaces", digits(2000, true), 0, false},
      {"taller than the screen: the text scrolls", digits(20000, false), 0, true},
      // 80 characters of a large font are wider than the screen.
      {"a large font: no wider than the screen", digits(200, false), 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    QWidget owner;
    const auto box = BuildErrorDialog(&owner, c.message);
    if (c.font_pixels > 0) {
      QFont font = box->font();
      font.setPixelSize(c.font_pixels);
      box->setFont(font);
    }
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const QRect available = box->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(box->frameGeometry()))
        << box->frameGeometry().width() << "x" << box->frameGeometry().height() << " on "
        << available.width() << "x" << available.height();

    QTextEdit* text = MessageText(box.get());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    const QString shown = ErrorDialogText(c.message);
    EXPECT_EQ(box->text(), shown);
    EXPECT_EQ(text->toPlainText(), QString(shown).replace(kBreak, QStringLiteral("\n")));
    // No line runs past the right edge, and all of it shows unless it must scroll.
    EXPECT_LE(text->document()->idealWidth(), text->viewport()->width());
    EXPECT_EQ(text->verticalScrollBar()->maximum() > 0, c.scrolls);
    EXPECT_EQ(text->verticalScrollBar()->isVisible(), c.scrolls);

    QApplication::clipboard()->clear();
    QTest::mouseClick(text->viewport(), Qt::LeftButton);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), text->toPlainText());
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
