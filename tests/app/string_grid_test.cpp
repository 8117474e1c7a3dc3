// The values grid: addressing, the index error, kept values, editing keys
// and clicks, copy and paste.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "app/string_grid.h"
#include "restart/base/failures.h"
#include "restart/record/description_file.h"
#include "tests/app/shown_form.h"

namespace {

using window_design::kForm1Design;

// The range check and the kept bytes are the cell table's; the grid adds
// that its model shows the cells and never grows.
TEST(StringGridCells, TheModelShowsTheCellsAndNeverGrows) {
  // The design's grid is 2 columns by 362 rows, with row 0 and column 0 fixed, so row 362 is one
  // past the end and SetCell is expected to throw EGridException instead of adding a row.
  TStringGrid grid(kForm1Design.string_grid1);
  EXPECT_THROW(grid.SetCell(1, 362, "1"), restart::EGridException);
  EXPECT_EQ(grid.ColCount(), 2);
  EXPECT_EQ(grid.RowCount(), 362);
  // Only the 361 value rows and the one value column are model items. Grid cell (col, row) in the
  // value column is model index (row - 1, 0), so cell (1, 7) is drawn at index (6, 0).
  EXPECT_EQ(grid.model()->rowCount(), 361);
  EXPECT_EQ(grid.model()->columnCount(), 1);
  grid.SetCell(1, 7, "0.5");
  EXPECT_EQ(grid.model()->index(6, 0).data().toString(), "0.5");  // what is drawn
  // Name cells are drawn as vertical header sections, so renaming cell (0, 7) shows up in header
  // section 6.
  grid.SetCell(0, 7, "renamed");
  EXPECT_EQ(grid.model()->headerData(6, Qt::Vertical).toString(), "renamed");
}

// Names wider than the column can still be read whole, with what is known
// of each variable below.
TEST(StringGridCells, EveryNameCellHasItsNameAsTooltip) {
  // Row 0 holds the column headings, so the loop starts at 1. Each name's tooltip must begin with
  // the name and a line break, whatever lines follow it.
  TStringGrid grid(kForm1Design.string_grid1);
  for (int row = 1; row < grid.RowCount(); ++row) {
    EXPECT_TRUE(grid.model()->headerData(row - 1, Qt::Vertical, Qt::ToolTipRole).toString().startsWith(
        QString::fromStdString(grid.Cell(0, row)) + "\n"))
        << row;
  }
  // The column headings carry no tooltip at all: the header data is an invalid QVariant, not an
  // empty string.
  EXPECT_FALSE(grid.model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST(StringGridCells, ANameTooltipTellsKindLongNameAndUnits) {
  TStringGrid grid(kForm1Design.string_grid1);
  // Maps a grid row to its vertical header section, row - 1.
  const auto tip = [&](int row) {
    return grid.model()->headerData(row - 1, Qt::Vertical, Qt::ToolTipRole).toString().toStdString();
  };
  // With no description set, the tip has the name, its kind, its counterpart and the sign rule.
  // Each of these goes on its own line.
  EXPECT_EQ(tip(99), "soil1c1\ncarbon, soil, layer 1 of soil1c\ncounterpart: soil1n1\ncannot be negative");
  EXPECT_EQ(tip(344), "GWDpre\nunknown, groundwater");
  // The groups entry applies to every layer of soil1c. Layer 1 takes the first depth, 0.1, which
  // is added after the layer as "at 0.1 m". The long name and units are joined as "long name
  // [units]".
  grid.SetDescription(restart::ParseDescription(
      "[groups.soil1c]\nlong_name = \"fast soil carbon\"\nunits = \"kgC m-2\"\n"
      "depths = [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1]\n"
      "[variables.snoww]\nunits = \"kg m-2\"\nvalid_max = 500\n",
      "model.toml"));
  EXPECT_EQ(tip(99), "soil1c1\ncarbon, soil, layer 1 of soil1c at 0.1 m\nfast soil carbon [kgC m-2]\n"
                     "counterpart: soil1n1\ncannot be negative");
  // snoww has units but no long_name, so the units get their own "units:" line. Giving valid_max
  // 500 alone yields the range "0 to 500".
  EXPECT_EQ(tip(11), "snoww\nwater, snow\nunits: kg m-2\nvalid: 0 to 500");
  // A name cell renamed is no variable of the record.
  grid.SetCell(0, 11, "renamed");
  // Once renamed, the name matches no variable of the record, so the tip is the name alone with no
  // line break after it.
  EXPECT_EQ(tip(11), "renamed");
}

using GridKeys = ShownForm;

TEST_F(GridKeys, AnEditInTheEditorDropsTheKeptBits) {
  // SetCellFromValue stores the text together with the exact bits read. KeptBits returns those
  // bits only while the cell still holds that text.
  Grid().Cells().SetCellFromValue(1, 1, "0.1", 0x3FB999999999999A);
  // F2 opens the editor without selecting the text, so '5' is appended. The changed text reaches
  // the cell at once, and the kept bits go with it.
  Press(Qt::Key_F2);
  Type('5');
  EXPECT_EQ(Grid().Cells().KeptBits(1, 1), std::nullopt);
  Press(Qt::Key_Escape);  // the text read is back, and with it the bits
  // Esc puts back "0.1", the text the editor opened with, and the bits kept for it come back too.
  EXPECT_EQ(Grid().Cells().KeptBits(1, 1), 0x3FB999999999999Au);
}

// One keystroke: a key, or a character typed.
struct Stroke {
  // Used only when character is 0.
  Qt::Key key;
  // A non-zero value is typed as a character, and key is then ignored.
  char character;
};
// Builds a key stroke; character 0 marks it as one.
constexpr Stroke K(Qt::Key key) { return {key, 0}; }
// Builds a typed character; Key_unknown fills the unused key.
constexpr Stroke C(char character) { return {Qt::Key_unknown, character}; }

TEST_F(GridKeys, EditingKeysActOnTheCurrentCell) {
  struct Case {
    const char* why;
    std::vector<Stroke> strokes;
    const char* text;  // of cell (1, 1), read while the editor may still be open
    bool editing;
    int row;  // current row afterwards
  };
  // Every case starts from (1, 1) = "12.5" and (1, 2) = "x", with (1, 1) current. For example, F2
  // leaves the cursor after "12.5", so '9' gives "12.59". Enter selects the whole text instead, so
  // '9' replaces it with "9".
  const Case cases[] = {
      {"a typed character replaces the whole text", {C('7')}, "7", true, 1},
      {"further characters go into the editor", {C('7'), C('8')}, "78", true, 1},
      {"Backspace replaces the text too", {K(Qt::Key_Backspace)}, "", true, 1},
      {"Enter opens with the text selected", {K(Qt::Key_Return), C('9')}, "9", true, 1},
      {"F2 opens with nothing selected", {K(Qt::Key_F2), C('9')}, "12.59", true, 1},
      {"Backspace in the open editor deletes one", {K(Qt::Key_F2), K(Qt::Key_Backspace)}, "12.",
       true, 1},
      {"Delete empties the cell and stays open", {K(Qt::Key_Delete)}, "", true, 1},
      {"Esc puts back the text from the opening", {C('7'), K(Qt::Key_Escape)}, "12.5", false, 1},
      {"Esc also undoes Delete", {K(Qt::Key_Delete), K(Qt::Key_Escape)}, "12.5", false, 1},
      {"Enter closes and stays", {K(Qt::Key_F2), C('9'), K(Qt::Key_Return)}, "12.59", false, 1},
      {"Enter twice changes nothing", {K(Qt::Key_Return), K(Qt::Key_Return)}, "12.5", false, 1},
      {"Down closes and moves on", {C('7'), K(Qt::Key_Down)}, "7", false, 2},
      {"Up on the first value closes and stays", {C('7'), K(Qt::Key_Up)}, "7", false, 1},
      {"Down without editing moves", {K(Qt::Key_Down)}, "12.5", false, 2},
      {"Esc without editing does nothing", {K(Qt::Key_Escape)}, "12.5", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The cells are reset because the case before may have left its edits behind. Focus goes back
    // to the grid so that Press and Type reach it.
    Grid().SetCell(1, 1, "12.5");
    Grid().SetCell(1, 2, "x");
    Grid().SetCurrentCell(1, 1);
    Grid().setFocus();
    for (const Stroke& stroke : c.strokes) {
      if (stroke.character != 0) {
        Type(stroke.character);
      } else {
        Press(stroke.key);
      }
    }
    // Every change of the editor text is already in the cell.
    EXPECT_EQ(Grid().Cell(1, 1), c.text);
    EXPECT_EQ(Grid().EditorMode(), c.editing);
    EXPECT_EQ(Grid().Row(), c.row);
    EXPECT_EQ(Grid().Col(), 1);
    // An unchanged row 2 shows that Down only moved to it; the edit went into row 1.
    EXPECT_EQ(Grid().Cell(1, 2), "x");
    // Enter keeps the text and closes the editor, so the next case starts with nothing open.
    if (Grid().EditorMode()) Press(Qt::Key_Return);
  }
}

TEST_F(GridKeys, TabLeavesTheGridEvenWhileEditing) {
  // The fixture's current cell is (1, 1). Typing '3' opens its editor. Tab then keeps "3", closes
  // the editor and passes focus on to RestSelect1.
  Type('3');
  Press(Qt::Key_Tab);
  EXPECT_FALSE(Grid().EditorMode());
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(form_.RestSelect1));
  EXPECT_EQ(Grid().Cell(1, 1), "3");
  EXPECT_EQ(Grid().Row(), 1);
}

TEST_F(GridKeys, DownStopsAtTheLastValue) {
  // Row 361 is the last value row. The first Down does nothing. After '1' opens the editor, Down
  // closes it and stays on row 361 without appending a row.
  Grid().SetCurrentCell(1, 361);
  Press(Qt::Key_Down);
  Type('1');
  Press(Qt::Key_Down);
  EXPECT_EQ(Grid().Row(), 361);
  EXPECT_EQ(Grid().Cell(1, 361), "1");
  EXPECT_EQ(Grid().RowCount(), 362);  // no row added
}

using GridClicks = ShownForm;

QPoint CenterOfRow(TStringGrid& grid, int row) {
  // Model row row - 1 in viewport coordinates, which is what a click on the grid's viewport needs.
  return grid.visualRect(grid.model()->index(row - 1, 0)).center();
}

TEST_F(GridClicks, FixedCellsNeverBecomeCurrentOrEditable) {
  QHeaderView* names = Grid().verticalHeader();
  QHeaderView* header = Grid().horizontalHeader();
  // A point 10 pixels in and 3 pixels below the top of header section 3, which is grid row 4 and
  // its name cell.
  QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                    QPoint(10, names->sectionViewportPosition(3) + 3));
  QTest::mouseDClick(names->viewport(), Qt::LeftButton, {},
                     QPoint(10, names->sectionViewportPosition(3) + 3));
  // A click on the column heading, 3 pixels from its top.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, 3));
  EXPECT_EQ(Grid().Col(), 1);
  EXPECT_EQ(Grid().Row(), 1);
  EXPECT_FALSE(Grid().EditorMode());
  EXPECT_EQ(Grid().Cell(0, 4), "soilw4");
  EXPECT_EQ(Grid().Cell(1, 0), "Content");
  EXPECT_THROW(Grid().SetCurrentCell(0, 4), restart::EGridException);
  EXPECT_THROW(Grid().SetCurrentCell(1, 0), restart::EGridException);
  // Only the value column is made of cells that can be current.
  EXPECT_EQ(Grid().model()->columnCount(), 1);
  EXPECT_EQ(Grid().model()->rowCount(), 361);
}

TEST_F(GridClicks, ASecondClickOnTheCurrentCellOpensIt) {
  Grid().SetCell(1, 3, "42");
  // The first click only makes row 3 current.
  QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CenterOfRow(Grid(), 3));
  EXPECT_EQ(Grid().Row(), 3);
  EXPECT_FALSE(Grid().EditorMode());
  // Waiting longer than the double-click interval makes the next click a separate click, not a
  // double click. A second click on the current cell opens the editor with the cursor only and
  // nothing selected.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CenterOfRow(Grid(), 3));
  ASSERT_TRUE(Grid().EditorMode());
  EXPECT_EQ(Grid().InplaceEditor()->text(), "42");
  EXPECT_FALSE(Grid().InplaceEditor()->hasSelectedText());
}

TEST_F(GridClicks, ADoubleClickOpensTheCell) {
  // A double click on a cell that is not current both moves to it and opens it.
  QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, CenterOfRow(Grid(), 6));
  EXPECT_EQ(Grid().Row(), 6);
  EXPECT_TRUE(Grid().EditorMode());
}

