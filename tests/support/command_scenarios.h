// The read and write commands' scenarios, one table run over two windows:
// the core's stand-in window (tests/restart) and the real TForm1
// (tests/app), so that both meet the same files and the same checks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "restart/base/failures.h"
#include "restart/files/safe_write.h"
#include "restart/files/sys/replace_hooks.h"
#include "restart/record/record_layout.h"
#include "restart/text/value_text.h"
#include "restart/window/cell_table.h"
#include "restart/window/grid_layout.h"
#include "restart/window/window_commands.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_test_support.h"
#include "tests/support/window_commands_test_support.h"

namespace restart::testing {

// What a scenario drives: a window with the commands' two buttons, whose
// file dialog answers what the scenario says and whose message boxes are
// recorded instead of shown.
class ScenarioWindow {
 public:
  // One message box as the window would have shown it. It also holds how many value cells were
  // already filled at that moment, so a scenario can tell whether a message came before or after
  // the grid was filled.
  struct Shown {
    std::string text;
    int filled_rows;  // value cells holding text when it was shown
  };

  // Each driver derives from this, so scenarios hold the window by reference and destroy it
  // through the base.
  virtual ~ScenarioWindow() = default;

  // The file dialog's next answer: a path, or nullopt for a cancel.
  virtual void AnswerDialog(std::optional<std::string> path) = 0;
  virtual void Read() = 0;   // "Read Restart File"
  virtual void Write() = 0;  // "Write Restart File"
  // The grid the commands read from and write to. Scenarios set cells on it directly to stand in
  // for a user's typing.
  virtual CellTable& Cells() = 0;
  // The file-name box's text, which names the target that Write uses.
  virtual std::string Edit() const = 0;
  virtual void SetEdit(const std::string& text) = 0;
  // The caption that a successful read sets to the file's name. Scenarios compare it before and
  // after failed or cancelled reads.
  virtual std::string Label() const = 0;

  // The text in the value column of `row`, or empty when the cell holds nothing.
  std::string Value(int row) { return Cells().Cell(kValueColumn, row); }
  int FilledRows() {
    int filled = 0;
    // Starts at row 1, so row 0 never counts. A cell counts when its text is non-empty, whatever
    // that text is.
    for (int row = 1; row < Cells().RowCount(); ++row) filled += Value(row).empty() ? 0 : 1;
    return filled;
  }
  // Only the texts, in the order shown, so a whole sequence of messages can be compared with one
  // expectation.
  std::vector<std::string> ShownTexts() const {
    std::vector<std::string> texts;
    for (const Shown& each : shown) texts.push_back(each.text);
    return texts;
  }

  // Public so that scenarios can clear it between steps. Only then do later checks see just the
  // messages of the step under test.
  std::vector<Shown> shown;

 protected:
  // Drivers call this where the window would show a message box.
  void Record(std::string_view text) { shown.push_back({std::string(text), FilledRows()}); }
};

// The folder a scenario's files live in.
struct ScenarioFolder {
  // A per-test folder; every file a scenario makes or expects lies directly under it.
  std::filesystem::path root;

