// The read and write commands against a fake window and real files.
#include "restart/commands.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "restart/failures.h"
#include "restart/message_format.h"
#include "restart/record_layout.h"
#include "restart/safe_write.h"
#include "restart/value_text.h"
#include "tests/restart/commands_test_support.h"
#include "tests/restart/file_test_support.h"

namespace restart {
namespace {

using namespace restart::testing;
using Bytes = std::vector<unsigned char>;

// The window as the commands see it: a value column with kept bytes that
// hold only while the cell's text is the text they came with, like the grid.
class FakeWindow : public CommandWindow {
 public:
  struct Message {
    std::string text;
    int cells_filled_before;  // shows whether it came before the values
  };
  // Kept pairs the bits with the text they arrived with, so KeptBits can tell whether the cell
  // still shows that text.
  struct Kept {
    std::string text;
    std::uint64_t bits;
    bool operator==(const Kept&) const = default;
  };

  std::optional<std::string> dialog_answer;
  std::vector<Message> messages;
  std::string label = "Restart File name";
  std::string edit = std::string(kNoFileName);
  // Only the value column is modelled, as one string per grid row indexed by row alone; a read
  // fills rows 1 to 361 and never writes row 0.
  std::vector<std::string> column = std::vector<std::string>(kGridRowCount);
  std::vector<std::optional<Kept>> kept = std::vector<std::optional<Kept>>(kGridRowCount);
  int cells_filled = 0;
  // The default of 0 never fires, because a read fills rows from 1 upward.
  int fail_at_row = 0;  // filling this row fails, as a read that fails part-way

  // The user typing into a value cell.
  void Type(int row, std::string text) { column[Index(kValueColumn, row)] = std::move(text); }
  const std::string& Value(int row) const { return column[Index(kValueColumn, row)]; }

  std::optional<std::string> ChooseFile() override { return dialog_answer; }
  void ShowMessage(std::string_view text) override {
    messages.push_back({std::string(text), cells_filled});
  }
  void SetLabelCaption(std::string_view text) override { label = text; }
  std::string EditText() const override { return edit; }
  void SetEditText(std::string_view text) override { edit = text; }
  int RowCount() const override { return kGridRowCount; }
  std::string Cell(int col, int row) const override { return column[Index(col, row)]; }
  // The failure is thrown before anything is stored, so the failing row and every row below it
  // keep whatever the command left there.
  void SetCellFromValue(int col, int row, std::string_view text, std::uint64_t bits) override {
    if (row == fail_at_row) throw EInOutError("Read past end of file", 100);
    const std::size_t index = Index(col, row);
    column[index] = text;
    kept[index] = Kept{std::string(text), bits};
    ++cells_filled;
  }
  std::optional<std::uint64_t> KeptBits(int col, int row) const override {
    const std::size_t index = Index(col, row);
    // Bits count only while the cell still shows the exact text they came with. After Type changes
    // the text they are ignored, and typing that same text back makes them count again.
    if (kept[index] && kept[index]->text == column[index]) return kept[index]->bits;
    return std::nullopt;
  }
  void ClearCell(int col, int row) override {
    const std::size_t index = Index(col, row);
    column[index].clear();
    kept[index].reset();
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const Message& message : messages) texts.push_back(message.text);
    return texts;
  }

 private:
  // Any column other than kValueColumn, or any row outside 0 to kGridRowCount-1, raises the grid's
  // own index message; for example row 362 gives "Index Out of range Cell[Col=1 Row=362]", so
  // command tests can compare the failure text.
  static std::size_t Index(int col, int row) {
    if (col != kValueColumn || row < 0 || row >= kGridRowCount) {
      throw EGridException(FormatMessageText("Index Out of range Cell[Col=%d Row=%d]", {col, row}));
    }
    return static_cast<std::size_t>(row);
  }
};

class CommandsTest : public TempFolderTest {
 protected:
  // Writes `bits` as a file and reads it through the command.
  void ReadFileOf(const std::vector<std::uint64_t>& bits, const std::string& name = "a.rst") {
    // The file is written first and the dialog then answers with its name, so ReadRestartFile
    // takes the same path as a user choosing that file.
    WriteBytes(Path(name), BytesOfBits(bits));
    window.dialog_answer = Name(name);
    ReadRestartFile(window);
  }

