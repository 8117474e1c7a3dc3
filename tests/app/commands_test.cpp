// "Read Restart File" and "Write Restart File" on the real window, with the
// file dialog and the message boxes answered, checked byte by byte on disk.
#include "app/form1_commands.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/error_dialog.h"
#include "app/form1.h"
#include "app/label.h"
#include "app/open_dialog.h"
#include "app/string_grid.h"
#include "modal_box.h"
#include "restart/commands.h"
#include "restart/failures.h"
#include "restart/safe_write.h"
#include "tests/restart/commands_test_support.h"
#include "tests/restart/file_test_support.h"

namespace {

using namespace restart::testing;
using Bytes = std::vector<unsigned char>;
using restart::kGridRowCount;
using restart::kRecordFileSize;
using restart::kRecordSize;
using restart::kValueColumn;
using restart::kValueCount;

// Runs the commands on a real TForm1 inside a temporary folder, with the open dialog and the
// command messages answered by lambdas instead of shown. SetUp installs both answerers and keeps
// the previous ones. TearDown puts them back and clears the write-fault hook, so nothing set by
// one test reaches the next.
class CommandsOnWindow : public TempFolderTest {
 protected:
  // Each message is kept with the number of filled value cells at the moment it appeared, so a
  // test can tell whether it came before or after the grid was filled.
  struct Shown {
    std::string text;
    int filled_rows;  // value cells holding text when it was shown
  };

  void SetUp() override {
    TempFolderTest::SetUp();
    // The lambda returns dialog_answer_ as it stands at click time, so tests set it before
    // clicking. An empty optional acts as Cancel, and the command then shows "No file selected".
    previous_dialog_ = TOpenDialog::SetAnswerer(
        [this](const TOpenDialogSettings&) { return dialog_answer_; });
    // FilledRows() is taken inside the answerer, at the moment the command shows its text.
    previous_messages_ = SetCommandMessageAnswerer(
        [this](const std::string& text) { shown_.push_back({text, FilledRows()}); });
  }
  void TearDown() override {
    SetCommandMessageAnswerer(previous_messages_);
    TOpenDialog::SetAnswerer(previous_dialog_);
    // Cleared here as well as in the test that sets it, so a write fault never outlives its test.
    restart::detail::replace_write_fault = nullptr;
    TempFolderTest::TearDown();
  }

  // Picks `name` in the dialog and runs "Read Restart File".
  void Read(const std::string& name) {
    dialog_answer_ = Name(name);
    form_.RestSelectClick(form_.RestSelect1);
  }
  // Writes `bits` to `name` as raw bytes and reads that file through the dialog. Exceptions from
  // the read reach the caller.
  void ReadFileOf(const std::vector<std::uint64_t>& bits, const std::string& name = "a.rst") {
    WriteBytes(Path(name), BytesOfBits(bits));
    Read(name);
  }
  void Write() { form_.RestSelect2Click(form_.RestSelect2); }

  std::string Value(int row) const { return form_.StringGrid1->Cell(kValueColumn, row); }
  std::vector<std::string> ValueColumn() const {
    std::vector<std::string> column;
    // Row 0 is left out, so a full read that fills one cell per value counts 361.
    for (int row = 1; row < form_.StringGrid1->RowCount(); ++row) column.push_back(Value(row));
    return column;
  }
  int FilledRows() const {
    int filled = 0;
    for (const std::string& text : ValueColumn()) filled += text.empty() ? 0 : 1;
    return filled;
  }
  std::vector<std::string> ShownTexts() const {
    std::vector<std::string> texts;
    for (const Shown& shown : shown_) texts.push_back(shown.text);
    return texts;
  }

  // The user typing `text` into a value cell and pressing Enter.
  void TypeIntoCell(int row, const std::string& text) {
    // The first character goes to the grid itself, which opens its in-place editor. The rest goes
    // to that editor, and Return commits the text. If there is no editor, ASSERT_NE leaves only
    // this helper, and the calling test goes on.
    form_.StringGrid1->SetCurrentCell(kValueColumn, row);
    QTest::keyClicks(form_.StringGrid1, QString::fromStdString(text.substr(0, 1)));
    QLineEdit* editor = form_.StringGrid1->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QString::fromStdString(text.substr(1)));
    QTest::keyClick(editor, Qt::Key_Return);
  }