  // Joins the UTF-8 name onto the root as a filesystem path, for writing and reading bytes
  // directly.
  std::filesystem::path Path(const std::string& name) const { return root / FromUtf8(name); }
  // The same path as UTF-8 text, which is the form the dialog answer and the edit box take.
  std::string Name(const std::string& name) const { return Utf8(Path(name)); }
};

namespace scenarios {

using Bytes = std::vector<unsigned char>;

// Writes `bits` as a file, queues its name as the dialog's answer, then reads. The answer must be
// queued before Read, which consumes it.
inline void ReadFileOf(ScenarioWindow& window, const ScenarioFolder& folder,
                       const std::vector<std::uint64_t>& bits, const std::string& name = "a.rst") {
  WriteBytes(folder.Path(name), FileOfBits(bits));
  window.AnswerDialog(folder.Name(name));
  window.Read();
}

inline Bytes BytesIfFile(const std::filesystem::path& path) {
  // Empty for a missing path or a directory, so a target that is not a regular file can still be
  // compared before and after a write.
  return std::filesystem::is_regular_file(path) ? ReadBytes(path) : Bytes{};
}

inline void ReadFillsTheValueColumnAfterTheRowCountMessage(ScenarioWindow& window,
                                                           const ScenarioFolder& folder) {
  // The bytes as they lie on disk, least significant first.
  struct Known {
    int row;
    Bytes bytes;
    const char* text;
  };
  // Hand-made disk bytes, each paired with the text its row must show. They are written over the
  // file's value for that row, independently of FileOfBits.
  const Known known[] = {
      {1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}, "1"},
      {181, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}, "-2.5"},
      {361, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, "0.1"},
  };
  // The base record. Every row not in `known` must show the FormatValue text of its pattern here.
  const std::vector<std::uint64_t> bits = FullRecordBits();
  Bytes file = FileOfBits(bits);
  for (const Known& k : known) {
    // Byte offset of a row's value: the index from ValueOfRow times the record size.
    std::copy(k.bytes.begin(), k.bytes.end(), file.begin() + ValueOfRow(k.row) * kRecordSize);
  }
  WriteBytes(folder.Path("a.rst"), file);
  window.AnswerDialog(folder.Name("a.rst"));
  window.Read();

  ASSERT_EQ(window.shown.size(), 1u);
  EXPECT_EQ(window.shown[0].text, "restart has 362 number of rows");
  // Zero filled rows when the message was recorded: the row-count message comes before any cell is
  // written.
  EXPECT_EQ(window.shown[0].filled_rows, 0);
  EXPECT_EQ(window.FilledRows(), kValueCount);
  for (const Known& k : known) EXPECT_EQ(window.Value(k.row), k.text) << "row " << k.row;
  EXPECT_EQ(window.Value(2), "2.5");
  // Row 181 is skipped because `known` overwrote its bytes, so its pattern in `bits` no longer
  // applies.
  for (int row = 2; row < kValueCount; ++row) {
    if (row == 181) continue;
    EXPECT_EQ(window.Value(row), FormatValue(std::bit_cast<double>(bits[ValueOfRow(row)])));
  }
  EXPECT_EQ(window.Label(), folder.Name("a.rst"));
  EXPECT_EQ(window.Edit(), folder.Name("a.rst"));
}

inline void CancelShowsNoFileSelectedAndChangesNothing(ScenarioWindow& window,
                                                       const ScenarioFolder& folder) {
  // A prior read, so that the grid, its kept bit patterns and the label all hold non-default state
  // that a cancel could disturb.
  ReadFileOf(window, folder, FullRecordBits());
  window.SetEdit("typed since");
  std::vector<std::string> column;
  std::vector<std::optional<std::uint64_t>> kept;
  for (int row = 1; row < kGridRowCount; ++row) {
    column.push_back(window.Value(row));
    // Also snapshots the kept bits, so a cancel that altered them without changing any text would
    // still fail.
    kept.push_back(window.Cells().KeptBits(kValueColumn, row));
  }
  const std::string label = window.Label();
  window.shown.clear();
  window.AnswerDialog(std::nullopt);

  window.Read();

  EXPECT_EQ(window.ShownTexts(), std::vector<std::string>{"No file selected"});
  for (int row = 1; row < kGridRowCount; ++row) {
    EXPECT_EQ(window.Value(row), column[static_cast<std::size_t>(row - 1)]) << row;
    EXPECT_EQ(window.Cells().KeptBits(kValueColumn, row), kept[static_cast<std::size_t>(row - 1)]);
  }
  // Guards against a vacuous comparison: the read must have left kept bits in row 1.
  EXPECT_TRUE(kept.front().has_value());
  EXPECT_EQ(window.Label(), label);
  // A cancel leaves the edit box alone, so text typed after the read survives.
  EXPECT_EQ(window.Edit(), "typed since");
}