  FakeWindow window;
};

TEST_F(CommandsTest, ReadFillsRowsAfterTheRowCountMessage) {
  // Value k of the file lands in grid row k+1, so bits[0], bits[180] and bits[360] show up in rows
  // 1, 181 and 361.
  std::vector<std::uint64_t> bits = FullRecordBits();
  bits[0] = kOneBits;
  bits[180] = kMinusTwoAndHalfBits;
  bits[360] = kOneTenthBits;
  ReadFileOf(bits);

  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].text, "restart has 362 number of rows");
  // A count of 0 proves the row count was announced before any cell was filled.
  EXPECT_EQ(window.messages[0].cells_filled_before, 0);
  EXPECT_EQ(window.Value(1), "1");
  EXPECT_EQ(window.Value(181), "-2.5");
  EXPECT_EQ(window.Value(361), "0.1");
  // Each remaining row must show FormatValue of the double that ValueOfRow picks for that row.
  for (int row = 2; row < kValueCount; ++row) {
    EXPECT_EQ(window.Value(row), FormatValue(std::bit_cast<double>(bits[ValueOfRow(row)])));
  }
  EXPECT_EQ(window.label, Name("a.rst"));
  EXPECT_EQ(window.edit, Name("a.rst"));
}

TEST_F(CommandsTest, CancelShowsNoFileSelectedAndChangesNothing) {
  ReadFileOf(FullRecordBits());
  // A copy of the whole fake, taken after a successful read, so the label, the box, the cells and
  // the kept bits can all be compared after the cancel.
  const FakeWindow before = window;
  window.messages.clear();
  window.dialog_answer.reset();

  ReadRestartFile(window);

  EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"No file selected"});
  EXPECT_EQ(window.label, before.label);
  EXPECT_EQ(window.edit, before.edit);
  EXPECT_EQ(window.column, before.column);
  EXPECT_EQ(window.kept, before.kept);
}

TEST_F(CommandsTest, MissingFileSetsTheBoxButNotTheLabel) {
  window.dialog_answer = Name("missing.rst");
  // The read fails with I/O code 2. By then the box already shows the chosen name, but the label
  // is unchanged and no message or cell has appeared.
  EXPECT_EQ(RaisedIoCode([&] { ReadRestartFile(window); }), 2);
  EXPECT_EQ(window.label, "Restart File name");
  EXPECT_EQ(window.edit, Name("missing.rst"));
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(window.cells_filled, 0);
}

TEST_F(CommandsTest, ReadOnlyFileCanBeRead) {
  WriteBytes(Path("locked.rst"), BytesOfBits(std::vector<std::uint64_t>{kOneBits, kOneTenthBits}));
  // The read must succeed on a file that cannot be written.
  MakeReadOnly(Path("locked.rst"));
  window.dialog_answer = Name("locked.rst");
  ReadRestartFile(window);
  EXPECT_EQ(window.Value(1), "1");
  EXPECT_EQ(window.Value(2), "0.1");
}

