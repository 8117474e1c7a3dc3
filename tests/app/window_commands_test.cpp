// "Read Restart File" and "Write Restart File" on the real window, with the
// file dialog and the message boxes answered, checked byte by byte on disk:
// the scenarios shared with the core's tests, then what only the real
// window has (typing into the grid, the boxes, the focus).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/cell_model.h"
#include "app/error_dialog.h"
#include "app/form1.h"
#include "app/label.h"
#include "app/open_dialog.h"
#include "app/qt_text.h"
#include "app/string_grid.h"
#include "modal_box.h"
#include "restart/base/failures.h"
#include "restart/window/grid_layout.h"
#include "restart/window/window_commands.h"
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
    // Every file dialog is answered here, chosen by its title. "Compare with file" gets
    // compare_answer_ and any other title gets dialog_answer_. An empty optional acts as a
    // cancelled dialog.
    previous_dialog_ = TOpenDialog::SetAnswerer([this](const TOpenDialogSettings& settings) {
      return settings.title == "Compare with file" ? compare_answer_ : dialog_answer_;
    });
    // Messages from the commands go to the base's Record instead of a box.
    previous_messages_ =
        SetCommandMessageAnswerer([this](const std::string& text) { Record(text); });
    // Asked only where a test expects it; anywhere else it is a failure.
    previous_edits_ = SetUnsavedEditsAnswerer([this](const std::string& text) {
      // Every question is recorded. If no answer is set, the test fails and Cancel is returned, so
      // nothing is written or thrown away.
      questions.push_back(text);
      if (edits_answer) return *edits_answer;
      ADD_FAILURE() << "asked unexpectedly: " << text;
      return restart::UnsavedEditsChoice::kCancel;
    });
  }
  ~RealWindow() override {
    // The answerers captured this, so each is restored to the one it replaced before the window
    // goes. For that reason the object cannot be copied either.
    SetUnsavedEditsAnswerer(previous_edits_);
    SetCommandMessageAnswerer(previous_messages_);
    TOpenDialog::SetAnswerer(previous_dialog_);
  }
  RealWindow(const RealWindow&) = delete;
  RealWindow& operator=(const RealWindow&) = delete;

  void AnswerDialog(std::optional<std::string> path) override { dialog_answer_ = std::move(path); }
  void Read() override {
    // A cancelled dialog can only happen through the button. So any way in goes through
    // RestSelectClick when no path is answered.
    if (way_in_ == WayIn::kDialog || !dialog_answer_) {
      form.RestSelectClick(form.RestSelect1);
    } else if (way_in_ == WayIn::kStartUp) {
      // The path as given on the command line.
      form.OpenFiles({ToQString(*dialog_answer_)});
    } else {
      QMimeData dropped;
      // Passes through DroppedFiles, turning a file URL back into a path the way a real drop does.
      dropped.setUrls({QUrl::fromLocalFile(ToQString(*dialog_answer_))});
      form.OpenFiles(TForm1::DroppedFiles(dropped));
    }
  }
  void Write() override { form.RestSelect2Click(form.RestSelect2); }
  restart::CellTable& Cells() override { return form.StringGrid1->Cells(); }
  std::string Edit() const override { return ToUtf8(form.Edit1->text()); }
  void SetEdit(const std::string& text) override { form.Edit1->setText(ToQString(text)); }
  std::string Label() const override { return form.Label1->Caption(); }

  // Answers the dialog of "Compare with file..." (titled so) with `path`.
  void AnswerCompareDialog(std::optional<std::string> path) { compare_answer_ = std::move(path); }

  TForm1 form;
  // The answer to the question about unsaved edits, and what it asked.
  std::optional<restart::UnsavedEditsChoice> edits_answer;
  std::vector<std::string> questions;

 private:
  WayIn way_in_;
  std::optional<std::string> dialog_answer_;
  std::optional<std::string> compare_answer_;
  TOpenDialog::Answerer previous_dialog_;
  CommandMessageAnswerer previous_messages_;
  UnsavedEditsAnswerer previous_edits_;
};

// TempFolderTest provides folder_. Each shared scenario runs once on the real window.
class CommandScenarios : public TempFolderTest,
                         public ::testing::WithParamInterface<CommandScenario> {};

