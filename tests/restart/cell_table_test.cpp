// The grid's cell table: addressing, the index error, kept values, change
// notices.
#include "restart/cell_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "restart/failures.h"
#include "restart/grid_layout.h"
#include "restart/record_layout.h"

namespace restart {
namespace {

// Every test starts from a table of 2 columns and kGridRowCount rows; the checks below expect 362
// rows, so the valid cells run over columns 0 to 1 and rows 0 to 361.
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
  // Each case sits just outside one edge: column 2 is the first past the two columns and row 362
  // the first past the last row. The extreme ints show that the message prints the full signed
  // values.
  const Case cases[] = {
      {2, 1, "Index Out of range Cell[Col=2 Row=1]"},  // one column too far
      {1, 362, "Index Out of range Cell[Col=1 Row=362]"},  // the row after the last value
      {-1, 0, "Index Out of range Cell[Col=-1 Row=0]"},
      {0, -1, "Index Out of range Cell[Col=0 Row=-1]"},
      {INT_MIN, INT_MAX, "Index Out of range Cell[Col=-2147483648 Row=2147483647]"},
  };
  // For each bad address all five accessors must throw. Only SetCell and Cell are also checked for
  // the exact message text; the others are checked for the exception type alone.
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
    EXPECT_THROW(table.ClearCell(c.col, c.row), EGridException);
  }
  // The table did not grow and no neighbour took the text.
  EXPECT_EQ(table.ColCount(), 2);
  // The row count is still 362, and the last row and row 1 stay empty, so no rejected write landed
  // on a neighbouring cell.
  EXPECT_EQ(table.RowCount(), 362);
  EXPECT_EQ(table.Cell(1, 361), "");
  EXPECT_EQ(table.Cell(1, 1), "");
  EXPECT_TRUE(notified.empty());
}

TEST(CellTableCells, EveryCellInsideCanBeWrittenAndEmptiedWithOneNoticePerChange) {
  CellTable table = DesignedTable();
  std::vector<std::pair<int, int>> notified;
  table.SetChangeListener([&](int col, int row) { notified.emplace_back(col, row); });
  // The four corners of the 2 by 362 table, plus one inner cell; each is written, rewritten with
  // the same text and then emptied.
  const std::pair<int, int> corners[] = {{0, 0}, {1, 0}, {0, 361}, {1, 361}, {1, 1}};
  for (const auto& [col, row] : corners) {
    SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
    notified.clear();
    // Non-ASCII text must come back from Cell unchanged.
    table.SetCell(col, row, "Grüße");
    EXPECT_EQ(table.Cell(col, row), "Grüße");
    table.SetCell(col, row, "Grüße");  // no change, no notice
    table.SetCell(col, row, "");
    EXPECT_EQ(table.Cell(col, row), "");
    // Three SetCell calls give exactly two notices, because rewriting identical text must not
    // notify; both notices name the same cell.
    EXPECT_EQ(notified, (std::vector<std::pair<int, int>>{{col, row}, {col, row}}));
  }
}

TEST(CellTableKept, BitsHoldOnlyWhileTheTextIsTheOneKept) {
  CellTable table = DesignedTable();
  const std::uint64_t pi_bits = 0x400921FB54442D18;
  // SetCellFromValue stores the shown text together with the raw 64 bits; KeptBits returns those
  // bits only while the cell's text still equals that stored text.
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
  // ClearCell drops the kept bits together with the text.
  EXPECT_EQ(table.KeptBits(1, 5), std::nullopt);
  EXPECT_EQ(table.Cell(1, 5), "");
  // Typing the text back brings no bytes back once they were dropped.
  table.SetCell(1, 5, "-0");
  EXPECT_EQ(table.KeptBits(1, 5), std::nullopt);
}

}  // namespace
}  // namespace restart