  TForm1 form_;
  std::optional<std::string> dialog_answer_;
  std::vector<Shown> shown_;

 private:
  TOpenDialog::Answerer previous_dialog_;
  CommandMessageAnswerer previous_messages_;
};

TEST_F(CommandsOnWindow, ReadFillsTheValueColumnAfterTheRowCountMessage) {
  // The bytes as they lie on disk, least significant first.
  struct Known {
    int row;
    Bytes bytes;
    const char* text;
  };
  // Each row's eight bytes are copied over a full record at that row's value offset,
  // ValueOfRow(row) * kRecordSize.
  const Known known[] = {
      {1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}, "1"},
      {181, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}, "-2.5"},
      {361, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, "0.1"},
  };
  Bytes file = BytesOfBits(FullRecordBits());
  for (const Known& k : known) {
    std::copy(k.bytes.begin(), k.bytes.end(),
              file.begin() + restart::ValueOfRow(k.row) * kRecordSize);
  }
  WriteBytes(Path("a.rst"), file);
  Read("a.rst");

  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, "restart has 362 number of rows");
  // Zero filled cells when the message showed: the row count is announced before any cell is
  // filled.
  EXPECT_EQ(shown_[0].filled_rows, 0);
  EXPECT_EQ(FilledRows(), 361);
  for (const Known& k : known) EXPECT_EQ(Value(k.row), k.text) << "row " << k.row;
  EXPECT_EQ(Value(2), "2.5");
  EXPECT_EQ(form_.Label1->Caption(), Name("a.rst"));
  EXPECT_EQ(form_.Edit1->text().toStdString(), Name("a.rst"));
}

TEST_F(CommandsOnWindow, CancelChangesNothing) {
  ReadFileOf(FullRecordBits());
  form_.Edit1->setText("typed since");
  const std::vector<std::string> column = ValueColumn();
  const std::string caption = form_.Label1->Caption();
  shown_.clear();
  // Resetting the answer makes the next click a cancelled dialog.
  dialog_answer_.reset();

  form_.RestSelectClick(form_.RestSelect1);

  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"No file selected"});
  EXPECT_EQ(ValueColumn(), column);
  EXPECT_EQ(form_.Label1->Caption(), caption);
  EXPECT_EQ(form_.Edit1->text(), "typed since");
  // The cancelled read also keeps the bits read earlier for row 1, not only its text.
  EXPECT_TRUE(form_.StringGrid1->KeptBits(kValueColumn, 1).has_value());
}

TEST_F(CommandsOnWindow, FileOf8kPlusRBytesShowsKValues) {
  struct Case {
    int values;
    int fragment;
  };
  // Each case gives whole values plus leftover bytes. {0, 7} is seven bytes with no whole value,
  // so nothing is filled. In every case the leftover bytes are ignored and the row-count message
  // is unchanged.
  const Case cases[] = {{0, 0}, {0, 7}, {10, 1}, {kValueCount, 3}};
  const std::vector<std::uint64_t> all = FullRecordBits();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.values) + " values + " + std::to_string(c.fragment) + " bytes");
    // span::first takes the first `values` entries of the full record.
    Bytes bytes = BytesOfBits(std::span(all).first(static_cast<std::size_t>(c.values)));
    bytes.insert(bytes.end(), static_cast<std::size_t>(c.fragment), 0x7F);
    WriteBytes(Path("part.rst"), bytes);
    shown_.clear();
    Read("part.rst");
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"restart has 362 number of rows"});
    EXPECT_EQ(FilledRows(), c.values);
  }
}

TEST_F(CommandsOnWindow, MoreValuesThanRowsFailsAtRow362) {
  std::vector<std::uint64_t> bits = FullRecordBits();
  // One value more than the grid holds: 361 fill rows 1 to 361, and the extra one aims at row 362.
  bits.push_back(kOneBits);
  try {
    ReadFileOf(bits);
    FAIL() << "no failure";
  } catch (const restart::EGridException& e) {
    EXPECT_EQ(e.Message(), "Index Out of range Cell[Col=1 Row=362]");
  }
  // Rows filled before the exception stay filled.
  EXPECT_EQ(FilledRows(), 361);
  EXPECT_EQ(Value(361), "361.5");
}

