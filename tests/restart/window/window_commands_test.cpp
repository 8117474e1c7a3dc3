// The read and write commands against a stand-in window and real files.
#include "restart/window/window_commands.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "restart/base/failures.h"
#include "restart/record/record_layout.h"
#include "restart/text/value_text.h"
#include "restart/window/cell_table.h"
#include "restart/window/grid_layout.h"
#include "tests/support/command_scenarios.h"
#include "tests/support/file_test_support.h"
#include "tests/support/window_commands_test_support.h"

namespace restart {
namespace {

using namespace restart::testing;

// The window as the commands see it: the real cell table, an edit box, a
// label, and a dialog that gives whatever the test says.
class FakeWindow : public CommandWindow, public ScenarioWindow {
 public:
  // CommandWindow
  std::optional<std::string> ChooseFile() override { return dialog_answer_; }
  // Shown messages go to the record kept by a base class, which the tests read back through shown
  // and ShownTexts.
  void ShowMessage(std::string_view text) override { Record(text); }
  UnsavedEditsChoice AskAboutUnsavedEdits(std::string_view question) override {
    questions.emplace_back(question);
    // The question is also recorded among the shown messages with a leading ?, so a test can see
    // where it came among them; the answer is edits_answer, Cancel unless a test sets it.
    Record("? " + std::string(question));
    return edits_answer;
  }
  void SetLabelCaption(std::string_view text) override { label_ = text; }
  std::string EditText() const override { return edit_; }
  void SetEditText(std::string_view text) override { edit_ = text; }
  CellTable& Cells() override { return cells_; }
  void ShowFailedCell(int col, int row) override { failed_cells.push_back({col, row}); }

  // ScenarioWindow
  void AnswerDialog(std::optional<std::string> path) override { dialog_answer_ = std::move(path); }
  // Read and Write run the real commands against this window, so what the tests check is the
  // commands and not the fake.
  void Read() override { ReadRestartFile(*this); }
  void Write() override { WriteRestartFile(*this); }
  std::string Edit() const override { return edit_; }
  void SetEdit(const std::string& text) override { edit_ = text; }
  std::string Label() const override { return label_; }

  // What the question about unsaved edits gets as its answer, and what it asked.
  UnsavedEditsChoice edits_answer = UnsavedEditsChoice::kCancel;
  std::vector<std::string> questions;
  std::vector<CellPosition> failed_cells;  // what ShowFailedCell was given