inline void MissingFileSetsTheBoxButNotTheLabel(ScenarioWindow& window,
                                                const ScenarioFolder& folder) {
  window.AnswerDialog(folder.Name("missing.rst"));
  // Reading a missing file raises EInOutError with code 2; RaisedIoCode would give 0 if nothing
  // were raised.
  EXPECT_EQ(RaisedIoCode([&] { window.Read(); }), 2);
  // The label keeps its initial text, while the box below already holds the path. The box is set
  // before the open fails.
  EXPECT_EQ(window.Label(), "Restart File name");
  EXPECT_EQ(window.Edit(), folder.Name("missing.rst"));
  EXPECT_TRUE(window.shown.empty());
  EXPECT_EQ(window.FilledRows(), 0);
}

// Reading needs no write access: a file with every write bit removed still fills the rows.
inline void ReadOnlyFileCanBeRead(ScenarioWindow& window, const ScenarioFolder& folder) {
  WriteBytes(folder.Path("locked.rst"),
             FileOfBits({kOneBits, kOneTenthBits}));
  MakeReadOnly(folder.Path("locked.rst"));
  window.AnswerDialog(folder.Name("locked.rst"));
  window.Read();
  EXPECT_EQ(window.Value(1), "1");
  EXPECT_EQ(window.Value(2), "0.1");
}

// A file of 8k + r bytes gives k values; the fragment raises nothing.
inline void TrailingFragmentIsIgnored(ScenarioWindow& window, const ScenarioFolder& folder) {
  struct Case {
    int values;
    int fragment;
  };
  // Covers an empty file, fragments alone, a short record, and a full record with fragments of 1
  // to 7 bytes, the most that can trail a whole value.
  const Case cases[] = {{0, 0},  {0, 1},           {0, 7},           {3, 5},
                        {10, 1}, {kValueCount, 1}, {kValueCount, 3}, {kValueCount, 7}};
  const std::vector<std::uint64_t> all = FullRecordBits();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.values) + " values + " + std::to_string(c.fragment) + " bytes");
    // The first `values` patterns of the full record; the fragment of 0xAB bytes follows them.
    Bytes bytes = FileOfBits(std::span(all).first(static_cast<std::size_t>(c.values)));
    bytes.insert(bytes.end(), static_cast<std::size_t>(c.fragment), 0xAB);
    WriteBytes(folder.Path("part.rst"), bytes);
    window.shown.clear();
    window.AnswerDialog(folder.Name("part.rst"));

    window.Read();

    // The same row-count message appears whatever the file holds, even for an empty file.
    EXPECT_EQ(window.ShownTexts(), std::vector<std::string>{"restart has 362 number of rows"});
    EXPECT_EQ(window.FilledRows(), c.values);
    for (int row = 1; row < kGridRowCount; ++row) {
      // Exactly rows 1 to `values` hold text; each row below stays empty.
      EXPECT_EQ(window.Value(row).empty(), row > c.values) << row;
    }
  }
}

// Two values beyond the full record. The first of them has no row, so the read fails there and the
// second is never reached.
inline void MoreValuesThanRowsStopsAtRow362(ScenarioWindow& window, const ScenarioFolder& folder) {
  std::vector<std::uint64_t> bits = FullRecordBits();
  bits.push_back(kOneBits);
  bits.push_back(kOneBits);
  try {
    ReadFileOf(window, folder, bits);
    ADD_FAILURE() << "no failure";
  } catch (const EGridException& e) {
    // Column 1 and row 362 name the cell the first extra value would have gone into.
    EXPECT_EQ(e.Message(), "Index Out of range Cell[Col=1 Row=362]");
  }
  // The failure does not undo the rows already filled.
  EXPECT_EQ(window.FilledRows(), kValueCount);
  EXPECT_EQ(window.Value(361), "361.5");
  EXPECT_EQ(window.Value(361), FormatValue(std::bit_cast<double>(bits[360])));
}