TEST_F(CommandsOnWindow, UneditedWriteBackIsByteIdentical) {
  std::vector<std::uint64_t> bits = FullRecordBits();
  // The first values are replaced by kExactValues. Each must come back at offset i * kRecordSize
  // with the same bytes, and then the whole file must match.
  for (std::size_t i = 0; i < std::size(kExactValues); ++i) bits[i] = kExactValues[i].bits;
  ReadFileOf(bits);
  shown_.clear();

  Write();

  const Bytes written = ReadBytes(Path("a.rst"));
  ASSERT_EQ(written.size(), kRecordFileSize);
  for (std::size_t i = 0; i < std::size(kExactValues); ++i) {
    SCOPED_TRACE(kExactValues[i].why);
    const auto first = written.begin() + static_cast<std::ptrdiff_t>(i * kRecordSize);
    EXPECT_EQ(Bytes(first, first + kRecordSize),
              BytesOfBits(std::vector<std::uint64_t>{kExactValues[i].bits}));
  }
  EXPECT_EQ(written, BytesOfBits(bits));
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"The file: " + Name("a.rst") +
                                                   " has been successfully written"});
}

TEST_F(CommandsOnWindow, TypingIntoOneCellChangesExactlyItsBytes) {
  std::vector<std::uint64_t> bits = FullRecordBits();
  // Value index 99 belongs to row 100, since row 1 holds value 0. The check at 279 uses the same
  // mapping.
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
  // These are the same eight bytes the first test reads as -2.5.
  EXPECT_EQ(Bytes(after.begin() + 99 * kRecordSize, after.begin() + 100 * kRecordSize),
            (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}));
}

TEST_F(CommandsOnWindow, WriteOverALongerFileLeavesExactly361Values) {
  std::vector<std::uint64_t> longer = FullRecordBits();
  // 500 values in the target. After the write the file must equal the 361-value record exactly, so
  // the other 139 are gone.
  longer.resize(500, kOneTenthBits);
  WriteBytes(Path("long.rst"), BytesOfBits(longer));
  ReadFileOf(FullRecordBits());
  form_.Edit1->setText(QString::fromStdString(Name("long.rst")));

  Write();

  EXPECT_EQ(ReadBytes(Path("long.rst")), BytesOfBits(FullRecordBits()));
}

TEST_F(CommandsOnWindow, ShortFileAfterFullOneLeavesRowsBelowEmptyAndTheWriteTouchesNothing) {
  ReadFileOf(FullRecordBits(), "full.rst");
  // The second read has two values, so rows 3 and below end up empty and without kept bits.
  ReadFileOf({kOneBits, kOneTenthBits}, "short.rst");
  EXPECT_EQ(FilledRows(), 2);
  EXPECT_FALSE(form_.StringGrid1->KeptBits(kValueColumn, 3).has_value());

  const Bytes before = ReadBytes(Path("short.rst"));
  try {
    Write();
    FAIL() << "no failure";
  } catch (const restart::EConvertError& e) {
    // The write stops converting the first empty cell, and the file keeps its bytes.
    EXPECT_EQ(e.Message(), "\"\" is an invalid float");
  }
  EXPECT_EQ(ReadBytes(Path("short.rst")), before);
}

TEST_F(CommandsOnWindow, NoFileNameInTheBoxCreatesNothing) {
  // Every cell holds "0", so converting a cell cannot be the failure; only the name in the box
  // can.
  for (int row = 1; row < kGridRowCount; ++row) form_.StringGrid1->SetCell(kValueColumn, row, "0");
  const fs::path start = fs::current_path();
  // A file created under a relative name would land in folder_, where NamesIn would see it.
  fs::current_path(folder_);
  for (const char* text : {"File name", ""}) {
    SCOPED_TRACE(std::string("box \"") + text + "\"");
    form_.Edit1->setText(text);
    EXPECT_EQ(RaisedIoCode([&] { Write(); }), 102);
    EXPECT_TRUE(NamesIn(folder_).empty());
    EXPECT_TRUE(shown_.empty());
  }
  fs::current_path(start);
}

