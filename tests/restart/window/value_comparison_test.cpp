// The comparison of the value column with another file's values.
#include "restart/window/value_comparison.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/text/value_text.h"
#include "restart/window/cell_table.h"
#include "restart/window/grid_layout.h"
#include "tests/support/window_commands_test_support.h"

namespace restart {
namespace {

using namespace restart::testing;

// The bits of negative zero, which compares equal to 0.0 as a double, so only a comparison of bits
// tells it from +0.
constexpr std::uint64_t kMinusZeroBits = 0x8000000000000000;
// A quiet NaN with a payload; adding one to it, as the NaN case does, keeps a NaN but changes its
// bits.
constexpr std::uint64_t kPayloadNanBits = 0x7FF800000000BEEF;

TEST(ValueComparisonTest, MarksRowsWhoseBitsDifferAndFollowsEdits) {
  CellTable cells(2, kGridRowCount);
  std::vector<std::uint64_t> other;
  // Row 0 is the header, so rows 1 to kGridRowCount - 1 are filled and other[row - 1] holds the
  // same bits as that row's cell: row 10 holds 10.5 and other[9] its bits, so every row starts out
  // equal.
  for (int row = 1; row < kGridRowCount; ++row) {
    const double value = row + 0.5;
    cells.SetCellFromValue(kValueColumn, row, FormatValue(value), std::bit_cast<std::uint64_t>(value));
    other.push_back(std::bit_cast<std::uint64_t>(value));
  }
  // Each case edits one row, or that row's entry of other at index row - 1, before the comparison
  // is built, and says whether that row should then differ.
  struct Case {
    const char* why;
    int row;
    std::function<void(CellTable&, std::vector<std::uint64_t>&)> change;
    bool differs;
  };
  const Case cases[] = {
      {"the same bits", 10, [](CellTable&, std::vector<std::uint64_t>&) {}, false},
      {"one unit in the last place, same text", 11,
       [](CellTable&, std::vector<std::uint64_t>& o) { o[10] += 1; }, true},
      {"-0 against 0", 12,
       [](CellTable& t, std::vector<std::uint64_t>& o) {
         // The cell shows the text 0 but keeps the bits of -0, while the other file holds +0:
         // equal as numbers, unequal as bits, so the row differs.
         t.SetCellFromValue(kValueColumn, 12, "0", kMinusZeroBits);
         o[11] = 0;
       },
       true},
      {"NaN payloads", 13,
       [](CellTable& t, std::vector<std::uint64_t>& o) {
         t.SetCellFromValue(kValueColumn, 13, "Nan", kPayloadNanBits);
         o[12] = kPayloadNanBits + 1;
       },
       true},
      {"the same text typed as the file has", 14,
       [](CellTable& t, std::vector<std::uint64_t>&) { t.SetCell(kValueColumn, 14, "14.50"); },
       false},
      {"a cell that is not a number", 15,
       [](CellTable& t, std::vector<std::uint64_t>&) { t.SetCell(kValueColumn, 15, "x"); }, true},
  };
  // All changes are applied before the comparison is built, so it sees every row at once; the
  // count of 4 is rows 11, 12, 13 and 15, as every other row still matches.
  for (const Case& c : cases) c.change(cells, other);
  ValueComparison comparison(other, cells);
  for (const Case& c : cases) EXPECT_EQ(comparison.Differs(c.row), c.differs) << c.why;
  EXPECT_EQ(comparison.DifferingCount(), 4);
  // OtherBits takes a grid row and gives the other file's entry at index row - 1.
  EXPECT_EQ(comparison.OtherBits(11), other[10]);

  // Update rechecks one row after an edit: row 10 now reads 1 against 10.5 and starts to differ,
  // and row 15 now reads 15.5 and matches, so the count stays 4.
  cells.SetCell(kValueColumn, 10, "1");
  comparison.Update(cells, 10);
  cells.SetCell(kValueColumn, 15, "15.5");
  comparison.Update(cells, 15);
  EXPECT_TRUE(comparison.Differs(10));
  EXPECT_FALSE(comparison.Differs(15));
  EXPECT_EQ(comparison.DifferingCount(), 4);
  comparison.Update(cells, 0);  // the header row: nothing to compare
  // kGridRowCount is one past the last row; like the header, it must leave the count unchanged.
  comparison.Update(cells, kGridRowCount);
  EXPECT_EQ(comparison.DifferingCount(), 4);
}

TEST(ValueComparisonTest, RowsBeyondTheOtherFileDifferOnlyWhereTheyHoldAValue) {
  CellTable cells(2, kGridRowCount);
  cells.SetCell(kValueColumn, 1, "1");
  cells.SetCell(kValueColumn, 3, "1");
  cells.SetCell(kValueColumn, 4, "x");
  // The other file holds two values, for rows 1 and 2 only; a row past its end counts as different
  // only when its cell holds a number, so the x in row 4 does not count.
  const ValueComparison comparison({kOneBits, kOneBits}, cells);
  EXPECT_FALSE(comparison.Differs(1));
  EXPECT_TRUE(comparison.Differs(2));   // empty against 1
  EXPECT_TRUE(comparison.Differs(3));   // 1 against nothing
  EXPECT_FALSE(comparison.Differs(4));  // no value against nothing
  // A row past the other file's end has no other bits.
  EXPECT_EQ(comparison.OtherBits(3), std::nullopt);
  EXPECT_EQ(comparison.DifferingCount(), 2);
}

TEST(ValueComparisonTest, NextDifferingGoesRoundBothWays) {
  CellTable cells(2, kGridRowCount);
  // Every row matches except rows 5 and 200.
  std::vector<std::uint64_t> other(kValueCount, kOneBits);
  for (int row = 1; row < kGridRowCount; ++row) cells.SetCell(kValueColumn, row, "1");
  for (const int row : {5, 200}) cells.SetCell(kValueColumn, row, "2");
  const ValueComparison comparison(other, cells);
  struct Case {
    int from;
    bool forward;
    int expected;
  };
  // The search starts past from in the given direction and wraps round the grid: from 200 forward
  // it lands on 5, from 5 back on 200, and from 361, the last row, forward on 5.
  const Case cases[] = {{1, true, 5},     {5, true, 200},    {200, true, 5},  {361, true, 5},
                        {1, false, 200},  {200, false, 5},   {5, false, 200}, {100, false, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(comparison.NextDiffering(c.from, c.forward), c.expected)
        << c.from << (c.forward ? " forward" : " back");
  }
  cells.SetCell(kValueColumn, 200, "1");
  // With only row 5 differing, a search from 5 goes all the way round and comes back to 5 itself.
  ValueComparison one(other, cells);
  EXPECT_EQ(one.NextDiffering(5, true), 5);  // the only one
  cells.SetCell(kValueColumn, 5, "1");
  // Once Update finds row 5 equal, no row differs and the search finds nothing.
  one.Update(cells, 5);
  EXPECT_EQ(one.NextDiffering(5, true), std::nullopt);
}

}  // namespace
}  // namespace restart