inline void ShortFileAfterFullOneEmptiesTheRowsBelow(ScenarioWindow& window,
                                                     const ScenarioFolder& folder) {
  // A full read first, so rows below the short file's length hold text and kept bits that the
  // second read must clear.
  ReadFileOf(window, folder, FullRecordBits(), "full.rst");
  ReadFileOf(window, folder, {kOneBits, kMinusTwoAndHalfBits, kOneTenthBits}, "short.rst");

  EXPECT_EQ(window.Value(3), "0.1");
  EXPECT_EQ(window.FilledRows(), 3);
  for (int row = 4; row < kGridRowCount; ++row) {
    EXPECT_EQ(window.Value(row), "") << row;
    // Kept bits are dropped too, so no pattern from full.rst can leak into a later write.
    EXPECT_EQ(window.Cells().KeptBits(kValueColumn, row), std::nullopt) << row;
  }

  // Nothing may reach the disk: the first empty row stops the write.
  const Bytes before = ReadBytes(folder.Path("short.rst"));
  try {
    window.Write();
    ADD_FAILURE() << "no failure";
  } catch (const EConvertError& e) {
    // Row 4 is the first empty row. Its empty text fails to parse as a float, which stops the
    // write before the file is replaced.
    EXPECT_EQ(e.Message(), "\"\" is an invalid float");
  }
  EXPECT_EQ(ReadBytes(folder.Path("short.rst")), before);
  // No success message is added by the failed write.
  EXPECT_EQ(window.shown.size(), 2u);  // the two row-count messages only
}

inline void UneditedWriteIsByteIdentical(ScenarioWindow& window, const ScenarioFolder& folder) {
  std::vector<std::uint64_t> bits = FullRecordBits();
  // Entry i of kExactValues lands at index i * 40. Every such index must stay inside the record,
  // or the assignment writes past its end.
  constexpr std::size_t kStride = 40;  // spread over the record
  for (std::size_t i = 0; i < std::size(kExactValues); ++i) {
    bits[i * kStride] = kExactValues[i].bits;
  }
  ReadFileOf(window, folder, bits);
  window.shown.clear();

  window.Write();

  const Bytes written = ReadBytes(folder.Path("a.rst"));
  // The whole file is compared first; the loop then reports, under each entry's reason, which
  // placed value came out wrong.
  EXPECT_EQ(written, FileOfBits(bits));
  // The size check keeps the slices from running past the end of a file of the wrong size.
  for (std::size_t i = 0; i < std::size(kExactValues) && written.size() == kRecordFileSize; ++i) {
    SCOPED_TRACE(kExactValues[i].why);
    const auto first = written.begin() + static_cast<std::ptrdiff_t>(i * kStride * kRecordSize);
    EXPECT_EQ(Bytes(first, first + kRecordSize),
              FileOfBits({kExactValues[i].bits}));
  }
  EXPECT_EQ(window.ShownTexts(), std::vector<std::string>{"The file: " + folder.Name("a.rst") +
                                                          " has been successfully written"});
  // Only a.rst remains in the folder: the write left no temporary or backup file.
  EXPECT_EQ(NamesIn(folder.root), std::set<std::string>{"a.rst"});
}

// The kept bytes hold only while the text is the read's own: an edit goes
// through ParseValue, and putting the shown text back restores them.
inline void EditedCellsChangeExactlyTheirBytes(ScenarioWindow& window,
                                               const ScenarioFolder& folder) {
  std::vector<std::uint64_t> bits = FullRecordBits();
  // Index 4 is row 5 and index 9 is row 10, as the expected patterns below show.
  bits[4] = kPiBits;
  bits[9] = kPiBits;
  ReadFileOf(window, folder, bits);
  window.Cells().SetCell(kValueColumn, 5, "42");
  window.Cells().SetCell(kValueColumn, 10, "3.1415");
  // Restoring the read's own text brings back the kept pattern. Row 10 therefore writes kPiBits
  // even though the text was edited in between.
  window.Cells().SetCell(kValueColumn, 10, "3.14159265358979");  // back to the read's text

  window.Write();

  std::vector<std::uint64_t> expected = bits;
  // Only row 5 differs: "42" is parsed, and every unedited row keeps its read pattern.
  expected[4] = 0x4045000000000000;  // 42
  EXPECT_EQ(ReadBytes(folder.Path("a.rst")), FileOfBits(expected));
}