TEST_P(CommandScenarios, OnTheRealWindow) {
  RealWindow window;
  GetParam().run(window, ScenarioFolder{folder_});
}

// ScenarioName gives each instance its test name.
INSTANTIATE_TEST_SUITE_P(Commands, CommandScenarios, ::testing::ValuesIn(kCommandScenarios),
                         ScenarioName);

std::vector<CommandScenario> ScenariosWithAFileGiven() {
  std::vector<CommandScenario> given;
  for (const CommandScenario& scenario : kCommandScenarios) {
    // Only scenarios that can do without the dialog, such as those answering it as cancelled, can
    // get their file at start-up or from a drop.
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

// (Public, for the steps of case tables.)
class CommandsOnWindow : public TempFolderTest {
 public:
  void ReadFileOf(const std::vector<std::uint64_t>& bits, const std::string& name = "a.rst") {
    // Runs the shared helper's read of a file holding `bits`, on this window.
    scenarios::ReadFileOf(window_, ScenarioFolder{folder_}, bits, name);
  }
  void Write() { window_.Write(); }

  // The user typing `text` into a value cell and pressing Enter.
  void TypeIntoCell(int row, const std::string& text) {
    // The first character goes to the grid, which opens the in-place editor with it as the new
    // text.
    form_.StringGrid1->SetCurrentCell(kValueColumn, row);
    // `text` must have at least one character; otherwise no editor opens and the next assert
    // fails.
    QTest::keyClicks(form_.StringGrid1, QString::fromStdString(text.substr(0, 1)));
    QLineEdit* editor = form_.StringGrid1->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    // The rest goes to the editor, which now has the keys, and Return keeps the text.
    QTest::keyClicks(editor, QString::fromStdString(text.substr(1)));
    QTest::keyClick(editor, Qt::Key_Return);
  }

  RealWindow window_;
  // Declared after window_, so it refers to a form already constructed.
  TForm1& form_ = window_.form;
};

TEST_F(CommandsOnWindow, TypingIntoOneCellChangesExactlyItsBytes) {
  std::vector<std::uint64_t> bits = FullRecordBits();
  // Row n is bits[n - 1], so this fills row 100.
  bits[99] = kPiBits;
  ReadFileOf(bits);
  const Bytes before = ReadBytes(Path("a.rst"));

  TypeIntoCell(100, "-2.5");
  Write();

  const Bytes after = ReadBytes(Path("a.rst"));
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Record index i / kRecordSize is zero-based, so 99 is row 100. Every other record must be
    // unchanged.
    const bool in_row_100 = i / kRecordSize == 99;
    if (!in_row_100) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  // Row 100's kRecordSize bytes must match, byte for byte, what the test expects to be written for
  // "-2.5".
  EXPECT_EQ(Bytes(after.begin() + 99 * kRecordSize, after.begin() + 100 * kRecordSize),
            (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}));
}

// Several paths at once (a selection dropped, or given at start-up): the
// first that is not a folder is read, the rest are passed over silently.
TEST_F(CommandsOnWindow, OfSeveralPathsTheFirstFileIsRead) {
  WriteBytes(Path("a.rst"), FileOfBits({kOneBits}));
  WriteBytes(Path("b.rst"), FileOfBits({kMinusTwoAndHalfBits}));
  fs::create_directory(Path("folder"));

  // The folder is passed over and a.rst is read. b.rst and the missing file are never reached, so
  // exactly one message is shown.
  form_.OpenFiles({ToQString(Name("folder")), ToQString(Name("a.rst")), ToQString(Name("b.rst")),
                   ToQString(Name("missing.rst"))});

  EXPECT_EQ(window_.ShownTexts(), std::vector<std::string>{"restart has 362 number of rows"});
  EXPECT_EQ(window_.Value(1), "1");
  EXPECT_EQ(window_.Edit(), Name("a.rst"));
  window_.shown.clear();
  // With no file among the paths, no message is shown and the box keeps its path.
  form_.OpenFiles({ToQString(Name("folder"))});  // no file at all: nothing happens
  EXPECT_TRUE(window_.shown.empty());
  EXPECT_EQ(window_.Edit(), Name("a.rst"));
}

// restart-reader run1.rst in the file's folder: the box shows the full
// path, as the dialog would have given it.
TEST_F(CommandsOnWindow, ARelativeStartUpFileIsTakenInTheCurrentFolder) {
  WriteBytes(Path("run1.rst"), FileOfBits({kOneTenthBits}));
  const fs::path start = fs::current_path();
  // The relative name is resolved in the current folder. The path is set back right after
  // OpenFiles so later tests start where they did.
  fs::current_path(folder_);
  form_.OpenFiles({QStringLiteral("run1.rst")});
  fs::current_path(start);
  EXPECT_EQ(window_.Value(1), "0.1");
  EXPECT_EQ(window_.Edit(), Name("run1.rst"));
  // The box and the label both show the full path, not "run1.rst".
  EXPECT_EQ(window_.Label(), Name("run1.rst"));
}

// A real drop, on the window and on the edit box (which would otherwise
// take the file's name as text): the file is read once the drop is over.
TEST_F(CommandsOnWindow, AFileDroppedOnTheWindowOrTheBoxIsRead) {
  // Emptying cell 1 below counts as an unsaved edit, so each read asks first. Discard lets the
  // read go on.
  window_.edits_answer = restart::UnsavedEditsChoice::kDiscard;  // the cell emptied below
  for (QWidget* target : {static_cast<QWidget*>(&form_), static_cast<QWidget*>(form_.Edit1)}) {
    SCOPED_TRACE(target->objectName().toStdString());
    WriteBytes(Path("dropped.rst"), FileOfBits({kPiBits}));
    form_.StringGrid1->SetCell(kValueColumn, 1, "");
    form_.Edit1->setText("File name");
    window_.shown.clear();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(ToQString(Name("dropped.rst")))});
    // Sent straight to the target. Only an accepted enter would be followed by a drop in a real
    // drag.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The read is expected to happen once the drop is over. The test waits up to 100 times 10 ms
    // for its message.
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
    // An empty answerer lets the real QMessageBox appear, to be handled through
    // WhenMessageBoxOpens.
    SetCommandMessageAnswerer({});  // the real message boxes; RealWindow puts its own back
    // Shown and active so focus, modality and focus return behave as for a user.
    form_.show();
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  }
};