using GridClipboard = ShownForm;

TEST_F(GridClipboard, CtrlCCopiesTheSelectedCellsAsLines) {
  Grid().SetCell(1, 2, "a");
  Grid().SetCell(1, 3, "");
  Grid().SetCell(1, 4, "-1.5E-300");
  // A click on row 2 and a shift-click on row 4 select rows 2 to 4. Ctrl+C puts each cell's text
  // on its own line, so the empty row 3 gives an empty line.
  QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CenterOfRow(Grid(), 2));
  QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::ShiftModifier, CenterOfRow(Grid(), 4));
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "a\n\n-1.5E-300\n");
}

TEST_F(GridClipboard, ACopiedBlockPastesBackWhole) {
  struct Case {
    const char* why;
    // Filled into rows 2 onward, then pasted at row 20 over "old". A lost trailing empty line
    // would leave "old" in the last rows.
    std::vector<const char*> block;  // value column from row 2 on, copied
  };
  const Case cases[] = {
      {"values only", {"1", "2", "3"}},
      {"an empty last cell", {"1", "2", ""}},
      {"empty cells at the end", {"1", "", ""}},
      {"nothing but empty cells", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const int count = static_cast<int>(c.block.size());
    for (int i = 0; i < count; ++i) {
      Grid().SetCell(1, 2 + i, c.block[static_cast<std::size_t>(i)]);
      // Fills the target rows with "old" so a cell the paste does not reach shows it.
      Grid().SetCell(1, 20 + i, "old");
    }
    Grid().SetCurrentCell(1, 2);
    // Model rows 1 to count are grid rows 2 to count + 1, the whole block.
    Grid().selectionModel()->select(
        QItemSelection(Grid().model()->index(1, 0), Grid().model()->index(count, 0)),
        QItemSelectionModel::ClearAndSelect);
    Press(Qt::Key_C, Qt::ControlModifier);
    Grid().SetCurrentCell(1, 20);
    Press(Qt::Key_V, Qt::ControlModifier);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(Grid().Cell(1, 20 + i), c.block[static_cast<std::size_t>(i)]) << "row " << 20 + i;
    }
  }
}