// Whatever stops a write, the target keeps its bytes and the folder gains
// no temporary file.
TEST_F(CommandsOnWindow, FailedWritesLeaveTheTargetAndItsFolderAsTheyWere) {
  struct Case {
    const char* what;
    const char* target;
    const char* message;
  };
  const Case cases[] = {
      {"bad cell in row 200", "a.rst", "\"1.2.3\" is an invalid float"},
      {"read-only target", "locked.rst", "Access denied"},
      {"folder as target", "folder", "Access denied"},
      {"path through a missing folder", "missing/a.rst", "Invalid filename"},
      {"full disk while writing", "a.rst", "Disk Full"},
  };
  // Prepares two targets that cannot be written: a read-only file and a folder of the target's
  // name.
  WriteBytes(Path("locked.rst"), BytesOfBits(FullRecordBits()));
  MakeReadOnly(Path("locked.rst"));
  fs::create_directory(Path("folder"));
  ReadFileOf(FullRecordBits());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string what = c.what;
    // The cell's text is saved and put back at the end of each case, since only the first case
    // spoils row 200.
    const std::string shown = Value(200);
    if (what == "bad cell in row 200") form_.StringGrid1->SetCell(kValueColumn, 200, "1.2.3");
    if (what == "full disk while writing") {
      // The hook returns 112 for index 300 and 0 for every other index. It is cleared at the end
      // of the case.
      restart::detail::replace_write_fault = [](std::size_t index) -> std::uint32_t {
        return index == 300 ? 112 : 0;  // ERROR_DISK_FULL
      };
    }
    const std::set<std::string> names = NamesIn(folder_);
    // A folder or a missing path has no regular file, so `before` is empty. The check after the
    // write uses the same rule.
    const Bytes before = fs::is_regular_file(Path(c.target)) ? ReadBytes(Path(c.target)) : Bytes{};
    form_.Edit1->setText(QString::fromStdString(Name(c.target)));
    shown_.clear();

    try {
      Write();
      ADD_FAILURE() << "no failure";
    } catch (const restart::Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }

    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(fs::is_regular_file(Path(c.target)) ? ReadBytes(Path(c.target)) : Bytes{}, before);
    // The same folder contents afterwards shows that no temporary file was left behind.
    EXPECT_EQ(NamesIn(folder_), names);
    restart::detail::replace_write_fault = nullptr;
    form_.StringGrid1->SetCell(kValueColumn, 200, shown);
  }
}

// The same commands reached by clicking, with the real boxes.
class ClicksOnWindow : public CommandsOnWindow {
 protected:
  void SetUp() override {
    CommandsOnWindow::SetUp();
    // An empty answerer makes the commands open real message boxes. The window must be active so
    // that clicks and focus land on it.
    SetCommandMessageAnswerer({});  // the real message boxes
    form_.show();
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  }
};

TEST_F(ClicksOnWindow, MessageBoxIsPlainWithOneDefaultOkAndFocusReturnsToTheButton) {
  dialog_answer_.reset();
  struct Seen {
    QString title;
    QString text;
    // The defaults differ from the expected values, so a box that never opened fails the checks.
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
    // Escape closes the box, and the command then returns.
    QTest::keyClick(box, Qt::Key_Escape);
  });

  QTest::mouseClick(form_.RestSelect1, Qt::LeftButton);

  EXPECT_EQ(seen.title, ApplicationTitle());
  EXPECT_EQ(seen.text, "No file selected");
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen.buttons, QStringList{"&OK"});
  EXPECT_TRUE(seen.ok_is_default);
  EXPECT_TRUE(seen.modal);
  // Once the box is gone, no modal widget remains and the clicked button has the focus back.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(form_.focusWidget(), form_.RestSelect1);
}

TEST_F(ClicksOnWindow, AFailingClickReachesTheErrorDialog) {
  // A missing file makes the read fail, so the click reaches the error dialog. There OK is pressed
  // and the program goes on.
  dialog_answer_ = Name("missing.rst");
  QString text;
  WhenMessageBoxOpens([&](QMessageBox* box) {
    text = box->text();
    QTest::mouseClick(ButtonWithCaption(box, "&OK"), Qt::LeftButton);
  });

  QTest::mouseClick(form_.RestSelect1, Qt::LeftButton);

  EXPECT_TRUE(text.startsWith(QStringLiteral("File not found.") + kLineBreak + kLineBreak))
      << text.toStdString();
  EXPECT_EQ(form_.Edit1->text().toStdString(), Name("missing.rst"));
  // The caption does not take the missing file's name, while the edit box does.
  EXPECT_EQ(form_.Label1->Caption(), "Restart File name");
  EXPECT_TRUE(form_.isVisible());
}

}  // namespace
