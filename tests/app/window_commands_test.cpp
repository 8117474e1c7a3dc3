// "Read Restart File" and "Write Restart File" on the real window, with the
// file dialog and the message boxes answered, checked byte by byte on disk:
// the scenarios shared with the core's tests, then what only the real
// window has (typing into the grid, the boxes, the focus).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/error_dialog.h"
#include "app/form1.h"
#include "app/label.h"
#include "app/open_dialog.h"
#include "app/qt_text.h"
#include "app/string_grid.h"
#include "modal_box.h"
#include "restart/failures.h"
#include "restart/grid_layout.h"
#include "restart/window_commands.h"
#include "tests/support/command_scenarios.h"
#include "tests/support/file_test_support.h"
#include "tests/support/window_commands_test_support.h"

namespace {

using namespace restart::testing;
using Bytes = std::vector<unsigned char>;
using restart::kRecordSize;
using restart::kValueColumn;

// How the file to read reaches the window.
enum class WayIn {
  kDialog,   // "Read Restart File" and the file dialog
  kStartUp,  // restart-reader FILE
  kDrop,     // dropped from a file manager
};

// TForm1 driven through its click handlers, with its file dialog and its
// message boxes answered.
class RealWindow : public ScenarioWindow {
 public:
  explicit RealWindow(WayIn way_in = WayIn::kDialog) : way_in_(way_in) {
    previous_dialog_ =
        TOpenDialog::SetAnswerer([this](const TOpenDialogSettings&) { return dialog_answer_; });
    previous_messages_ =
        SetCommandMessageAnswerer([this](const std::string& text) { Record(text); });
  }
  ~RealWindow() override {
    SetCommandMessageAnswerer(previous_messages_);
    TOpenDialog::SetAnswerer(previous_dialog_);
  }
  RealWindow(const RealWindow&) = delete;
  RealWindow& operator=(const RealWindow&) = delete;

  void AnswerDialog(std::optional<std::string> path) override { dialog_answer_ = std::move(path); }
  void Read() override {
    if (way_in_ == WayIn::kDialog || !dialog_answer_) {
      form.RestSelectClick(form.RestSelect1);
    } else if (way_in_ == WayIn::kStartUp) {
      form.OpenFiles({ToQString(*dialog_answer_)});
    } else {
      QMimeData dropped;
      dropped.setUrls({QUrl::fromLocalFile(ToQString(*dialog_answer_))});
      form.OpenFiles(TForm1::DroppedFiles(dropped));
    }
  }
  void Write() override { form.RestSelect2Click(form.RestSelect2); }
  restart::CellTable& Cells() override { return form.StringGrid1->Cells(); }
  std::string Edit() const override { return ToUtf8(form.Edit1->text()); }
  void SetEdit(const std::string& text) override { form.Edit1->setText(ToQString(text)); }
  std::string Label() const override { return form.Label1->Caption(); }

  TForm1 form;

 private:
  WayIn way_in_;
  std::optional<std::string> dialog_answer_;
  TOpenDialog::Answerer previous_dialog_;
  CommandMessageAnswerer previous_messages_;
};

class CommandScenarios : public TempFolderTest,
                         public ::testing::WithParamInterface<CommandScenario> {};

TEST_P(CommandScenarios, OnTheRealWindow) {
  RealWindow window;
  GetParam().run(window, ScenarioFolder{folder_});
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandScenarios, ::testing::ValuesIn(kCommandScenarios),
                         ScenarioName);

std::vector<CommandScenario> ScenariosWithAFileGiven() {
  std::vector<CommandScenario> given;
  for (const CommandScenario& scenario : kCommandScenarios) {
    if (!scenario.needs_the_dialog) given.push_back(scenario);
  }
  return given;
}

// The same reads with the file given at start-up or dropped on the window.
class FileGivenScenarios : public TempFolderTest,
                           public ::testing::WithParamInterface<CommandScenario> {};

TEST_P(FileGivenScenarios, AtStartUp) {
  RealWindow window(WayIn::kStartUp);
  GetParam().run(window, ScenarioFolder{folder_});
}

TEST_P(FileGivenScenarios, Dropped) {
  RealWindow window(WayIn::kDrop);
  GetParam().run(window, ScenarioFolder{folder_});
}

INSTANTIATE_TEST_SUITE_P(Commands, FileGivenScenarios,
                         ::testing::ValuesIn(ScenariosWithAFileGiven()), ScenarioName);

class CommandsOnWindow : public TempFolderTest {
 protected:
  void ReadFileOf(const std::vector<std::uint64_t>& bits, const std::string& name = "a.rst") {
    scenarios::ReadFileOf(window_, ScenarioFolder{folder_}, bits, name);
  }
  void Write() { window_.Write(); }

  // The user typing `text` into a value cell and pressing Enter.
  void TypeIntoCell(int row, const std::string& text) {
    form_.StringGrid1->SetCurrentCell(kValueColumn, row);
    QTest::keyClicks(form_.StringGrid1, QString::fromStdString(text.substr(0, 1)));
    QLineEdit* editor = form_.StringGrid1->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QString::fromStdString(text.substr(1)));
    QTest::keyClick(editor, Qt::Key_Return);
  }

  RealWindow window_;
  TForm1& form_ = window_.form;
};