// A file of 8k + r bytes gives k values; the fragment raises nothing.
TEST_F(CommandsTest, TrailingFragmentIsIgnored) {
  struct Case {
    int values;
    int fragment;
  };
  // The cases are an empty file, a fragment of 1 or 7 bytes alone, three values plus 5 bytes, and
  // a full record plus a fragment. For example {3, 5} is 29 bytes and gives 3 values, with rows 4
  // and below left empty.
  const Case cases[] = {{0, 0}, {0, 1}, {0, 7}, {3, 5}, {kValueCount, 1}, {kValueCount, 7}};
  const std::vector<std::uint64_t> all = FullRecordBits();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.values) + " values + " + std::to_string(c.fragment) + " bytes");
    window = FakeWindow();
    Bytes bytes = BytesOfBits(std::span(all).first(static_cast<std::size_t>(c.values)));
    // The fragment bytes are 0xAB, so a read that used them would leave a non-empty cell behind.
    bytes.insert(bytes.end(), static_cast<std::size_t>(c.fragment), 0xAB);
    WriteBytes(Path("part.rst"), bytes);
    window.dialog_answer = Name("part.rst");

    ReadRestartFile(window);

    EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"restart has 362 number of rows"});
    EXPECT_EQ(window.cells_filled, c.values);
    for (int row = 1; row < kGridRowCount; ++row) {
      // A row is empty exactly when it lies past the last value read.
      EXPECT_EQ(window.Value(row).empty(), row > c.values) << row;
    }
  }
}

// With two extra values the read fills all kValueCount rows, and the 362nd value then reaches row
// 362, where the index error ends the read.
TEST_F(CommandsTest, MoreValuesThanRowsStopsAtRow362) {
  std::vector<std::uint64_t> bits = FullRecordBits();
  bits.push_back(kOneBits);
  bits.push_back(kOneBits);
  try {
    ReadFileOf(bits);
    FAIL() << "no failure";
  } catch (const EGridException& e) {
    EXPECT_EQ(e.Message(), "Index Out of range Cell[Col=1 Row=362]");
  }
  // All 361 in-range cells were filled before the throw, and row 361 holds the last in-range
  // value.
  EXPECT_EQ(window.cells_filled, kValueCount);
  EXPECT_EQ(window.Value(361), FormatValue(std::bit_cast<double>(bits[360])));
}

TEST_F(CommandsTest, ShortFileAfterFullOneEmptiesTheRowsBelow) {
  ReadFileOf(FullRecordBits(), "full.rst");
  // The short read must empty rows 4 and below, kept bits included, instead of leaving the full
  // file's values there.
  ReadFileOf({kOneBits, kMinusTwoAndHalfBits, kOneTenthBits}, "short.rst");

  EXPECT_EQ(window.Value(3), "0.1");
  for (int row = 4; row < kGridRowCount; ++row) {
    EXPECT_EQ(window.Value(row), "") << row;
    EXPECT_EQ(window.KeptBits(kValueColumn, row), std::nullopt) << row;
  }

  // Nothing may reach the disk: the first empty row stops the write.
  const Bytes before = ReadBytes(Path("short.rst"));
  // The write parses row 4's empty text and fails with the invalid-float error; the file must stay
  // byte for byte as it was.
  try {
    WriteRestartFile(window);
    FAIL() << "no failure";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "\"\" is an invalid float");
  }
  EXPECT_EQ(ReadBytes(Path("short.rst")), before);
  EXPECT_EQ(window.messages.size(), 2u);  // the two row-count messages only
}

// A file that shrinks or is locked while it is read fails part-way; the rows
// below must not keep the previous file's values under the new file's name,
// or a write would store that mix.
TEST_F(CommandsTest, ReadFailingPartWayEmptiesTheRowsBelow) {
  ReadFileOf(FullRecordBits(), "full.rst");
  // Row 4 throws during the second read, as if the file ended there, so rows 1 to 3 hold the
  // second file's values.
  window.fail_at_row = 4;
  EXPECT_THROW(ReadFileOf(FullRecordBits(), "second.rst"), EInOutError);

  EXPECT_EQ(window.Value(3), FormatValue(std::bit_cast<double>(FullRecordBits()[2])));
  for (int row = 4; row < kGridRowCount; ++row) {
    EXPECT_EQ(window.Value(row), "") << row;
    EXPECT_EQ(window.KeptBits(kValueColumn, row), std::nullopt) << row;
  }
}