TEST_F(ClicksOnWindow, MessageBoxIsPlainWithOneDefaultOkAndFocusReturnsToTheButton) {
  // A cancelled dialog leads to the "No file selected" box.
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
    // Esc must close a box that has only OK.
    QTest::keyClick(box, Qt::Key_Escape);
  });

  QTest::mouseClick(form_.RestSelect1, Qt::LeftButton);

  EXPECT_EQ(seen.title, ApplicationTitle());
  EXPECT_EQ(seen.text, "No file selected");
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen.buttons, QStringList{"&OK"});
  EXPECT_TRUE(seen.ok_is_default);
  EXPECT_TRUE(seen.modal);
  // After Esc no modal box is left, and focus is back on the button that was clicked.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(form_.focusWidget(), form_.RestSelect1);
}

TEST_F(ClicksOnWindow, AFailingClickReachesTheErrorDialog) {
  // The dialog gives a file that does not exist.
  window_.AnswerDialog(Name("missing.rst"));
  QString text;
  WhenMessageBoxOpens([&](QMessageBox* box) {
    text = box->text();
    QTest::mouseClick(ButtonWithCaption(box, "&OK"), Qt::LeftButton);
  });

  QTest::mouseClick(form_.RestSelect1, Qt::LeftButton);

  // The error text starts with "File not found." and two kLineBreaks, and the details follow. The
  // box keeps the chosen path, the label keeps its design caption and the window stays open.
  EXPECT_TRUE(text.startsWith(QStringLiteral("File not found.") + kLineBreak + kLineBreak))
      << text.toStdString();
  EXPECT_EQ(form_.Edit1->text().toStdString(), Name("missing.rst"));
  EXPECT_EQ(form_.Label1->Caption(), "Restart File name");
  EXPECT_TRUE(form_.isVisible());
}

// The question about unsaved edits, answered as the user would answer the
// box; closing the window and reading another file ask it.
class EditsOnWindow : public CommandsOnWindow {
 protected:
  void SetUp() override {
    CommandsOnWindow::SetUp();
    // Each test starts with a file read, so there is a path to write to and values to edit.
    ReadFileOf(FullRecordBits());
    form_.show();
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    // Clears the read's message so each test sees only its own.
    window_.shown.clear();
  }
  std::string Question() const {
    // The question names the file in the path box.
    return "The values have unsaved changes. Write them to the file: " + window_.Edit() + "?";
  }
};

