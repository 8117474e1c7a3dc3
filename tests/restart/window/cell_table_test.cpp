// The grid's cell table: addressing, the index error, kept values, change
// notices, the baseline of unsaved edits, and the history of undo and redo.
#include "restart/window/cell_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "restart/base/failures.h"
#include "restart/record/record_layout.h"
#include "restart/window/grid_layout.h"

namespace restart {
namespace {

CellTable DesignedTable() { return CellTable(2, kGridRowCount); }

TEST(CellTableCells, OutsideTheTableRaisesTheIndexErrorAndStoresNothing) {
  CellTable table = DesignedTable();
  std::vector<std::pair<int, int>> notified;
  table.SetChangeListener([&](int col, int row) { notified.emplace_back(col, row); });
  struct Case {
    int col;
    int row;
    const char* message;
  };
  const Case cases[] = {
      {2, 1, "Index Out of range Cell[Col=2 Row=1]"},  // one column too far
      {1, 362, "Index Out of range Cell[Col=1 Row=362]"},  // the row after the last value
      {-1, 0, "Index Out of range Cell[Col=-1 Row=0]"},
      {0, -1, "Index Out of range Cell[Col=0 Row=-1]"},
      {INT_MIN, INT_MAX, "Index Out of range Cell[Col=-2147483648 Row=2147483647]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      table.SetCell(c.col, c.row, "1");
      ADD_FAILURE() << "SetCell did not throw";
    } catch (const EGridException& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    try {
      (void)table.Cell(c.col, c.row);
      ADD_FAILURE() << "Cell did not throw";
    } catch (const EGridException& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    EXPECT_THROW(table.SetCellFromValue(c.col, c.row, "1", 1), EGridException);
    EXPECT_THROW((void)table.KeptBits(c.col, c.row), EGridException);
    EXPECT_THROW((void)table.ValueBits(c.col, c.row), EGridException);
    EXPECT_THROW(table.ClearCell(c.col, c.row), EGridException);
    EXPECT_THROW((void)table.IsEdited(c.col, c.row), EGridException);
    EXPECT_THROW((void)table.BaselineText(c.col, c.row), EGridException);
    EXPECT_THROW(table.Revert(c.col, c.row), EGridException);
  }
  // The table did not grow and no neighbour took the text.
  EXPECT_EQ(table.ColCount(), 2);
  EXPECT_EQ(table.RowCount(), 362);
  EXPECT_EQ(table.Cell(1, 361), "");
  EXPECT_EQ(table.Cell(1, 1), "");
  EXPECT_TRUE(notified.empty());
  EXPECT_FALSE(table.HasUnsavedEdits());
  EXPECT_FALSE(table.CanUndo());
}

TEST(CellTableCells, EveryCellInsideCanBeWrittenAndEmptiedWithOneNoticePerChange) {
  CellTable table = DesignedTable();
  std::vector<std::pair<int, int>> notified;
  table.SetChangeListener([&](int col, int row) { notified.emplace_back(col, row); });
  const std::pair<int, int> corners[] = {{0, 0}, {1, 0}, {0, 361}, {1, 361}, {1, 1}};
  for (const auto& [col, row] : corners) {
    SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
    notified.clear();
    table.SetCell(col, row, "Grüße");
    EXPECT_EQ(table.Cell(col, row), "Grüße");
    table.SetCell(col, row, "Grüße");  // no change, no notice
    table.SetCell(col, row, "");
    EXPECT_EQ(table.Cell(col, row), "");
    EXPECT_EQ(notified, (std::vector<std::pair<int, int>>{{col, row}, {col, row}}));
  }
}

TEST(CellTableKept, BitsHoldOnlyWhileTheTextIsTheOneKept) {
  CellTable table = DesignedTable();
  const std::uint64_t pi_bits = 0x400921FB54442D18;
  table.SetCellFromValue(1, 5, "3.14159265358979", pi_bits);
  EXPECT_EQ(table.Cell(1, 5), "3.14159265358979");
  EXPECT_EQ(table.KeptBits(1, 5), pi_bits);
  EXPECT_EQ(table.KeptBits(1, 4), std::nullopt);  // never kept

  table.SetCell(1, 5, "3.14159265358978");
  EXPECT_EQ(table.KeptBits(1, 5), std::nullopt);
  table.SetCell(1, 5, "3.14159265358979");  // the kept text again: same value as read
  EXPECT_EQ(table.KeptBits(1, 5), pi_bits);

  table.SetCellFromValue(1, 5, "-0", 0x8000000000000000);  // a new read replaces
  EXPECT_EQ(table.KeptBits(1, 5), 0x8000000000000000u);
  table.ClearCell(1, 5);
  EXPECT_EQ(table.KeptBits(1, 5), std::nullopt);
  EXPECT_EQ(table.Cell(1, 5), "");
  // Typing the text back brings no bytes back once they were dropped.
  table.SetCell(1, 5, "-0");
  EXPECT_EQ(table.KeptBits(1, 5), std::nullopt);
}

constexpr std::uint64_t kPiBits = 0x400921FB54442D18;        // shows as 3.14159265358979
constexpr std::uint64_t kPayloadNanBits = 0x7FF800000000BEEF;  // shows as Nan
constexpr std::uint64_t kMinusZeroBits = 0x8000000000000000;   // shows as 0

TEST(CellTableKept, ValueBitsAreWhatAWriteStores) {
  CellTable table = DesignedTable();
  table.SetCellFromValue(1, 1, "Nan", kPayloadNanBits);
  table.SetCell(1, 2, " 2.5 ");
  table.SetCell(1, 3, "12abc");
  table.SetCellFromValue(1, 4, "3.14159265358979", kPiBits);
  table.SetCell(1, 4, "3");
  EXPECT_EQ(table.ValueBits(1, 1), kPayloadNanBits);  // the kept payload, not the text's NaN
  EXPECT_EQ(table.ValueBits(1, 2), 0x4004000000000000u);
  EXPECT_EQ(table.ValueBits(1, 3), std::nullopt);  // not a number
  EXPECT_EQ(table.ValueBits(1, 5), std::nullopt);  // empty
  EXPECT_EQ(table.ValueBits(1, 4), 0x4008000000000000u);  // the edit, not the kept pi
}

// What a profile draws as "what was read" under an edit.
TEST(CellTableBaseline, BaselineValueBitsAreTheBitsAtTheLastBaseline) {
  CellTable table = DesignedTable();
  table.SetCellFromValue(1, 1, "Nan", kPayloadNanBits);
  table.SetCell(1, 2, "2.5");
  table.SetBaseline();
  table.SetCell(1, 1, "1");
  table.SetCell(1, 2, "abc");
  table.SetCell(1, 3, "4");
  EXPECT_EQ(table.BaselineValueBits(1, 1), kPayloadNanBits);  // the kept payload
  EXPECT_EQ(table.BaselineValueBits(1, 2), 0x4004000000000000u);
  EXPECT_EQ(table.BaselineValueBits(1, 3), std::nullopt);  // empty then
  EXPECT_EQ(table.ValueBits(1, 1), 0x3FF0000000000000u);
}

// One operation on cell (1, 5), then whether it holds an unsaved edit.
TEST(CellTableBaseline, ACellIsEditedWhileItsTextDiffersFromTheBaseline) {
  struct Case {
    const char* why;
    std::function<void(CellTable&)> act;
    bool edited;
  };
  const Case cases[] = {
      {"nothing done", [](CellTable&) {}, false},
      {"typed into an empty cell", [](CellTable& t) { t.SetCell(1, 5, "1"); }, true},
      {"typed and emptied again",
       [](CellTable& t) { t.SetCell(1, 5, "1"); t.SetCell(1, 5, ""); }, false},
      {"a value put in place", [](CellTable& t) { t.SetCellFromValue(1, 5, "0.1", 1); }, true},
      {"emptied while already empty", [](CellTable& t) { t.ClearCell(1, 5); }, false},
      {"typed, then the baseline moved",
       [](CellTable& t) { t.SetCell(1, 5, "1"); t.SetBaseline(); }, false},
      {"edited after the baseline moved",
       [](CellTable& t) { t.SetCell(1, 5, "1"); t.SetBaseline(); t.SetCell(1, 5, "2"); }, true},
      {"the baseline's text typed back, other bytes kept",
       [](CellTable& t) {
         t.SetCellFromValue(1, 5, "3.14159265358979", kPiBits);
         t.SetBaseline();
         t.SetCellFromValue(1, 5, "3.14159265358979", kPiBits + 1);
       },
       false},
      {"only a header cell changed", [](CellTable& t) { t.SetCell(1, 0, "x"); t.SetCell(1, 5, ""); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CellTable table = DesignedTable();
    c.act(table);
    EXPECT_EQ(table.IsEdited(1, 5), c.edited);
    const bool header_edited = table.IsEdited(1, 0);
    EXPECT_EQ(table.EditedCount(), (c.edited ? 1 : 0) + (header_edited ? 1 : 0));
    EXPECT_EQ(table.HasUnsavedEdits(), c.edited || header_edited);
  }
}

TEST(CellTableBaseline, RevertPutsBackTheBaselineTextAndBytes) {
  CellTable table = DesignedTable();
  table.SetCellFromValue(1, 5, "Nan", kPayloadNanBits);
  table.SetCellFromValue(1, 6, "0", kMinusZeroBits);
  table.SetBaseline();
  int baseline_notices = 0;
  table.SetBaselineListener([&] { ++baseline_notices; });
  table.ClearCell(1, 5);  // the bytes are dropped with the text
  table.SetCell(1, 6, "7");
  EXPECT_EQ(table.BaselineText(1, 5), "Nan");
  EXPECT_EQ(table.EditedCount(), 2);

  table.Revert(1, 5);
  table.Revert(1, 6);
  EXPECT_EQ(table.Cell(1, 5), "Nan");
  EXPECT_EQ(table.KeptBits(1, 5), kPayloadNanBits);
  EXPECT_EQ(table.KeptBits(1, 6), kMinusZeroBits);
  EXPECT_FALSE(table.HasUnsavedEdits());
  EXPECT_EQ(baseline_notices, 0);
  table.SetBaseline();
  EXPECT_EQ(baseline_notices, 1);
}

// The state of three cells as text and kept bits, to compare whole.
struct Snapshot {
  std::vector<std::string> texts;
  std::vector<std::optional<std::uint64_t>> bits;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const CellTable& table) {
  Snapshot snapshot;
  for (int row = 1; row <= 3; ++row) {
    snapshot.texts.push_back(table.Cell(1, row));
    snapshot.bits.push_back(table.KeptBits(1, row));
  }
  return snapshot;
}

// Cells read from a file (kept bits that their text cannot carry), then
// one step of the user's; undo must bring back the bits, redo the step.
TEST(CellTableHistory, UndoRestoresTextsAndKeptBitsAndRedoTheStep) {
  struct Case {
    const char* why;
    std::function<void(CellTable&)> step;
    std::vector<CellPosition> cells;  // what undo and redo report
    const char* typed_before = nullptr;  // into (1, 1) before the step, if any
  };
  const Case cases[] = {
      {"an edit of the NaN cell", [](CellTable& t) { t.SetCell(1, 1, "1"); }, {{1, 1}}},
      {"emptying the -0 cell", [](CellTable& t) { t.ClearCell(1, 2); }, {{1, 2}}},
      {"a paste over all three, last cell first",
       [](CellTable& t) {
         const CellTable::Step paste(t);
         t.SetCell(1, 3, "c");
         t.SetCell(1, 1, "a");
         t.SetCell(1, 2, "b");
         t.SetCell(1, 1, "a2");  // a cell touched twice is one change
       },
       {{1, 1}, {1, 2}, {1, 3}}},
      {"nested steps are one",
       [](CellTable& t) {
         const CellTable::Step outer(t);
         t.SetCell(1, 1, "x");
         const CellTable::Step inner(t);
         t.SetCell(1, 3, "y");
       },
       {{1, 1}, {1, 3}}},
      {"a revert", [](CellTable& t) { t.Revert(1, 1); }, {{1, 1}}, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CellTable table = DesignedTable();
    table.SetCellFromValue(1, 1, "Nan", kPayloadNanBits);
    table.SetCellFromValue(1, 2, "0", kMinusZeroBits);
    table.SetCellFromValue(1, 3, "3.14159265358979", kPiBits);
    table.SetBaseline();
    if (c.typed_before != nullptr) table.SetCell(1, 1, c.typed_before);
    table.ClearHistory();
    const Snapshot before = Take(table);

    c.step(table);
    const Snapshot after = Take(table);
    ASSERT_NE(after, before);
    ASSERT_TRUE(table.CanUndo());

    std::vector<std::pair<int, int>> notified;
    table.SetChangeListener([&](int col, int row) { notified.emplace_back(col, row); });
    EXPECT_EQ(table.Undo(), c.cells);
    EXPECT_EQ(Take(table), before);
    EXPECT_EQ(notified.size(), c.cells.size());
    EXPECT_FALSE(table.CanUndo());
    ASSERT_TRUE(table.CanRedo());
    EXPECT_EQ(table.Redo(), c.cells);
    EXPECT_EQ(Take(table), after);
    EXPECT_EQ(table.Undo(), c.cells);  // and back again
    EXPECT_EQ(Take(table), before);
  }
}

TEST(CellTableHistory, StepsAreKeptInOrderAndANewStepDropsTheRedo) {
  CellTable table = DesignedTable();
  table.SetCell(1, 1, "a");
  table.SetCell(1, 1, "b");
  table.SetCell(1, 2, "c");
  EXPECT_EQ(table.EditedCount(), 2);
  table.Undo();
  table.Undo();
  EXPECT_EQ(table.Cell(1, 1), "a");
  EXPECT_EQ(table.Cell(1, 2), "");
  EXPECT_EQ(table.EditedCount(), 1);  // undo keeps the count of edited cells
  table.SetCell(1, 3, "new");  // drops "b" and "c" from what can be redone
  EXPECT_FALSE(table.CanRedo());
  EXPECT_TRUE(table.Redo().empty());
  table.Undo();
  table.Undo();
  EXPECT_FALSE(table.CanUndo());
  EXPECT_TRUE(table.Undo().empty());  // nothing left: nothing happens
  EXPECT_FALSE(table.HasUnsavedEdits());
  EXPECT_EQ(table.Cell(1, 1), "");
}

TEST(CellTableHistory, AStepThatChangesNothingIsNotKept) {
  CellTable table = DesignedTable();
  table.SetCell(1, 1, "a");
  table.Undo();
  {
    const CellTable::Step typing(table);  // an editor opened, typed in, then Esc
    table.SetCell(1, 2, "7");
    table.SetCell(1, 2, "");
  }
  {
    const CellTable::Step nothing(table);
  }
  table.SetCell(1, 3, "");  // no change at all
  EXPECT_FALSE(table.CanUndo());
  EXPECT_TRUE(table.CanRedo());  // the undone "a" is still there to redo
}

TEST(CellTableHistory, NoUndoWhileAStepIsOpen) {
  CellTable table = DesignedTable();
  table.SetCell(1, 1, "a");
  table.BeginStep();
  table.SetCell(1, 2, "b");
  EXPECT_TRUE(table.StepOpen());
  EXPECT_FALSE(table.CanUndo());
  EXPECT_TRUE(table.Undo().empty());
  EXPECT_EQ(table.Cell(1, 1), "a");
  table.EndStep();
  table.EndStep();  // one too many: nothing happens
  EXPECT_FALSE(table.StepOpen());
  table.Undo();
  EXPECT_EQ(table.Cell(1, 2), "");
  EXPECT_EQ(table.Cell(1, 1), "a");
}

// A read starts a new history, also while an editor's step is open: the
// step keeps only what comes after, so undo never puts back the file read
// before.
TEST(CellTableHistory, ClearingForgetsEveryStepAndWhatTheOpenOneHolds) {
  CellTable table = DesignedTable();
  table.SetCell(1, 1, "a");
  table.BeginStep();
  table.SetCell(1, 2, "typed");
  table.SetCellFromValue(1, 2, "0.5", 1);  // the read
  table.ClearHistory();
  table.SetCell(1, 2, "0.75");
  table.EndStep();
  ASSERT_TRUE(table.CanUndo());
  table.Undo();
  EXPECT_EQ(table.Cell(1, 2), "0.5");
  EXPECT_EQ(table.KeptBits(1, 2), 1u);
  EXPECT_FALSE(table.CanUndo());
  EXPECT_EQ(table.Cell(1, 1), "a");
}

// A listener that fails (as a read's cell write can) still ends the step.
TEST(CellTableHistory, AFailingListenerLeavesTheStepEnded) {
  CellTable table = DesignedTable();
  table.SetChangeListener([](int, int row) {
    if (row == 2) throw std::runtime_error("listener");
  });
  EXPECT_THROW(table.SetCell(1, 2, "x"), std::runtime_error);
  EXPECT_FALSE(table.StepOpen());
  EXPECT_EQ(table.Cell(1, 2), "x");
  table.SetChangeListener({});
  EXPECT_EQ(table.Undo(), (std::vector<CellPosition>{{1, 2}}));
  EXPECT_EQ(table.Cell(1, 2), "");
}

}  // namespace
}  // namespace restart