TEST_F(CommandsTest, UneditedWriteIsByteIdentical) {
  std::vector<std::uint64_t> bits = FullRecordBits();
  constexpr std::size_t kStride = 40;  // spread over the record
  // Entry i of kExactValues goes to record index i*40, so a byte mismatch can be traced to the
  // value its why names.
  for (std::size_t i = 0; i < std::size(kExactValues); ++i) {
    bits[i * kStride] = kExactValues[i].bits;
  }
  ReadFileOf(bits);
  window.messages.clear();

  WriteRestartFile(window);

  const Bytes written = ReadBytes(Path("a.rst"));
  EXPECT_EQ(written, BytesOfBits(bits));
  // The per-value comparison runs only on a file of full size, so a short file fails the
  // whole-file check above without any read past the end.
  for (std::size_t i = 0; i < std::size(kExactValues) && written.size() == kRecordFileSize; ++i) {
    SCOPED_TRACE(kExactValues[i].why);
    const auto first = written.begin() + static_cast<std::ptrdiff_t>(i * kStride * kRecordSize);
    EXPECT_EQ(Bytes(first, first + kRecordSize),
              BytesOfBits(std::vector<std::uint64_t>{kExactValues[i].bits}));
  }
  EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"The file: " + Name("a.rst") +
                                                            " has been successfully written"});
  // Only a.rst remains in the folder, so the write left no other file beside it.
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"a.rst"});
}

// The kept bytes hold only while the text is the read's own: an edit goes
// through ParseValue, and typing the shown text back restores them.
TEST_F(CommandsTest, EditedCellsChangeExactlyTheirBytes) {
  std::vector<std::uint64_t> bits = FullRecordBits();
  bits[4] = kPiBits;
  bits[9] = kPiBits;
  ReadFileOf(bits);
  // Row 5 shows bits[4], so typing "42" there replaces its kept bits with the parsed value. Row 10
  // is typed away and then back to the read's text, so its kept bits count again and bits[9] is
  // written unchanged.
  window.Type(5, "42");
  window.Type(10, "3.1415");
  window.Type(10, "3.14159265358979");  // back to the read's text

  WriteRestartFile(window);

  std::vector<std::uint64_t> expected = bits;
  expected[4] = 0x4045000000000000;  // 42
  EXPECT_EQ(ReadBytes(Path("a.rst")), BytesOfBits(expected));
}

TEST_F(CommandsTest, WriteReplacesALongerFileWithExactly361Values) {
  std::vector<std::uint64_t> longer = FullRecordBits();
  longer.insert(longer.end(), 100, kOneBits);
  WriteBytes(Path("long.rst"), BytesOfBits(longer));
  ReadFileOf(FullRecordBits(), "a.rst");
  // The box now names a file holding 100 extra values; the write must leave exactly kValueCount
  // values, not overwrite only the start of the file.
  window.edit = Name("long.rst");

  WriteRestartFile(window);

  EXPECT_EQ(ReadBytes(Path("long.rst")), BytesOfBits(FullRecordBits()));
  EXPECT_EQ(window.messages.back().text,
            "The file: " + Name("long.rst") + " has been successfully written");
}

TEST_F(CommandsTest, WritesTypedValuesWithoutARead) {
  // No read has run, so no row has kept bits and every value comes from parsing the typed text.
  for (int row = 1; row < kGridRowCount; ++row) window.Type(row, "0.1");
  window.Type(2, "-2.5");
  window.edit = Name("new.rst");

  WriteRestartFile(window);

  std::vector<std::uint64_t> expected(kValueCount, kOneTenthBits);
  // Index 1 of the record is grid row 2.
  expected[1] = kMinusTwoAndHalfBits;
  EXPECT_EQ(ReadBytes(Path("new.rst")), BytesOfBits(expected));
}