TEST_F(GridClipboard, CtrlVPastesFromTheTopLeftAndDropsTheOverflow) {
  struct Case {
    const char* why;
    // Model rows selected_to - 1 to row - 1 are selected, so with 12 and 10 the paste starts at
    // row 10, the top of the selection.
    int row;  // current cell, or with rows below it selected
    int selected_to;
    const char* clipboard;
    std::vector<std::pair<int, const char*>> cells;  // value column afterwards
  };
  const Case cases[] = {
      {"one line into the current cell", 10, 10, "2.5", {{10, "2.5"}, {11, "old"}}},
      {"lines go down, extra columns are dropped",
       10, 10, "1\tx\n2\ty\n3", {{9, "old"}, {10, "1"}, {11, "2"}, {12, "3"}, {13, "old"}}},
      {"CR LF lines and the closing break", 10, 10, "4\r\n5\r\n", {{10, "4"}, {11, "5"}, {12, "old"}}},
      {"from the top of the selection", 12, 10, "7", {{10, "7"}, {11, "old"}, {12, "old"}}},
      {"an empty field empties its cell", 10, 10, "\n8", {{10, ""}, {11, "8"}}},
      {"lines past the last row are dropped", 360, 360, "a\nb\nc\nd", {{360, "a"}, {361, "b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Rows 9 to 13 and 360 to 361 are the only ones any case reads, so resetting them to "old"
    // undoes the case before.
    for (int row = 9; row <= 13; ++row) Grid().SetCell(1, row, "old");
    for (int row = 360; row <= 361; ++row) Grid().SetCell(1, row, "old");
    Grid().SetCurrentCell(1, c.row);
    if (c.selected_to != c.row) {
      Grid().selectionModel()->select(
          QItemSelection(Grid().model()->index(c.selected_to - 1, 0),
                         Grid().model()->index(c.row - 1, 0)),
          QItemSelectionModel::ClearAndSelect);
    }
    QApplication::clipboard()->setText(c.clipboard);
    Press(Qt::Key_V, Qt::ControlModifier);
    for (const auto& [row, text] : c.cells) EXPECT_EQ(Grid().Cell(1, row), text) << "row " << row;
    EXPECT_EQ(Grid().RowCount(), 362);
    EXPECT_EQ(Grid().Cell(0, 361), "dz_zoneCAPIL_unsat");  // names stay as they are
    // A paste into the value column leaves every name cell alone.
    EXPECT_EQ(Grid().Cell(0, 10), "soilw10");
  }
}

}  // namespace