inline void WriteReplacesALongerFileWithExactly361Values(ScenarioWindow& window,
                                                         const ScenarioFolder& folder) {
  std::vector<std::uint64_t> longer = FullRecordBits();
  // A 500-value file, longer than any record the grid can hold.
  longer.resize(500, kOneTenthBits);
  WriteBytes(folder.Path("long.rst"), FileOfBits(longer));
  ReadFileOf(window, folder, FullRecordBits(), "a.rst");
  // The write goes to the name in the box, not to the file last read.
  window.SetEdit(folder.Name("long.rst"));

  window.Write();

  // The old file's extra values are gone: long.rst now holds exactly the full record.
  EXPECT_EQ(ReadBytes(folder.Path("long.rst")), FileOfBits(FullRecordBits()));
  EXPECT_EQ(window.shown.back().text,
            "The file: " + folder.Name("long.rst") + " has been successfully written");
}

inline void WritesTypedValuesWithoutARead(ScenarioWindow& window, const ScenarioFolder& folder) {
  // No read has happened, so every cell's pattern comes from parsing its text.
  for (int row = 1; row < kGridRowCount; ++row) window.Cells().SetCell(kValueColumn, row, "0.1");
  window.Cells().SetCell(kValueColumn, 2, "-2.5");
  window.SetEdit(folder.Name("new.rst"));

  window.Write();

  // Row 2 is overwritten with "-2.5", so index 1 differs.
  std::vector<std::uint64_t> expected(kValueCount, kOneTenthBits);
  expected[1] = kMinusTwoAndHalfBits;
  EXPECT_EQ(ReadBytes(folder.Path("new.rst")), FileOfBits(expected));
}

inline void WriteWithoutAFileNameTouchesNothing(ScenarioWindow& window,
                                                const ScenarioFolder& folder) {
  for (int row = 1; row < kGridRowCount; ++row) window.Cells().SetCell(kValueColumn, row, "1");
  const std::filesystem::path start = std::filesystem::current_path();
  // The working directory is set to the folder, so that a file created under a relative name such
  // as "File name" would show up in NamesIn.
  std::filesystem::current_path(folder.root);  // where "File name" would be created
  for (const char* text : {"File name", ""}) {
    SCOPED_TRACE(std::string("box \"") + text + "\"");
    window.SetEdit(text);
    try {
      window.Write();
      ADD_FAILURE() << "no failure";
    } catch (const EInOutError& e) {
      // Both the text "File name" and an empty box give code 102 and "File not assigned", and
      // nothing is created.
      EXPECT_EQ(e.ErrorCode(), 102);
      EXPECT_EQ(e.Message(), "File not assigned");
    }
    EXPECT_TRUE(NamesIn(folder.root).empty());
    EXPECT_TRUE(window.shown.empty());
  }
  // The working directory is restored so later tests resolve relative paths as before.
  std::filesystem::current_path(start);
}

// Whatever stops a write, the target keeps its bytes and the folder gains
// no temporary file.
inline void FailedWritesLeaveTheTargetAndItsFolderAsTheyWere(ScenarioWindow& window,
                                                             const ScenarioFolder& folder) {
  struct Case {
    const char* what;
    const char* target;
    // Each case changes only one of row 200's text, the fault, or the target, so each failure has
    // one cause.
    const char* bad_text;  // put into row 200 for the write, when set
    bool disk_full;        // the disk fills while the values are written
    const char* message;
  };
  const Case cases[] = {
      {"bad cell in row 200", "a.rst", "12abc", false, "\"12abc\" is an invalid float"},
      {"two separators in row 200", "a.rst", "1.2.3", false, "\"1.2.3\" is an invalid float"},
      {"read-only target", "locked.rst", nullptr, false, "Access denied"},
      {"folder as target", "folder", nullptr, false, "Access denied"},
      {"path through a missing folder", "missing/a.rst", nullptr, false, "Invalid filename"},
      {"full disk while writing", "a.rst", nullptr, true, "Disk Full"},
  };
  // A read-only target, whose bytes must survive a write refused for lack of access.
  WriteBytes(folder.Path("locked.rst"), FileOfBits(FullRecordBits()));
  MakeReadOnly(folder.Path("locked.rst"));
  std::filesystem::create_directory(folder.Path("folder"));
  ReadFileOf(window, folder, FullRecordBits());
  // Without this edit a successful write would reproduce a.rst byte for byte, and the check on its
  // bytes would prove nothing.
  window.Cells().SetCell(kValueColumn, 1, "7");  // an edit, so a write would change a.rst

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Row 200's current text is saved so it can be put back after the case.
    const std::string shown = window.Value(200);
    if (c.bad_text != nullptr) window.Cells().SetCell(kValueColumn, 200, c.bad_text);
    std::optional<detail::ScopedWriteFault> full_disk;
    if (c.disk_full) {
      // The fault starts at value 180's first byte, so part of the record may already be out when
      // the write fails.
      full_disk.emplace(detail::WriteFault{.first_byte = 180 * kRecordSize});  // halfway
    }
    // The folder's names and the target's bytes are captured after the fault is set but before the
    // write.
    const std::set<std::string> names = NamesIn(folder.root);
    const Bytes before = BytesIfFile(folder.Path(c.target));
    window.SetEdit(folder.Name(c.target));
    window.shown.clear();

    try {
      window.Write();
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The fault is cleared before the checks, so the reads that follow are not affected by it.
    full_disk.reset();

    EXPECT_TRUE(window.shown.empty());
    EXPECT_EQ(BytesIfFile(folder.Path(c.target)), before);
    EXPECT_EQ(NamesIn(folder.root), names);
    // Row 200 is restored so the next case starts from the same grid.
    window.Cells().SetCell(kValueColumn, 200, shown);
  }
}

}  // namespace scenarios