TEST_F(EditsOnWindow, WithoutEditsClosingAsksNothing) {
  // Row 3 reads as 3.5. Typing 7 and then 3.5 back leaves no edit, so closing asks nothing.
  TypeIntoCell(3, "7");
  TypeIntoCell(3, "3.5");  // typed back: no edit left
  EXPECT_TRUE(form_.close());
  EXPECT_TRUE(window_.questions.empty());
  EXPECT_TRUE(window_.shown.empty());
}

TEST_F(EditsOnWindow, ClosingAsksAndActsOnEachAnswer) {
  struct Case {
    const char* why;
    restart::UnsavedEditsChoice answer;
    bool no_file;  // the edit box reads "File name": a Save is refused
    bool closes;
    bool written;
  };
  const Case cases[] = {
      {"Save", restart::UnsavedEditsChoice::kSave, false, true, true},
      {"Save without a file", restart::UnsavedEditsChoice::kSave, true, false, false},
      {"Discard", restart::UnsavedEditsChoice::kDiscard, false, true, false},
      {"Cancel", restart::UnsavedEditsChoice::kCancel, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case reads a.rst again over the edit the case before left. That read asks about it and
    // gets Discard.
    window_.edits_answer = restart::UnsavedEditsChoice::kDiscard;  // what a case before left
    ReadFileOf(FullRecordBits());
    TypeIntoCell(3, "-2.5");
    // "File name" in the box means no file is assigned, so Save fails with a "File not assigned."
    // box. That box is answered with Return and the window stays open.
    if (c.no_file) window_.SetEdit("File name");
    window_.edits_answer = c.answer;
    window_.questions.clear();
    window_.shown.clear();
    QString error;
    if (c.no_file) {
      WhenMessageBoxOpens([&](QMessageBox* box) {
        error = box->text();
        QTest::keyClick(box, Qt::Key_Return);
      });
    }

    // close() returns false when the close was refused.
    const bool closed = form_.close();

    EXPECT_EQ(closed, c.closes);
    EXPECT_EQ(form_.isVisible(), !c.closes);
    EXPECT_EQ(window_.questions, std::vector<std::string>{Question()});
    std::vector<std::uint64_t> on_disk = FullRecordBits();
    // Row 3 is bits[2].
    if (c.written) on_disk[2] = kMinusTwoAndHalfBits;
    EXPECT_EQ(ReadBytes(Path("a.rst")), FileOfBits(on_disk));
    // A Save says what the Write button says; a refused one fails as it does.
    EXPECT_EQ(window_.ShownTexts(),
              c.written ? std::vector<std::string>{"The file: " + Name("a.rst") +
                                                   " has been successfully written"}
                        : std::vector<std::string>{});
    EXPECT_EQ(error.startsWith("File not assigned."), c.no_file) << error.toStdString();
    EXPECT_EQ(form_.StringGrid1->Cell(1, 3), "-2.5");
    // Only a write clears the unsaved mark. After Discard the window closes, but the cell still
    // holds the edit.
    EXPECT_EQ(form_.StringGrid1->Cells().HasUnsavedEdits(), !c.written);
    // Shows the window again for the next case after one that closed it.
    form_.show();
  }
}

// Reading another file over edits, from the dialog or dropped: asked once
// the file is chosen, before the label, the box or a cell changes.
TEST_F(EditsOnWindow, ReadingAnotherFileAsksFirst) {
  struct Case {
    const char* why;
    WayIn way_in;
    restart::UnsavedEditsChoice answer;
    bool read;
  };
  const Case cases[] = {
      {"dialog, Cancel", WayIn::kDialog, restart::UnsavedEditsChoice::kCancel, false},
      {"dialog, Discard", WayIn::kDialog, restart::UnsavedEditsChoice::kDiscard, true},
      {"drop, Cancel", WayIn::kDrop, restart::UnsavedEditsChoice::kCancel, false},
      {"drop, Save", WayIn::kDrop, restart::UnsavedEditsChoice::kSave, true},
  };
  // other.rst has a single value, so reading it leaves row 2 empty.
  WriteBytes(Path("other.rst"), FileOfBits(std::vector<std::uint64_t>{kPiBits}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh window for each case, so each case gets its own way in.
    RealWindow window(c.way_in);
    scenarios::ReadFileOf(window, ScenarioFolder{folder_}, FullRecordBits(), "a.rst");
    window.form.StringGrid1->SetCell(1, 1, "9");
    // Any change of the label before the question would show in the Cancel cases.
    window.form.Label1->SetCaption("before");
    window.edits_answer = c.answer;
    window.shown.clear();
    window.AnswerDialog(Name("other.rst"));

    window.Read();

    EXPECT_EQ(window.questions.size(), 1u);
    EXPECT_EQ(window.Value(1), c.read ? "3.14159265358979" : "9");
    EXPECT_EQ(window.Value(2), c.read ? "" : "2.5");
    EXPECT_EQ(window.Label(), c.read ? Name("other.rst") : "before");
    EXPECT_EQ(window.Edit(), Name(c.read ? "other.rst" : "a.rst"));
    // Reading a file is expected to clear undo, so CanUndo stays true only where the read was
    // cancelled.
    EXPECT_EQ(window.form.StringGrid1->Cells().CanUndo(), !c.read);
  }
}

// The box itself: a warning, Save the default, Esc and the close box Cancel.
TEST(UnsavedEditsBox, AnswersWithEachButtonAndKey) {
  struct Case {
    const char* why;
    std::function<void(QMessageBox*)> answer;
    restart::UnsavedEditsChoice choice;
  };
  const Case cases[] = {
      {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); },
       restart::UnsavedEditsChoice::kSave},
      {"Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
       restart::UnsavedEditsChoice::kCancel},
      {"the close box", [](QMessageBox* box) { box->close(); }, restart::UnsavedEditsChoice::kCancel},
      {"Discard", [](QMessageBox* box) { ButtonWithCaption(box, "&Discard")->click(); },
       restart::UnsavedEditsChoice::kDiscard},
      {"Cancel", [](QMessageBox* box) { ButtonWithCaption(box, "Cancel")->click(); },
       restart::UnsavedEditsChoice::kCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    WhenMessageBoxOpens([&](QMessageBox* box) {
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      icon = box->icon();
      text = box->text();
      // Save is the default button, so Enter answers Save.
      EXPECT_EQ(box->defaultButton(), ButtonWithCaption(box, "&Save"));
      c.answer(box);
    });
    // No parent window is needed; the box returns the button chosen, and both Esc and the close
    // box count as Cancel.
    EXPECT_EQ(AskAboutUnsavedEdits(nullptr, "Write them?"), c.choice);
    EXPECT_EQ(buttons, (QStringList{"&Save", "&Discard", "Cancel"}));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(text, "Write them?");
  }
}

// Each step done by the user's keys, undone, and written: the file gets
// back the bytes read, NaN payload, -0 and all.
TEST_F(CommandsOnWindow, UndoneStepsWriteTheBytesRead) {
  struct Case {
    const char* why;
    std::function<void(CommandsOnWindow&)> step;
    std::vector<std::pair<int, std::uint64_t>> written;  // rows the step wrote, as values
  };
  const Case cases[] = {
      {"an edit of the NaN cell", [](CommandsOnWindow& t) { t.TypeIntoCell(2, "5"); },
       {{2, 0x4014000000000000}}},
      {"a paste over the first two",
       [](CommandsOnWindow& t) {
         // Two lines; the closing break adds no third cell, so only rows 1 and 2 change.
         QApplication::clipboard()->setText("1\n1\n");
         t.form_.StringGrid1->SetCurrentCell(1, 1);
         QTest::keyClick(t.form_.StringGrid1, Qt::Key_V, Qt::ControlModifier);
       },
       {{1, kOneBits}, {2, kOneBits}}},
      {"a delete of the first three, then 0.1 typed into the first",
       [](CommandsOnWindow& t) {
         TStringGrid& grid = *t.form_.StringGrid1;
         grid.SetCurrentCell(1, 1);
         // Model rows 0 to 2 are grid rows 1 to 3. Delete empties all three, and each is then
         // typed again as "0.1".
         grid.selectionModel()->select(
             QItemSelection(grid.model()->index(0, 0), grid.model()->index(2, 0)),
             QItemSelectionModel::ClearAndSelect);
         QTest::keyClick(&grid, Qt::Key_Delete);
         for (int row = 1; row <= 3; ++row) t.TypeIntoCell(row, "0.1");
       },
       {{1, kOneTenthBits}, {2, kOneTenthBits}, {3, kOneTenthBits}}},
  };
  std::vector<std::uint64_t> bits = FullRecordBits();
  // The test expects -0 and the NaN payload to survive undo and write unchanged. Writing a value
  // parsed from the shown text could lose them.
  bits[0] = 0x8000000000000000;  // -0
  bits[1] = 0x7FF800000000BEEF;  // a NaN with a payload
  bits[2] = kPiBits;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ReadFileOf(bits);
    form_.StringGrid1->setFocus();
    // The step is done by keys on the grid, then written and checked against the rows it changed.
    c.step(*this);
    Write();
    std::vector<std::uint64_t> changed = bits;
    // Row r is changed[r - 1].
    for (const auto& [row, value] : c.written) changed[static_cast<std::size_t>(row - 1)] = value;
    EXPECT_EQ(ReadBytes(Path("a.rst")), FileOfBits(changed));

    // Undoes every step. The second write must then give back exactly the bytes read, bits kept
    // from the read included.
    while (form_.StringGrid1->Cells().CanUndo()) {
      QTest::keyClick(form_.StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    }
    Write();
    EXPECT_EQ(ReadBytes(Path("a.rst")), FileOfBits(bits));
  }
}

// Compare with file...: the other run's file marks the cells that differ.
class CompareOnWindow : public CommandsOnWindow {
 protected:
  void SetUp() override {
    CommandsOnWindow::SetUp();
    ReadFileOf(FullRecordBits());
    other_ = FullRecordBits();
    // Rows 3 and 100 differ plainly from this file's values.
    other_[2] = std::bit_cast<std::uint64_t>(2.5);        // row 3: 3.5 here
    other_[99] = std::bit_cast<std::uint64_t>(0.0);       // row 100: 100.5 here
    // Adding 1 to the bit pattern of a positive double gives the next larger double. Row 361
    // therefore differs by the smallest possible amount.
    other_[360] = std::bit_cast<std::uint64_t>(361.5) + 1;  // row 361: one unit apart
    WriteBytes(Path("other.rst"), FileOfBits(other_));
    window_.shown.clear();
  }
  // "Compare with file..." from the menu; the dialog gives `name`, or is
  // cancelled.
  void Compare(const std::optional<std::string>& name) {
    // A name becomes its full path in the folder; an empty optional answers the dialog as
    // cancelled.
    window_.AnswerCompareDialog(name ? std::optional(Name(*name)) : std::nullopt);
    // The action is found by its text in a newly built context menu and triggered without the menu
    // being shown.
    std::unique_ptr<QMenu> menu = Grid().BuildContextMenu();
    for (QAction* action : menu->actions()) {
      if (action->text() == "Compare &with file...") action->trigger();
    }
  }
  TStringGrid& Grid() { return *form_.StringGrid1; }
  bool Marked(int row) {
    // Row r is model row r - 1 in the value column.
    return Grid().model()->data(Grid().model()->index(row - 1, 0), TCellModel::kDiffersRole).toBool();
  }
  std::string Tip(int row) {
    return Grid().model()->data(Grid().model()->index(row - 1, 0), Qt::ToolTipRole).toString().toStdString();
  }
  std::vector<int> MarkedRows() {
    std::vector<int> rows;
    for (int row = 1; row < Grid().RowCount(); ++row) {
      if (Marked(row)) rows.push_back(row);
    }
    return rows;
  }

  std::vector<std::uint64_t> other_;
};

TEST_F(CompareOnWindow, MarksTheCellsThatDifferAndTellsHowMany) {
  Compare("other.rst");
  EXPECT_EQ(window_.ShownTexts(), std::vector<std::string>{"3 of the 361 values differ"});
  EXPECT_EQ(MarkedRows(), (std::vector<int>{3, 100, 361}));
  // The relative difference is taken against the other file: 1 / 2.5 = 40 %. For row 361,
  // -5.68e-14 / 361.5 is about -1.57e-16, shown as -1.57e-14 %.
  EXPECT_EQ(Tip(3), "Value: 3.5\nOther file: 2.5\nDifference: 1 (40 %)");
  EXPECT_EQ(Tip(100), "Value: 100.5\nOther file: 0\nDifference: 100.5");  // no relative to a zero
  EXPECT_EQ(Tip(361), "Value: 361.5\nOther file: 361.5\nDifference: -5.6843418860808E-14 (-1.57243205700714E-14 %)");
  // Index (3, 0) is row 4, which matches, so it has no tooltip.
  EXPECT_FALSE(Grid().model()->data(Grid().model()->index(3, 0), Qt::ToolTipRole).isValid());
  // Not the edit's mark: nothing is edited.
  EXPECT_FALSE(Grid().Cells().HasUnsavedEdits());
  // The compared file is only read.
  EXPECT_EQ(ReadBytes(Path("other.rst")), FileOfBits(other_));
}

TEST_F(CompareOnWindow, MarksFollowEditsAndANewReadAndGoWhenStopped) {
  Compare("other.rst");
  // The reads below go over the typed edits and ask; Discard lets them go on.
  window_.edits_answer = restart::UnsavedEditsChoice::kDiscard;
  // Row 3 now equals the other file and loses its mark. Row 4 now differs, and its tip adds the
  // value last read or written.
  TypeIntoCell(3, "2.5");  // now as in the other file
  TypeIntoCell(4, "1");
  EXPECT_EQ(MarkedRows(), (std::vector<int>{4, 100, 361}));
  // -3.5 / 4.5 gives -77.78 %, again relative to the other file.
  EXPECT_EQ(Tip(4), "Last read or written: 4.5\nValue: 1\nOther file: 4.5\nDifference: -3.5 (-77.7777777777778 %)");
  // A file equal to other.rst clears every mark but stays compared, and reading c.rst brings the
  // three marks back.
  ReadFileOf(other_, "b.rst");  // keeps comparing with other.rst
  EXPECT_TRUE(MarkedRows().empty());
  EXPECT_TRUE(Grid().Comparing());
  ReadFileOf(FullRecordBits(), "c.rst");
  EXPECT_EQ(MarkedRows(), (std::vector<int>{3, 100, 361}));
  std::unique_ptr<QMenu> menu = Grid().BuildContextMenu();
  for (QAction* action : menu->actions()) {
    if (action->text() == "&Stop comparing") action->trigger();
  }
  EXPECT_FALSE(Grid().Comparing());
  EXPECT_TRUE(MarkedRows().empty());
}

TEST_F(CompareOnWindow, F7AndShiftF7GoToTheNextAndPreviousDifference) {
  Compare("other.rst");
  form_.show();
  form_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  // From row 50, F7 goes to 100, then 361, then wraps to 3. Shift+F7 from 3 wraps back to 361,
  // then goes to 100.
  Grid().SetCurrentCell(1, 50);
  Grid().setFocus();
  std::vector<int> rows;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    rows.push_back(Grid().Row());
  }
  for (int i = 0; i < 2; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7, Qt::ShiftModifier);
    rows.push_back(Grid().Row());
  }
  EXPECT_EQ(rows, (std::vector<int>{100, 361, 3, 361, 100}));
}

