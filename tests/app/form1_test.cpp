// What a user sees of the main window when it opens, and its layout rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QtGlobal>

#include <memory>
#include <string>
#include <vector>

#include "app/label.h"
#include "restart/window/grid_layout.h"
#include "restart/record/record_layout.h"
#include "tests/app/modal_box.h"
#include "tests/app/shown_form.h"

namespace {

using FormAtStart = ShownForm;

TEST_F(FormAtStart, ShowsTheDesignedTexts) {
  EXPECT_EQ(form_.windowTitle(), "Restart Reader");
  EXPECT_EQ(form_.Edit1->text(), "File name");
  EXPECT_EQ(form_.RestSelect1->text(), "Read Restart File");
  EXPECT_EQ(form_.RestSelect2->text(), "Write Restart File");
  EXPECT_EQ(form_.Label1->Caption(), "Restart File name");
}

TEST_F(FormAtStart, GridHoldsHeaderNamesAndEmptyValues) {
  ASSERT_EQ(Grid().ColCount(), 2);
  ASSERT_EQ(Grid().RowCount(), 362);
  EXPECT_EQ(Grid().Cell(0, 0), "");
  EXPECT_EQ(Grid().Cell(1, 0), "Content");
  EXPECT_EQ(Grid().Cell(0, 1), "soilw1");
  EXPECT_EQ(Grid().Cell(0, 361), "dz_zoneCAPIL_unsat");
  for (int row = 1; row < Grid().RowCount(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Grid().Cell(0, row), restart::VariableNameOfRow(row));
    EXPECT_EQ(Grid().Cell(1, row), "");
  }
  // The names sit in the fixed column the user sees at the left.
  EXPECT_EQ(Grid().model()->headerData(0, Qt::Vertical).toString(), "soilw1");
  EXPECT_EQ(Grid().model()->headerData(0, Qt::Horizontal).toString(), "Content");
}

TEST_F(FormAtStart, GridHasTheDesignedShapeAndOptions) {
  using window_design::GridOption;
  EXPECT_EQ(Grid().FixedCols(), 1);
  EXPECT_EQ(Grid().FixedRows(), 1);
  EXPECT_EQ(Grid().ColWidth(0), 161);
  EXPECT_EQ(Grid().ColWidth(1), 177);
  EXPECT_EQ(Grid().verticalHeader()->width(), 161);
  const int fj = QFontMetrics(Grid().font()).size(Qt::TextSingleLine, "Fj").height();
  EXPECT_EQ(Grid().DefaultRowHeight(), fj + 7);
  EXPECT_EQ(Grid().rowHeight(0), fj + 7);
  EXPECT_EQ(Grid().rowHeight(360), fj + 7);
  EXPECT_EQ(Grid().horizontalHeader()->height(), fj + 7);
  EXPECT_TRUE(Grid().Flat());
  EXPECT_EQ(Grid().Options(),
            (window_design::GridOptions{
                GridOption::goFixedVertLine, GridOption::goFixedHorzLine, GridOption::goVertLine,
                GridOption::goHorzLine, GridOption::goRangeSelect, GridOption::goEditing,
                GridOption::goThumbTracking, GridOption::goSmoothScroll,
                GridOption::goRowHighlight}));
  // What those options mean for the user: no sizing, moving or tabbing
  // between cells; one rectangular selection of cells.
  EXPECT_EQ(Grid().horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
  EXPECT_EQ(Grid().verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
  EXPECT_FALSE(Grid().horizontalHeader()->sectionsMovable());
  EXPECT_FALSE(Grid().verticalHeader()->sectionsMovable());
  EXPECT_FALSE(Grid().tabKeyNavigation());
  EXPECT_EQ(Grid().selectionMode(), QAbstractItemView::ContiguousSelection);
  EXPECT_EQ(Grid().selectionBehavior(), QAbstractItemView::SelectItems);
}

TEST_F(FormAtStart, ControlsSitWhereTheDesignPutsThem) {
  EXPECT_EQ(form_.Edit1->geometry(), QRect(0, 16, 351, 23));
  EXPECT_EQ(Grid().geometry(), QRect(0, 80, 351, 632));
  EXPECT_EQ(form_.Label1->pos(), QPoint(528, 224));
  EXPECT_EQ(form_.RestSelect1->pos(), QPoint(32, 48));
  EXPECT_EQ(form_.RestSelect2->pos(), QPoint(184, 48));
  // The label lies right of the client area until the window is widened.
  EXPECT_EQ(form_.width(), 351);
  EXPECT_GE(form_.Label1->x(), form_.width());
}

TEST_F(FormAtStart, ButtonsAreSizedToTheirCaptions) {
  for (QPushButton* button : {form_.RestSelect1, form_.RestSelect2}) {
    SCOPED_TRACE(button->text().toStdString());
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    EXPECT_EQ(button->size(), QSize(text.width() + 20, text.height() + 4));
  }
}

TEST_F(FormAtStart, ClientHeightReachesTheGridsBottomWithinTheScreen) {
  const QRect available = QApplication::primaryScreen()->availableGeometry();
  const int frame = form_.frameGeometry().height() - form_.height();
  EXPECT_EQ(form_.height(), std::min(712, available.height() - frame));
}

TEST_F(FormAtStart, GridHasTheFocusOnTheFirstValue) {
  EXPECT_EQ(QApplication::focusWidget(), &Grid());
  EXPECT_EQ(Grid().Col(), 1);
  EXPECT_EQ(Grid().Row(), 1);
  // Typing right away edits the value of "soilw1".
  Type('5');
  EXPECT_EQ(Grid().Cell(1, 1), "5");
}

TEST_F(FormAtStart, TabVisitsGridButtonsThenEditBox) {
  const QWidget* expected[] = {form_.RestSelect1, form_.RestSelect2, form_.Edit1, &Grid()};
  for (const QWidget* next : expected) {
    SCOPED_TRACE(next->objectName().toStdString());
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
}

TEST_F(FormAtStart, ResizedWindowKeepsTheUsersSizeAndControlsStayPut) {
  form_.resize(640, 900);
  QApplication::processEvents();
  EXPECT_EQ(form_.size(), QSize(640, 900));
  EXPECT_EQ(Grid().geometry(), QRect(0, 80, 351, 632));  // never past its design
  EXPECT_EQ(form_.Edit1->geometry(), QRect(0, 16, 351, 23));
}

// As on an 800 x 600 screen, or at twice the scale on 1920 x 1080: the grid
// takes the room the window has, and the current cell stays in view.
TEST_F(FormAtStart, AWindowSmallerThanTheDesignShrinksTheGridToIt) {
  form_.resize(300, 300);
  QApplication::processEvents();
  EXPECT_EQ(Grid().geometry(), QRect(0, 80, 300, 220));
  EXPECT_EQ(form_.Edit1->geometry(), QRect(0, 16, 351, 23));
  const auto current_in_view = [this] {
    QApplication::processEvents();
    // Its rows in view (the narrow window leaves part of the column out).
    const QRect cell = Grid().visualRect(Grid().currentIndex());
    return cell.top() >= 0 && cell.bottom() < Grid().viewport()->height();
  };
  for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
    SCOPED_TRACE(key);
    Press(key, Qt::ControlModifier);
    EXPECT_EQ(Grid().Row(), key == Qt::Key_End ? 361 : 1);
    EXPECT_TRUE(current_in_view());
  }
  // Row 361 current, then the window shrinks further: it is scrolled back into view.
  Press(Qt::Key_End, Qt::ControlModifier);
  form_.resize(300, 200);
  QApplication::processEvents();
  EXPECT_EQ(Grid().height(), 120);
  EXPECT_TRUE(current_in_view());
  // Back at the designed size, nothing differs from the design.
  form_.resize(351, 712);
  QApplication::processEvents();
  EXPECT_EQ(Grid().geometry(), QRect(0, 80, 351, 632));
}

TEST_F(FormAtStart, ClickOnAButtonWhileEditingKeepsTheTypedText) {
  // A click handler started while a cell is being edited sees the typed text.
  Type('4');
  ASSERT_TRUE(Grid().EditorMode());
  // The box still reads "File name", so the write fails; answer its error dialog.
  WhenMessageBoxOpens([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  QTest::mouseClick(form_.RestSelect2, Qt::LeftButton);
  EXPECT_FALSE(Grid().EditorMode());
  EXPECT_EQ(Grid().Cell(1, 1), "4");
}

TEST(Label1Caption, ReMeasuresOnOneLineKeepingItsCorner) {
  TForm1 form;
  TLabel& label = *form.Label1;
  struct Case {
    const char* why;
    const char* caption;
  };
  const Case cases[] = {
      {"a long path widens the label", "/home/user/runs/site-42/restart_2024_final.dat"},
      {"an ampersand marks the access key and takes no room", "a&b.dat"},
      {"markup is shown as text", "<b>bold</b>.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    label.SetCaption(c.caption);
    EXPECT_EQ(label.Caption(), c.caption);
    EXPECT_EQ(label.pos(), QPoint(528, 224));
    EXPECT_EQ(label.size(),
              label.fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, c.caption));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
  }
}

}  // namespace

namespace {

// "About Restart Reader" in the grid's menu: the program's name and
// version, in an informational message, and nothing else changes.
TEST_F(FormAtStart, TheGridsMenuShowsTheVersionInTheAboutBox) {
  std::vector<std::string> messages;
  const CommandMessageAnswerer previous =
      SetCommandMessageAnswerer([&messages](const std::string& text) { messages.push_back(text); });
  std::unique_ptr<QMenu> menu = Grid().BuildContextMenu();
  QAction* about = menu->actions().last();
  ASSERT_EQ(about->text(), "&About Restart Reader");
  EXPECT_TRUE(menu->actions()[menu->actions().size() - 2]->isSeparator());
  about->trigger();
  SetCommandMessageAnswerer(previous);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("Restart Reader " RESTART_VERSION "\n\n")) << messages[0];
  EXPECT_TRUE(messages[0].ends_with(std::string("\n\nQt ") + qVersion())) << messages[0];
  EXPECT_EQ(form_.Edit1->text(), "File name");
  EXPECT_EQ(Grid().Cell(1, 1), "");
}

}  // namespace