TEST_F(CommandsOnWindow, TypingIntoOneCellChangesExactlyItsBytes) {
  std::vector<std::uint64_t> bits = FullRecordBits();
  bits[99] = kPiBits;
  ReadFileOf(bits);
  const Bytes before = ReadBytes(Path("a.rst"));

  TypeIntoCell(100, "-2.5");
  Write();

  const Bytes after = ReadBytes(Path("a.rst"));
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    const bool in_row_100 = i / kRecordSize == 99;
    if (!in_row_100) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(Bytes(after.begin() + 99 * kRecordSize, after.begin() + 100 * kRecordSize),
            (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}));
}

// Several paths at once (a selection dropped, or given at start-up): the
// first that is not a folder is read, the rest are passed over silently.
TEST_F(CommandsOnWindow, OfSeveralPathsTheFirstFileIsRead) {
  WriteBytes(Path("a.rst"), FileOfBits({kOneBits}));
  WriteBytes(Path("b.rst"), FileOfBits({kMinusTwoAndHalfBits}));
  fs::create_directory(Path("folder"));

  form_.OpenFiles({ToQString(Name("folder")), ToQString(Name("a.rst")), ToQString(Name("b.rst")),
                   ToQString(Name("missing.rst"))});

  EXPECT_EQ(window_.ShownTexts(), std::vector<std::string>{"restart has 362 number of rows"});
  EXPECT_EQ(window_.Value(1), "1");
  EXPECT_EQ(window_.Edit(), Name("a.rst"));
  window_.shown.clear();
  form_.OpenFiles({ToQString(Name("folder"))});  // no file at all: nothing happens
  EXPECT_TRUE(window_.shown.empty());
  EXPECT_EQ(window_.Edit(), Name("a.rst"));
}

// restart-reader run1.rst in the file's folder: the box shows the full
// path, as the dialog would have given it.
TEST_F(CommandsOnWindow, ARelativeStartUpFileIsTakenInTheCurrentFolder) {
  WriteBytes(Path("run1.rst"), FileOfBits({kOneTenthBits}));
  const fs::path start = fs::current_path();
  fs::current_path(folder_);
  form_.OpenFiles({QStringLiteral("run1.rst")});
  fs::current_path(start);
  EXPECT_EQ(window_.Value(1), "0.1");
  EXPECT_EQ(window_.Edit(), Name("run1.rst"));
  EXPECT_EQ(window_.Label(), Name("run1.rst"));
}

// A real drop, on the window and on the edit box (which would otherwise
// take the file's name as text): the file is read once the drop is over.
TEST_F(CommandsOnWindow, AFileDroppedOnTheWindowOrTheBoxIsRead) {
  for (QWidget* target : {static_cast<QWidget*>(&form_), static_cast<QWidget*>(form_.Edit1)}) {
    SCOPED_TRACE(target->objectName().toStdString());
    WriteBytes(Path("dropped.rst"), FileOfBits({kPiBits}));
    form_.StringGrid1->SetCell(kValueColumn, 1, "");
    form_.Edit1->setText("File name");
    window_.shown.clear();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(ToQString(Name("dropped.rst")))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    for (int wait = 0; wait < 100 && window_.shown.empty(); ++wait) QTest::qWait(10);

    EXPECT_EQ(window_.ShownTexts(), std::vector<std::string>{"restart has 362 number of rows"});
    EXPECT_EQ(window_.Value(1), "3.14159265358979");
    EXPECT_EQ(window_.Edit(), Name("dropped.rst"));
  }
}

// The same commands reached by clicking, with the real boxes.
class ClicksOnWindow : public CommandsOnWindow {
 protected:
  void SetUp() override {
    CommandsOnWindow::SetUp();
    SetCommandMessageAnswerer({});  // the real message boxes; RealWindow puts its own back
    form_.show();
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  }
};

TEST_F(ClicksOnWindow, MessageBoxIsPlainWithOneDefaultOkAndFocusReturnsToTheButton) {
  window_.AnswerDialog(std::nullopt);
  struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Critical;
    QStringList buttons;
    bool ok_is_default = false;
    bool modal = false;
  } seen;
  WhenMessageBoxOpens([&](QMessageBox* box) {
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    seen.ok_is_default = box->defaultButton() == ButtonWithCaption(box, "&OK");
    seen.modal = box->isModal();
    QTest::keyClick(box, Qt::Key_Escape);
  });

  QTest::mouseClick(form_.RestSelect1, Qt::LeftButton);

  EXPECT_EQ(seen.title, ApplicationTitle());
  EXPECT_EQ(seen.text, "No file selected");
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen.buttons, QStringList{"&OK"});
  EXPECT_TRUE(seen.ok_is_default);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(form_.focusWidget(), form_.RestSelect1);
}

TEST_F(ClicksOnWindow, AFailingClickReachesTheErrorDialog) {
  window_.AnswerDialog(Name("missing.rst"));
  QString text;
  WhenMessageBoxOpens([&](QMessageBox* box) {
    text = box->text();
    QTest::mouseClick(ButtonWithCaption(box, "&OK"), Qt::LeftButton);
  });

  QTest::mouseClick(form_.RestSelect1, Qt::LeftButton);

  EXPECT_TRUE(text.startsWith(QStringLiteral("File not found.") + kLineBreak + kLineBreak))
      << text.toStdString();
  EXPECT_EQ(form_.Edit1->text().toStdString(), Name("missing.rst"));
  EXPECT_EQ(form_.Label1->Caption(), "Restart File name");
  EXPECT_TRUE(form_.isVisible());
}

}  // namespace