 private:
  std::optional<std::string> dialog_answer_;
  std::string label_ = "Restart File name";
  // The edit box starts with kNoFileName, as before any file is read.
  std::string edit_ = std::string(kNoFileName);
  CellTable cells_{2, kGridRowCount};
};

// Runs each shared scenario of kCommandScenarios in its own temporary folder.
class CommandScenarios : public TempFolderTest,
                         public ::testing::WithParamInterface<CommandScenario> {};

TEST_P(CommandScenarios, OnTheStandInWindow) {
  FakeWindow window;
  // A fresh window for each scenario, so no scenario sees another's cells, box or messages.
  GetParam().run(window, ScenarioFolder{folder_});
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandScenarios, ::testing::ValuesIn(kCommandScenarios),
                         ScenarioName);

using CommandsTest = TempFolderTest;

// Every value of a full record in its text as read: 1.5, 2.5, ...
std::vector<std::string> ColumnOf(FakeWindow& window) {
  std::vector<std::string> column;
  // Row 0 is the header and is skipped; the list serves as a snapshot to show that a refused read
  // left every value alone.
  for (int row = 1; row < kGridRowCount; ++row) column.push_back(window.Value(row));
  return column;
}

// A file that shrinks or is locked while it is read fails part-way; the rows
// below must not keep the previous file's values under the new file's name,
// or a write would store that mix.
TEST_F(CommandsTest, ReadFailingPartWayEmptiesTheRowsBelow) {
  FakeWindow window;
  const ScenarioFolder folder{folder_};
  // The first read fills every row from full.rst, so any row the second read failed to reach would
  // otherwise still hold full.rst's value.
  scenarios::ReadFileOf(window, folder, FullRecordBits(), "full.rst");
  std::vector<std::uint64_t> second;
  // Value k of the second file is k + 0.25, so row r gets r - 0.75: row 3 shows 2.25.
  for (int k = 0; k < kValueCount; ++k) second.push_back(std::bit_cast<std::uint64_t>(k + 0.25));
  // Filling row 4 fails once, as the read of its value would.
  bool failed = false;
  window.Cells().SetChangeListener([&failed](int col, int row) {
    // The flag makes the listener throw only on the first change to row 4, so later changes to
    // that row, such as emptying it after the failure, go through.
    if (col != kValueColumn || row != 4 || failed) return;
    failed = true;
    throw EInOutError("Read past end of file", 100);
  });
  EXPECT_THROW(scenarios::ReadFileOf(window, folder, second, "second.rst"), EInOutError);
  window.Cells().SetChangeListener({});

  // Rows 1 to 3 were filled before the failure and keep the second file's values; from row 4 on,
  // both the text and the kept bits must be gone.
  EXPECT_EQ(window.Value(3), "2.25");
  for (int row = 4; row < kGridRowCount; ++row) {
    EXPECT_EQ(window.Value(row), "") << row;
    EXPECT_EQ(window.Cells().KeptBits(kValueColumn, row), std::nullopt) << row;
  }
}

// The rows a read left, also one that failed part-way, are what edits are
// measured against; undo starts afresh. A read that fails before anything
// changed (the open) leaves the edits and their history alone.
TEST_F(CommandsTest, AReadSetsTheBaselineOnceTheFileIsOpen) {
  struct Case {
    const char* why;
    std::vector<unsigned char> file;  // empty: no file at all
    bool fails;
    bool edits_left;
  };
  // One value more than the grid has rows, so the read fails only after it has started changing
  // cells.
  std::vector<std::uint64_t> too_long = FullRecordBits();
  too_long.push_back(kOneBits);
  const Case cases[] = {
      {"a whole record", FileOfBits(FullRecordBits()), false, false},
      {"three values", FileOfBits(std::vector<std::uint64_t>{kOneBits, kOneBits, kOneBits}), false,
       false},
      {"a value beyond the last row", FileOfBits(too_long), true, false},
      {"no such file", {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FakeWindow window;
    // The edit in row 3 makes every read ask about unsaved edits first; Discard lets it go on.
    window.Cells().SetCell(kValueColumn, 3, "typed");
    window.edits_answer = UnsavedEditsChoice::kDiscard;
    const std::string name = std::string(c.why) + ".rst";
    // In the missing-file case nothing is written, so the read fails at the open.
    if (!c.file.empty()) WriteBytes(Path(name), c.file);
    window.AnswerDialog(Name(name));
    if (c.fails) {
      EXPECT_THROW(window.Read(), Exception);
    } else {
      window.Read();
    }
    // Unsaved edits and an undo history remain only where the read failed before it changed a
    // cell.
    EXPECT_EQ(window.Cells().HasUnsavedEdits(), c.edits_left);
    EXPECT_EQ(window.Cells().CanUndo(), c.edits_left);
    // The question is asked once in every case, the missing file included, so it comes before the
    // file is opened.
    EXPECT_EQ(window.questions.size(), 1u);
  }
}

TEST_F(CommandsTest, OnlyASuccessfulWriteMovesTheBaseline) {
  FakeWindow window;
  // The read sets the baseline; the edit to row 4 is then unsaved.
  scenarios::ReadFileOf(window, ScenarioFolder{folder_}, FullRecordBits());
  window.Cells().SetCell(kValueColumn, 4, "9");
  window.SetEdit(Name("missing/b.rst"));
  // A folder that does not exist makes the write fail, and a failed write must leave the edits
  // unsaved.
  EXPECT_THROW(window.Write(), EInOutError);
  EXPECT_TRUE(window.Cells().HasUnsavedEdits());

  window.SetEdit(Name("b.rst"));
  window.Write();
  EXPECT_FALSE(window.Cells().HasUnsavedEdits());
  // After the write, the written text is what later edits are measured against.
  EXPECT_EQ(window.Cells().BaselineText(kValueColumn, 4), "9");
  EXPECT_TRUE(window.Cells().CanUndo());  // a write keeps the history
}

// With unsaved edits, the question comes first; each answer, as the close
// prompt and a read over the edits see it.
TEST_F(CommandsTest, UnsavedEditsAreSettledWithEachAnswer) {
  struct Case {
    const char* why;
    // The answer given to the question; goes_on below is what SettleUnsavedEdits returns: whether
    // the command that asked may go on.
    UnsavedEditsChoice answer;
    const char* box;  // the edit box: where a Save writes
    bool goes_on;
    bool fails;     // the Save's write fails
    bool written;   // b.rst holds the edit afterwards
  };
  const Case cases[] = {
      {"Save", UnsavedEditsChoice::kSave, "b.rst", true, false, true},
      {"Save with no file named", UnsavedEditsChoice::kSave, "File name", false, true, false},
      {"Save to a missing folder", UnsavedEditsChoice::kSave, "missing/b.rst", false, true, false},
      {"Discard", UnsavedEditsChoice::kDiscard, "b.rst", true, false, false},
      {"Cancel", UnsavedEditsChoice::kCancel, "b.rst", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FakeWindow window;
    // b.rst holds the full record and row 2 is edited to -2.5; afterwards b.rst itself shows
    // whether a Save wrote.
    scenarios::ReadFileOf(window, ScenarioFolder{folder_}, FullRecordBits(), "b.rst");
    window.Cells().SetCell(kValueColumn, 2, "-2.5");
    const std::string box =
        std::string(c.box) == "File name" ? std::string(c.box) : Name(c.box);
    window.SetEdit(box);
    window.edits_answer = c.answer;
    // Clearing shown first makes the question the only message unless a Save's write adds its own.
    window.shown.clear();

    bool goes_on = false;
    bool failed = false;
    try {
      // SettleUnsavedEdits asks the question and carries out the answer; a failing Save comes out
      // as an EInOutError, not as false.
      goes_on = SettleUnsavedEdits(window);
    } catch (const EInOutError&) {
      failed = true;
    }

    EXPECT_EQ(goes_on, c.goes_on);
    EXPECT_EQ(failed, c.fails);
    // The question names the text in the box, the file a Save would write.
    EXPECT_EQ(window.questions, std::vector<std::string>{"The values have unsaved changes. Write "
                                                         "them to the file: " +
                                                         box + "?"});
    std::vector<std::uint64_t> expected = FullRecordBits();
    // Row 2 is index 1 of the record.
    if (c.written) expected[1] = kMinusTwoAndHalfBits;
    EXPECT_EQ(ReadBytes(Path("b.rst")), FileOfBits(expected));
    // A Save shows what the write command shows; its edits are then saved.
    EXPECT_EQ(window.shown.size(), c.written ? 2u : 1u);
    // Discard goes on but leaves the edits unsaved; only a Save that wrote clears them.
    EXPECT_EQ(window.Cells().HasUnsavedEdits(), !c.written);
  }
}

TEST_F(CommandsTest, WithoutUnsavedEditsNothingIsAsked) {
  FakeWindow window;
  // A fresh window has nothing to settle, so it returns true and asks nothing.
  EXPECT_TRUE(SettleUnsavedEdits(window));
  scenarios::ReadFileOf(window, ScenarioFolder{folder_}, FullRecordBits());
  window.Cells().SetCell(kValueColumn, 2, "7");
  // Typing back the text the read gave leaves no unsaved edit.
  window.Cells().SetCell(kValueColumn, 2, "2.5");  // typed back: no edit
  EXPECT_TRUE(SettleUnsavedEdits(window));
  window.AnswerDialog(std::nullopt);
  window.Cells().SetCell(kValueColumn, 2, "7");
  // A cancelled dialog stops the read before it would ask about the edit to row 2, so the file is
  // chosen before the question is asked.
  window.Read();  // the dialog cancelled: nothing to settle
  EXPECT_TRUE(window.questions.empty());
  EXPECT_EQ(window.ShownTexts().back(), "No file selected");
}

// Reading another file over edits: Cancel leaves the label, the box, the
// cells and their history as they were; a failed Save the same.
TEST_F(CommandsTest, AReadOverEditsAsksBeforeAnythingChanges) {
  struct Case {
    const char* why;
    UnsavedEditsChoice answer;
    const char* box;
    bool read;
  };
  const Case cases[] = {
      {"Cancel", UnsavedEditsChoice::kCancel, "a.rst", false},
      {"Save failing", UnsavedEditsChoice::kSave, "", false},
      {"Save", UnsavedEditsChoice::kSave, "a.rst", true},
      {"Discard", UnsavedEditsChoice::kDiscard, "a.rst", true},
  };
  std::vector<std::uint64_t> other;
  // Value k of other.rst is k + 0.25, so row 7 reads 6.25 once it is read.
  for (int k = 0; k < kValueCount; ++k) other.push_back(std::bit_cast<std::uint64_t>(k + 0.25));
  WriteBytes(Path("other.rst"), FileOfBits(other));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FakeWindow window;
    scenarios::ReadFileOf(window, ScenarioFolder{folder_}, FullRecordBits());
    window.Cells().SetCell(kValueColumn, 7, "42");
    // An empty box gives a Save no file to write to, which fails with File not assigned.
    window.SetEdit(*c.box == '\0' ? std::string() : Name(c.box));
    // Snapshots of the column, the label and the box, to show that a refused read changed none of
    // them.
    const std::vector<std::string> column = ColumnOf(window);
    const std::string label = window.Label();
    const std::string edit = window.Edit();
    window.edits_answer = c.answer;
    window.AnswerDialog(Name("other.rst"));

    // Only the failing Save is expected to throw here.
    try {
      window.Read();
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(), "File not assigned");
    }

    // Save and Discard both go on to the read, which replaces the cells, names other.rst in the
    // box and starts afresh with no edits and no undo.
    if (c.read) {
      EXPECT_EQ(window.Value(7), "6.25");
      EXPECT_EQ(window.Edit(), Name("other.rst"));
      EXPECT_FALSE(window.Cells().HasUnsavedEdits());
      EXPECT_FALSE(window.Cells().CanUndo());
    } else {
      EXPECT_EQ(ColumnOf(window), column);
      EXPECT_EQ(window.Label(), label);
      EXPECT_EQ(window.Edit(), edit);
      EXPECT_TRUE(window.Cells().CanUndo());
      // A refused read shows nothing after its question, so the question is the last message.
      EXPECT_EQ(window.ShownTexts().back(), "? " + window.questions.back());
    }
    // A Save wrote the edit before the read.
    std::vector<std::uint64_t> on_disk = FullRecordBits();
    if (c.answer == UnsavedEditsChoice::kSave && c.read) on_disk[6] = 0x4045000000000000;  // 42
    // a.rst, the file first read, changes only when a Save went on to the read; Cancel, Discard
    // and a failed Save leave it as read.
    EXPECT_EQ(ReadBytes(Path("a.rst")), FileOfBits(on_disk));
  }
}

// An edit undone gives back the bytes read, which its text alone could not.
TEST_F(CommandsTest, AnUndoneEditWritesTheOriginalBytes) {
  FakeWindow window;
  std::vector<std::uint64_t> bits = FullRecordBits();
  // The first entries take the explicit bits of kExactValues in place of the full record's values.
  for (std::size_t i = 0; i < std::size(kExactValues); ++i) bits[i] = kExactValues[i].bits;
  scenarios::ReadFileOf(window, ScenarioFolder{folder_}, bits);
  CellTable& cells = window.Cells();
  for (int row = 1; row <= static_cast<int>(std::size(kExactValues)); ++row) {
    cells.SetCell(kValueColumn, row, "1");
  }
  // Clearing row 1 after setting it gives that row two steps to undo.
  cells.ClearCell(kValueColumn, 1);
  while (cells.CanUndo()) cells.Undo();

  // The undone cells carry the bits kept from the read, so the file written equals the one read
  // byte for byte.
  window.Write();

  EXPECT_EQ(ReadBytes(Path("a.rst")), FileOfBits(bits));
}

TEST_F(CommandsTest, CompareReadsAsTheReadDoesAndChangesNothing) {
  FakeWindow window;
  scenarios::ReadFileOf(window, ScenarioFolder{folder_}, FullRecordBits());
  std::vector<std::uint64_t> other = FullRecordBits();
  // Index 0 is row 1 and index 360 is row 361, the last, so exactly two rows differ.
  other[0] = kOneBits;
  other[360] = kPiBits;
  WriteBytes(Path("other.rst"), FileOfBits(other));
  const std::string edit = window.Edit();
  window.shown.clear();

  // CompareWithFile reads the other file into a comparison without touching the cells, the box or
  // the file, and shows one summary message.
  const ValueComparison comparison = CompareWithFile(window, Name("other.rst"));

  EXPECT_EQ(comparison.DifferingCount(), 2);
  EXPECT_TRUE(comparison.Differs(1));
  EXPECT_TRUE(comparison.Differs(361));
  EXPECT_EQ(window.ShownTexts(), std::vector<std::string>{"2 of the 361 values differ"});
  EXPECT_EQ(window.Edit(), edit);
  EXPECT_EQ(ReadBytes(Path("other.rst")), FileOfBits(other));
}

TEST_F(CommandsTest, CompareFailsAsTheReadDoes) {
  struct Case {
    const char* why;
    std::vector<unsigned char> file;  // empty: none
    const char* name;
    const char* message;
  };
  std::vector<std::uint64_t> too_long = FullRecordBits();
  too_long.push_back(kOneBits);
  // A folder under a file's name, for the Access denied case.
  fs::create_directory(Path("folder"));
  const Case cases[] = {
      {"missing file", {}, "missing.rst", "File not found"},
      {"through a missing folder", {}, "missing/a.rst", "Invalid filename"},
      {"a folder", {}, "folder", "Access denied"},
      {"a value beyond the last row", FileOfBits(too_long), "long.rst",
       "Index Out of range Cell[Col=1 Row=362]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FakeWindow window;
    // Only the long file is written; the other cases rely on a missing path or the folder.
    if (!c.file.empty()) WriteBytes(Path(c.name), c.file);
    try {
      (void)CompareWithFile(window, Name(c.name));
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // A failing comparison throws without showing anything.
    EXPECT_TRUE(window.shown.empty());
  }
}

// Missing values count as differences, and the message says why so many.
TEST_F(CommandsTest, CompareWithAShortFileSaysHowManyValuesItHolds) {
  struct Case {
    const char* why;
    std::vector<unsigned char> file;
    const char* message;
  };
  std::vector<std::uint64_t> ten = FullRecordBits();
  // With ten values, rows 11 to 361 hold values against nothing: 351 differences.
  ten.resize(10);
  std::vector<unsigned char> fragment = FileOfBits(FullRecordBits());
  // One byte past the full record is too few for a value and is ignored; the three-byte file
  // likewise holds no value at all.
  fragment.push_back(7);
  const Case cases[] = {
      {"ten values", FileOfBits(ten), "351 of the 361 values differ: the other file holds only 10 values"},
      {"empty", {}, "361 of the 361 values differ: the other file holds no values; it is no restart record"},
      {"a fragment alone", {1, 2, 3},
       "361 of the 361 values differ: the other file holds no values; it is no restart record"},
      {"all values and a fragment: nothing is missing", fragment, "0 of the 361 values differ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FakeWindow window;
    // Every row holds a value from the full record, so each value the other file lacks counts as a
    // difference.
    scenarios::ReadFileOf(window, ScenarioFolder{folder_}, FullRecordBits());
    WriteBytes(Path("other.rst"), c.file);
    window.shown.clear();
    (void)CompareWithFile(window, Name("other.rst"));
    EXPECT_EQ(window.ShownTexts(), std::vector<std::string>{c.message});
  }
}

TEST_F(CommandsTest, ACompleteRunIsReadAsTheReadDoesAndAShortOneRefused) {
  struct Case {
    const char* why;
    std::optional<std::vector<unsigned char>> file;  // nullopt: none
    const char* name;
    const char* message;  // null: read
  };
  std::vector<std::uint64_t> too_long = FullRecordBits();
  too_long.push_back(kOneBits);
  std::vector<std::uint64_t> short_run = FullRecordBits();
  short_run.pop_back();
  fs::create_directory(Path("folder"));
  const Case cases[] = {
      {"a full record", FileOfBits(FullRecordBits()), "full.rst", nullptr},
      {"one value short", FileOfBits(short_run), "short.rst", "holds 360 values; expected exactly 361"},
      {"empty", std::vector<unsigned char>{}, "empty.rst", "holds 0 values; expected exactly 361"},
      {"missing file", std::nullopt, "missing.rst", "File not found"},
      {"a folder", std::nullopt, "folder", "Access denied"},
      {"a value beyond the last row", FileOfBits(too_long), "long.rst",
       "Index Out of range Cell[Col=1 Row=362]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FakeWindow window;
    if (c.file) WriteBytes(Path(c.name), *c.file);
    try {
      // ReadCompleteRun gives the file's bits only when it holds exactly kValueCount values; a
      // shorter file is refused with its count, and open failures and a value past the last row
      // fail as the read does.
      const std::vector<std::uint64_t> values = ReadCompleteRun(window.Cells(), Name(c.name));
      EXPECT_EQ(c.message, nullptr);
      EXPECT_EQ(values, FullRecordBits());
    } catch (const Exception& e) {
      // An unexpected throw stops the case and prints its message.
      ASSERT_NE(c.message, nullptr) << e.Message();
      EXPECT_EQ(e.Message(), c.message);
    }
    // Like the comparison, it shows nothing, whether it succeeds or fails.
    EXPECT_TRUE(window.shown.empty());
  }
}

TEST_F(CommandsTest, AWriteThatFailsOnACellShowsThatCell) {
  FakeWindow window;
  scenarios::ReadFileOf(window, ScenarioFolder{folder_}, FullRecordBits());
  // Two cells that are not numbers; the write stops at the first one in row order.
  window.Cells().SetCell(kValueColumn, 200, "abc");
  window.Cells().SetCell(kValueColumn, 300, "def");
  try {
    window.Write();
    ADD_FAILURE() << "no failure";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "\"abc\" is an invalid float");
  }
  // Only row 200 is reported, as the write never reached row 300.
  EXPECT_EQ(window.failed_cells, (std::vector<CellPosition>{{kValueColumn, 200}}));
}

}  // namespace
}  // namespace restart