TEST_F(CompareOnWindow, AFileThatCannotBeReadIsReportedAndChangesNothing) {
  struct Case {
    const char* why;
    const char* name;
    const char* message;
  };
  std::vector<std::uint64_t> too_long = FullRecordBits();
  too_long.push_back(kOneBits);
  // One value more than the 361 rows, so reading it fails on row 362.
  WriteBytes(Path("long.rst"), FileOfBits(too_long));
  const Case cases[] = {
      {"missing", "missing.rst", "File not found."},
      {"more values than rows", "long.rst", "Index Out of range Cell[Col=1 Row=362]."},
  };
  // An earlier comparison that must survive the failures below.
  Compare("other.rst");
  window_.shown.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    QString text;
    WhenMessageBoxOpens([&](QMessageBox* box) {
      text = box->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    Compare(c.name);
    EXPECT_TRUE(text.startsWith(c.message)) << text.toStdString();
    EXPECT_TRUE(window_.shown.empty());
    EXPECT_EQ(MarkedRows(), (std::vector<int>{3, 100, 361}));  // the comparison before stays
    EXPECT_EQ(window_.Edit(), Name("a.rst"));
  }
  // A cancelled dialog shows nothing and keeps the marks.
  Compare(std::nullopt);  // a cancelled dialog: nothing at all
  EXPECT_TRUE(window_.shown.empty());
  EXPECT_EQ(MarkedRows(), (std::vector<int>{3, 100, 361}));
}

// After Write the focus is on the button (as after every message box);
// undo and redo still reach the grid, but not the path box's own editing.
TEST_F(ClicksOnWindow, UndoAndRedoWorkWhereverTheFocusIsButInThePathBox) {
  // Closes the box of the read.
  WhenMessageBoxOpens([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  ReadFileOf(FullRecordBits());
  TypeIntoCell(5, "7");
  // Closes the box of the write clicked below.
  WhenMessageBoxOpens([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  QTest::mouseClick(form_.RestSelect2, Qt::LeftButton);
  form_.activateWindow();  // as the box's closing does on a desktop
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  // After the write's box, focus is on the Write button.
  ASSERT_EQ(QApplication::focusWidget(), form_.RestSelect2);
  TypeIntoCell(6, "8");
  // With focus on the button, Ctrl+Z still undoes row 6 back to the 6.5 read, and Ctrl+Shift+Z
  // redoes the 8.
  form_.RestSelect2->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form_.StringGrid1->Cell(kValueColumn, 6), "6.5");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(form_.StringGrid1->Cell(kValueColumn, 6), "8");

  form_.Edit1->setFocus();
  QTest::keyClicks(form_.Edit1, "x");
  // In the path box Ctrl+Z undoes only the box's own typing; the grid's row 6 keeps 8.
  QTest::keyClick(form_.Edit1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form_.Edit1->text(), ToQString(Name("a.rst")));  // the box's own undo
  EXPECT_EQ(form_.StringGrid1->Cell(kValueColumn, 6), "8");
  // Set so a question about the edits left is answered with Discard instead of failing the test.
  window_.edits_answer = restart::UnsavedEditsChoice::kDiscard;
}

TEST_F(ClicksOnWindow, AWriteThatFailsOnACellMakesThatCellCurrentAndVisible) {
  WhenMessageBoxOpens([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  ReadFileOf(FullRecordBits());
  // "abc" cannot be parsed, so the write fails on row 300.
  TypeIntoCell(300, "abc");
  // Moves away from row 300, so the test shows the failed write makes that row current again.
  form_.StringGrid1->SetCurrentCell(kValueColumn, 1);
  QString text;
  WhenMessageBoxOpens([&](QMessageBox* box) {
    text = box->text();
    QTest::mouseClick(ButtonWithCaption(box, "&OK"), Qt::LeftButton);
  });
  QTest::mouseClick(form_.RestSelect2, Qt::LeftButton);
  EXPECT_TRUE(text.startsWith(QStringLiteral("\"abc\" is an invalid float."))) << text.toStdString();
  TStringGrid& grid = *form_.StringGrid1;
  EXPECT_EQ(grid.Row(), 300);
  const QRect cell = grid.visualRect(grid.currentIndex());
  // The rectangle is in viewport coordinates; lying inside the viewport's height means the row was
  // scrolled into view.
  EXPECT_TRUE(cell.top() >= 0 && cell.bottom() < grid.viewport()->height());
  // The failed write leaves the file as it was read.
  EXPECT_EQ(ReadBytes(Path("a.rst")), FileOfBits(FullRecordBits()));
  window_.edits_answer = restart::UnsavedEditsChoice::kDiscard;
}

TEST_F(ClicksOnWindow, ShiftF10OpensTheContextMenuAtTheCurrentCell) {
  TStringGrid& grid = *form_.StringGrid1;
  grid.SetCurrentCell(kValueColumn, 3);
  grid.setFocus();
  QStringList entries;
  // Reads the open popup's entries 50 ms after the key and closes it, so the key click can return.
  // If no popup is open, entries stay empty and the checks fail.
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) entries << action->text();
    menu->close();
  });
  QTest::keyClick(&grid, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(entries.contains(QStringLiteral("Show &profiles")));
  EXPECT_TRUE(entries.contains(QStringLiteral("P&revious difference")));
}

}  // namespace