TEST_F(CommandsTest, WriteWithoutAFileNameTouchesNothing) {
  for (int row = 1; row < kGridRowCount; ++row) window.Type(row, "1");
  const fs::path start = fs::current_path();
  // A write that took "File name" as a path would create it in the temp folder, where NamesIn sees
  // it. The old working folder is restored at the end.
  fs::current_path(folder_);  // where "File name" would be created
  for (const char* text : {"File name", ""}) {
    SCOPED_TRACE(std::string("box \"") + text + "\"");
    window.edit = text;
    try {
      WriteRestartFile(window);
      ADD_FAILURE() << "no failure";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), 102);
      EXPECT_EQ(e.Message(), "File not assigned");
    }
    EXPECT_TRUE(NamesIn(folder_).empty());
    EXPECT_TRUE(window.messages.empty());
  }
  fs::current_path(start);
}

// Every failing write leaves the target's bytes and no stray file.
TEST_F(CommandsTest, FailedWriteLeavesTheTargetAsItWas) {
  struct Case {
    const char* what;
    const char* target;  // inside the folder
    int bad_row;         // 0: every cell holds a number
    const char* message;
  };
  const Case cases[] = {
      {"bad cell in row 200", "a.rst", 200, "\"12abc\" is an invalid float"},
      {"read-only target", "locked.rst", 0, "Access denied"},
      {"folder as target", "sub", 0, "Access denied"},
      {"path through a missing folder", "missing/x.rst", 0, "Invalid filename"},
  };
  WriteBytes(Path("locked.rst"), BytesOfBits(std::vector<std::uint64_t>{kOneBits}));
  MakeReadOnly(Path("locked.rst"));
  fs::create_directory(Path("sub"));
  ReadFileOf(FullRecordBits(), "a.rst");
  // A folder or a missing file has no bytes to compare; the names show it.
  const auto bytes_of = [&](const char* target) {
    return fs::is_regular_file(Path(target)) ? ReadBytes(Path(target)) : Bytes{};
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::set<std::string> names = NamesIn(folder_);
    const Bytes before = bytes_of(c.target);
    // The bad row's shown text is saved and typed back afterwards; matching the read's text again
    // makes its kept bits count, so later cases see a grid of valid numbers.
    const std::string shown = c.bad_row != 0 ? window.Value(c.bad_row) : "";
    if (c.bad_row != 0) window.Type(c.bad_row, "12abc");
    window.edit = Name(c.target);
    window.messages.clear();
    try {
      WriteRestartFile(window);
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(bytes_of(c.target), before);
    // Comparing the folder's names catches any file a failed write left behind.
    EXPECT_EQ(NamesIn(folder_), names);
    if (c.bad_row != 0) window.Type(c.bad_row, shown);
  }
}

// A failure while the values go to disk is found after the command has
// committed to writing; the old file must still be whole.
TEST_F(CommandsTest, FullDiskLeavesTheTargetAsItWas) {
  ReadFileOf(FullRecordBits(), "a.rst");
  window.Type(1, "7");
  const Bytes before = ReadBytes(Path("a.rst"));
  // The hook receives each value's index; a nonzero return makes that value's write fail with that
  // code, here at the 181st value.
  detail::replace_write_fault = [](std::size_t value_index) -> std::uint32_t {
    return value_index == 180 ? 112 : 0;  // ERROR_DISK_FULL halfway
  };
  window.messages.clear();
  try {
    WriteRestartFile(window);
    ADD_FAILURE() << "no failure";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Disk Full");
  }
  // Reset here so later tests write without the injected fault.
  detail::replace_write_fault = nullptr;
  EXPECT_TRUE(window.messages.empty());
  // The edit to row 1 must not reach the disk: the file still holds the bytes it had before the
  // command.
  EXPECT_EQ(ReadBytes(Path("a.rst")), before);
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"a.rst"});
}

}  // namespace
}  // namespace restart