// One entry of the scenario table, pairing a name with the function run on each window.
struct CommandScenario {
  const char* name;
  // Takes the window and the folder prepared for the test.
  void (*run)(ScenarioWindow& window, const ScenarioFolder& folder);
  // Needs the dialog itself (a cancel); the others hold for a file that
  // arrives any other way too (given at start-up, dropped on the window).
  bool needs_the_dialog = false;
};

// Each entry's name becomes a gtest test name through ScenarioName. Names must therefore be unique
// and use only letters, digits and underscores.
inline constexpr CommandScenario kCommandScenarios[] = {
    {"ReadFillsTheValueColumnAfterTheRowCountMessage",
     scenarios::ReadFillsTheValueColumnAfterTheRowCountMessage},
    {"CancelShowsNoFileSelectedAndChangesNothing",
     scenarios::CancelShowsNoFileSelectedAndChangesNothing, true},
    {"MissingFileSetsTheBoxButNotTheLabel", scenarios::MissingFileSetsTheBoxButNotTheLabel},
    {"ReadOnlyFileCanBeRead", scenarios::ReadOnlyFileCanBeRead},
    {"TrailingFragmentIsIgnored", scenarios::TrailingFragmentIsIgnored},
    {"MoreValuesThanRowsStopsAtRow362", scenarios::MoreValuesThanRowsStopsAtRow362},
    {"ShortFileAfterFullOneEmptiesTheRowsBelow",
     scenarios::ShortFileAfterFullOneEmptiesTheRowsBelow},
    {"UneditedWriteIsByteIdentical", scenarios::UneditedWriteIsByteIdentical},
    {"EditedCellsChangeExactlyTheirBytes", scenarios::EditedCellsChangeExactlyTheirBytes},
    {"WriteReplacesALongerFileWithExactly361Values",
     scenarios::WriteReplacesALongerFileWithExactly361Values},
    {"WritesTypedValuesWithoutARead", scenarios::WritesTypedValuesWithoutARead},
    {"WriteWithoutAFileNameTouchesNothing", scenarios::WriteWithoutAFileNameTouchesNothing},
    {"FailedWritesLeaveTheTargetAndItsFolderAsTheyWere",
     scenarios::FailedWritesLeaveTheTargetAndItsFolderAsTheyWere},
};

// gtest prints a scenario by its name.
inline void PrintTo(const CommandScenario& scenario, std::ostream* out) { *out << scenario.name; }

// A name generator for gtest's parameterized suites; it gives each instance its scenario's name.
inline std::string ScenarioName(const ::testing::TestParamInfo<CommandScenario>& info) {
  return info.param.name;
}

}  // namespace restart::testing
