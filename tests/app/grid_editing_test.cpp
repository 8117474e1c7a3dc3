// The grid as a careful editor: undo and redo by the keys, the marks of
// edited cells, Revert, the context menu, finding a variable by name,
// deleting and cutting a selection, and the selection keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cell_model.h"
#include "app/find_field.h"
#include "app/grid_commands.h"
#include "app/profiles.h"
#include "app/string_grid.h"
#include "restart/window/grid_layout.h"
#include "tests/app/shown_form.h"

namespace {

constexpr std::uint64_t kPayloadNanBits = 0x7FF800000000BEEF;

class GridEditing : public ShownForm {
 public:
  // For the steps of case tables.
  using ShownForm::Grid;
  using ShownForm::Press;

 protected:
  // A fresh read of 1.5, 2.5, ... into the value column: kept bits, the
  // baseline, an empty history.
  void SetUp() override {
    ShownForm::SetUp();
    restart::CellTable& cells = Grid().Cells();
    for (int row = 1; row < Grid().RowCount(); ++row) {
      const double value = row + 0.5;
      cells.SetCellFromValue(1, row, std::to_string(row) + ".5", std::bit_cast<std::uint64_t>(value));
    }
    cells.SetCellFromValue(1, 5, "Nan", kPayloadNanBits);
    cells.SetBaseline();
    cells.ClearHistory();
  }

  QModelIndex At(int row) { return Grid().model()->index(row - 1, 0); }

 public:

  void Select(int from_row, int to_row) {
    Grid().SetCurrentCell(1, from_row);
    Grid().selectionModel()->select(QItemSelection(At(from_row), At(to_row)),
                                    QItemSelectionModel::ClearAndSelect);
  }

  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    for (const QModelIndex& index : Grid().selectionModel()->selectedIndexes()) {
      rows.push_back(TCellModel::RowOf(index));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // The user typing `text` into the value cell of `row` and pressing Enter.
  void TypeInto(int row, const std::string& text) {
    Grid().SetCurrentCell(1, row);
    Grid().setFocus();
    for (char c : text) Type(c);
    Press(Qt::Key_Return);
  }

  QAction* MenuAction(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
      if (action->text() == text) return action;
    }
    ADD_FAILURE() << "no action " << text.toStdString();
    return nullptr;
  }
};

TEST_F(GridEditing, EachEditPasteAndDeleteIsOneStepOfUndoAndRedo) {
  struct Case {
    const char* why;
    std::function<void(GridEditing&)> step;
    std::vector<std::pair<int, const char*>> after;  // value cells changed
  };
  const Case cases[] = {
      {"an edit in the editor, keystroke by keystroke",
       [](GridEditing& t) { t.TypeInto(5, "42"); }, {{5, "42"}}},
      {"Delete in the editor, then Enter",
       [](GridEditing& t) {
         t.Grid().SetCurrentCell(1, 5);
         t.Press(Qt::Key_Delete);
         t.Press(Qt::Key_Return);
       },
       {{5, ""}}},
      {"a paste of three lines",
       [](GridEditing& t) {
         QApplication::clipboard()->setText("a\nb\nc");
         t.Grid().SetCurrentCell(1, 4);
         t.Press(Qt::Key_V, Qt::ControlModifier);
       },
       {{4, "a"}, {5, "b"}, {6, "c"}}},
      {"Delete on a selection of three",
       [](GridEditing& t) {
         t.Select(4, 6);
         t.Press(Qt::Key_Delete);
       },
       {{4, ""}, {5, ""}, {6, ""}}},
      {"Cut of a selection of two",
       [](GridEditing& t) {
         t.Select(5, 6);
         t.Press(Qt::Key_X, Qt::ControlModifier);
         EXPECT_EQ(QApplication::clipboard()->text(), "Nan\n6.5\n");
       },
       {{5, ""}, {6, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    c.step(*this);
    EXPECT_FALSE(Grid().EditorMode());
    for (const auto& [row, text] : c.after) EXPECT_EQ(Grid().Cell(1, row), text) << row;
    Grid().setFocus();

    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Grid().Cell(1, 4), "4.5");
    EXPECT_EQ(Grid().Cell(1, 5), "Nan");
    EXPECT_EQ(Grid().Cells().KeptBits(1, 5), kPayloadNanBits);  // the payload is back
    EXPECT_EQ(Grid().Cell(1, 6), "6.5");
    EXPECT_FALSE(Grid().Cells().HasUnsavedEdits());
    // The cells undone are the selection, the first of them current.
    EXPECT_EQ(Grid().Row(), c.after.front().first);
    EXPECT_EQ(SelectedRows().size(), c.after.size());
    EXPECT_FALSE(Grid().Cells().CanUndo());

    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    for (const auto& [row, text] : c.after) EXPECT_EQ(Grid().Cell(1, row), text) << row;
#ifdef _WIN32
    Press(Qt::Key_Z, Qt::ControlModifier);
    Press(Qt::Key_Y, Qt::ControlModifier);  // Windows' own redo
    for (const auto& [row, text] : c.after) EXPECT_EQ(Grid().Cell(1, row), text) << row;
#endif
    Press(Qt::Key_Z, Qt::ControlModifier);
    Grid().Cells().ClearHistory();
  }
}

// Ctrl+Z in the open editor undoes typing there, not a step of the grid's.
TEST_F(GridEditing, UndoInTheOpenEditorIsTheEditorsOwn) {
  TypeInto(2, "7");
  Grid().SetCurrentCell(1, 3);
  Press(Qt::Key_F2);
  Type('9');
  ASSERT_TRUE(Grid().EditorMode());
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Grid().InplaceEditor()->text(), "3.5");
  EXPECT_EQ(Grid().Cell(1, 2), "7");
  Press(Qt::Key_Return);
  Press(Qt::Key_Z, Qt::ControlModifier);  // now the grid's: the "7" goes
  EXPECT_EQ(Grid().Cell(1, 2), "2.5");
  EXPECT_EQ(Grid().Cell(1, 3), "3.5");
}

// A cell edited is drawn in bold on an amber tint over the palette's base,
// whatever the palette, and far from its selection colour; one as read is
// drawn plain.
TEST_F(GridEditing, EditedCellsAreDrawnWithATintOfTheirPalette) {
  struct Case {
    const char* why;
    QColor base;
    QColor highlight;
    QColor text;
  };
  const Case cases[] = {
      {"light", QColor(255, 255, 255), QColor(48, 140, 198), QColor(0, 0, 0)},
      {"dark", QColor(30, 30, 30), QColor(61, 174, 233), QColor(230, 230, 230)},
      {"high contrast", QColor(0, 0, 0), QColor(255, 255, 0), QColor(255, 255, 255)},
  };
  TypeInto(3, "9");
  Grid().SetCurrentCell(1, 10);  // neither cell selected
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    QPalette palette = Grid().palette();
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::Highlight, c.highlight);
    palette.setColor(QPalette::Text, c.text);
    Grid().setPalette(palette);
    const QImage shot = Grid().viewport()->grab().toImage();
    const auto background = [&](int row) {
      const QRect cell = Grid().visualRect(At(row));
      return shot.pixelColor(cell.right() - 3, cell.center().y());
    };
    const QColor tinted = background(3);
    const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    const QColor amber(0xFF, 0xB0, 0x00);
    EXPECT_TRUE(near(tinted.red(), c.base.red() + (amber.red() - c.base.red()) * 35 / 100) &&
                near(tinted.green(), c.base.green() + (amber.green() - c.base.green()) * 35 / 100) &&
                near(tinted.blue(), c.base.blue() + (amber.blue() - c.base.blue()) * 35 / 100))
        << tinted.name().toStdString();
    const int from_selection = std::abs(tinted.red() - c.highlight.red()) +
                               std::abs(tinted.green() - c.highlight.green()) +
                               std::abs(tinted.blue() - c.highlight.blue());
    EXPECT_GT(from_selection, 150) << tinted.name().toStdString();
    EXPECT_EQ(background(4), c.base);
  }
  EXPECT_TRUE(Grid().model()->data(At(3), TCellModel::kEditedRole).toBool());
  EXPECT_FALSE(Grid().model()->data(At(4), TCellModel::kEditedRole).toBool());
}

TEST_F(GridEditing, AnEditedCellsTooltipGivesItsTextAfterTheLastReadOrWrite) {
  TypeInto(3, "9");
  Grid().SetCell(1, 4, "");
  EXPECT_EQ(Grid().model()->data(At(3), Qt::ToolTipRole).toString(),
            "Last read or written: 3.5");
  Grid().Cells().SetBaseline();  // a write
  Grid().SetCell(1, 3, "");
  EXPECT_EQ(Grid().model()->data(At(3), Qt::ToolTipRole).toString(), "Last read or written: 9");
  Grid().Cells().SetBaseline();
  Grid().SetCell(1, 3, "1");
  EXPECT_EQ(Grid().model()->data(At(3), Qt::ToolTipRole).toString(),
            "Last read or written: (empty)");
  // A cell as it was read has none: nothing new shows without edits.
  EXPECT_FALSE(Grid().model()->data(At(5), Qt::ToolTipRole).isValid());
}

TEST_F(GridEditing, RevertPutsTheSelectionBackAsOneStep) {
  TypeInto(5, "1");
  TypeInto(6, "2");
  Select(4, 6);
  std::unique_ptr<QMenu> menu = Grid().BuildContextMenu();
  QAction* revert = MenuAction(*menu, QStringLiteral("Re&vert"));
  ASSERT_NE(revert, nullptr);
  ASSERT_TRUE(revert->isEnabled());
  revert->trigger();
  EXPECT_EQ(Grid().Cell(1, 5), "Nan");
  EXPECT_EQ(Grid().Cells().KeptBits(1, 5), kPayloadNanBits);
  EXPECT_EQ(Grid().Cell(1, 6), "6.5");
  EXPECT_FALSE(Grid().Cells().HasUnsavedEdits());
  EXPECT_FALSE(MenuAction(*Grid().BuildContextMenu(), QStringLiteral("Re&vert"))->isEnabled());
  Press(Qt::Key_Z, Qt::ControlModifier);  // both edits back at once
  EXPECT_EQ(Grid().Cell(1, 5), "1");
  EXPECT_EQ(Grid().Cell(1, 6), "2");
}

// The menu is the command table: each command with a text in its order, a
// separator above each group, its shortcut shown.
TEST_F(GridEditing, TheContextMenuShowsEachCommandOfTheTableWithItsShortcut) {
  std::unique_ptr<QMenu> menu = Grid().BuildContextMenu();
  const QList<QAction*> actions = menu->actions();
  qsizetype at = 0;
  for (const GridCommand& command : GridCommands()) {
    if (command.text == nullptr) continue;
    SCOPED_TRACE(command.text);
    if (command.starts_group) {
      ASSERT_LT(at, actions.size());
      EXPECT_TRUE(actions[at++]->isSeparator());
    }
    ASSERT_LT(at, actions.size());
    EXPECT_EQ(actions[at]->text(), QString::fromUtf8(command.text));
    EXPECT_EQ(actions[at]->shortcut(), command.key.Shown());
    ++at;
  }
  EXPECT_EQ(at, actions.size());
}

// The keys are the command table's too: every binding of a command's key
// (both of Redo's; F7 and Shift+F7 each its own; an editing key with
// modifiers too) runs that command and no other, where its reach says: from
// the grid, from the grid while the editor is open, or in the editor; Find,
// Undo, Redo and Show profiles are shortcuts of the whole window as well.
// A key only shown (Delete's in the menu) runs the entry that takes it.
TEST_F(GridEditing, EachKeyOfTheTableRunsItsCommandWhereItReaches) {
  const QList<QShortcut*> shortcuts = Grid().findChildren<QShortcut*>();
  const std::span<const GridCommand> commands = GridCommands();
  for (const GridCommand& command : commands) {
    const std::string name = command.text != nullptr
                                 ? std::string(command.text)
                                 : command.key.Shown().toString().toStdString();
    SCOPED_TRACE(name);
    QList<QKeyCombination> keys;
    if (command.key.standard != QKeySequence::UnknownKey) {
      for (const QKeySequence& binding : QKeySequence::keyBindings(command.key.standard)) {
        keys.push_back(binding[0]);
      }
    } else if (command.key.plain != Qt::Key_unknown) {
      keys = {QKeyCombination(command.key.modifiers, command.key.plain)};
      if (command.key.any_modifiers) {
        keys.push_back(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, command.key.plain));
      }
    }
    for (const QKeyCombination key : keys) {
      SCOPED_TRACE(QKeySequence(key).toString().toStdString());
      const QKeyEvent event(QEvent::KeyPress, key.key(), key.keyboardModifiers());
      const std::pair<KeyAt, bool> places[] = {
          {KeyAt::kGrid, command.reach == KeyReach::kGrid ||
                             command.reach == KeyReach::kGridAndEditor ||
                             command.reach == KeyReach::kWindow},
          {KeyAt::kGridEditing,
           command.reach == KeyReach::kGridAndEditor || command.reach == KeyReach::kWindow},
          {KeyAt::kEditor, command.reach == KeyReach::kEditor},
      };
      for (const auto& [at, reaches] : places) {
        SCOPED_TRACE(static_cast<int>(at));
        const GridCommand* found = GridCommandOfKey(event, at);
        if (reaches) {
          EXPECT_EQ(found, &command);
        } else if (command.reach == KeyReach::kShownOnly && at == KeyAt::kGrid) {
          ASSERT_NE(found, nullptr);
          EXPECT_EQ(found->reach, KeyReach::kGrid);
          EXPECT_EQ(found->text, nullptr);
        } else {
          EXPECT_NE(found, &command);
        }
      }
    }
    const bool window_shortcut =
        std::any_of(shortcuts.begin(), shortcuts.end(), [&](const QShortcut* shortcut) {
          return shortcut->key() == command.key.Shown() &&
                 shortcut->context() == Qt::WindowShortcut;
        });
    EXPECT_EQ(window_shortcut, command.reach == KeyReach::kWindow);
  }
  // Typing is no command's, nor are the view's own moves.
  for (const Qt::Key key : {Qt::Key_A, Qt::Key_7, Qt::Key_Space, Qt::Key_Left, Qt::Key_PageDown,
                            Qt::Key_Home}) {
    const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    for (const KeyAt at : {KeyAt::kGrid, KeyAt::kGridEditing, KeyAt::kEditor}) {
      EXPECT_EQ(GridCommandOfKey(event, at), nullptr) << key;
    }
  }
}

// Which commands apply, as the state of the grid changes.
TEST_F(GridEditing, TheContextMenuDisablesWhatCannotApply) {
  // Show profiles is always there, but for a build without it.
  const auto enabled = [this] {
    std::vector<std::string> on;
    const std::unique_ptr<QMenu> menu = Grid().BuildContextMenu();
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator() && action->isEnabled()) on.push_back(action->text().toStdString());
    }
    if (!ProfilesAvailable()) {
      on.insert(std::find(on.begin(), on.end(), "&About Restart Reader"), "Show &profiles");
    }
    return on;
  };
  QApplication::clipboard()->clear();
  EXPECT_EQ(enabled(), (std::vector<std::string>{"Cu&t", "&Copy", "&Delete", "&Find...",
                                                 "Compare &with file...", "Show &profiles",
                                                 "&About Restart Reader"}));
  QApplication::clipboard()->setText("1");
  TypeInto(2, "7");
  EXPECT_EQ(enabled(), (std::vector<std::string>{"Cu&t", "&Copy", "&Paste", "&Delete", "&Undo",
                                                 "Re&vert", "&Find...", "Compare &with file...",
                                                 "Show &profiles",
                                                 "&About Restart Reader"}));
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(enabled(), (std::vector<std::string>{"Cu&t", "&Copy", "&Paste", "&Delete", "&Redo",
                                                 "&Find...", "Compare &with file...",
                                                 "Show &profiles",
                                                 "&About Restart Reader"}));
  restart::CellTable& cells = Grid().Cells();
  std::vector<std::uint64_t> other(restart::kValueCount);
  for (int row = 1; row < cells.RowCount(); ++row) other[row - 1] = *cells.ValueBits(1, row);
  Grid().StartComparison(restart::ValueComparison(other, cells));
  EXPECT_EQ(enabled(), (std::vector<std::string>{"Cu&t", "&Copy", "&Paste", "&Delete", "&Redo",
                                                 "&Find...", "Compare &with file...",
                                                 "&Stop comparing", "Show &profiles",
                                                 "&About Restart Reader"}));  // nothing differs
  other[9] += 1;
  Grid().StartComparison(restart::ValueComparison(other, cells));
  EXPECT_EQ(enabled().size(), 12u);  // Next and Previous difference too
  Grid().StopComparing();
  EXPECT_EQ(enabled().size(), 9u);
}

// As each character is typed, the first match of the text so far becomes
// current: a text holds part of a name, a pattern matches a whole name as
// restart-tool's --names does, letter case counting in both. The cases
// marked "was:" are where Ctrl+F once matched otherwise (patterns in part of
// a name, letter case aside). The rows of the variable table: snoww is row
// 11, cwdc1 39, litr3c7 75, soil1c7 105, soil3c7 125, litr1n1 174,
// SOIL3C_content_zoneNORM 302.
TEST_F(GridEditing, FindMakesTheFirstMatchingNameTheCurrentRowAsTheUserTypes) {
  struct Case {
    const char* why;
    const char* typed;
    int row;  // current afterwards
    bool no_match;
  };
  const Case cases[] = {
      {"a name whole", "soil3c7", 125, false},
      {"part of a name", "3c7", 75, false},  // litr3c7 comes first
      {"letter case counts (was: soil3c1)", "SOIL3C", 302, false},
      {"one character of a pattern", "soil?c7", 105, false},
      {"any run of a pattern", "litr*n1", 174, false},
      {"a class of a pattern", "soil[34]c7", 125, false},
      {"a pattern matches whole names (was: soilw1, in \"oilw1\")", "[!s]*1", 39, false},
      {"no part of a name (was: soil1c1): on soilw1, where \"soil\" went", "soil?c", 1, true},
      {"letter case counts in a pattern (was: NH41): on snoww, where \"n\" went", "nh4*", 11,
       true},
      {"an unfinished class stands for itself", "[4", 20, true},
      {"no name matches: the current cell stays", "qq", 20, true},
      {"no match after \"soil\": on soilw1, where \"soil\" went", "soil9", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Grid().SetCurrentCell(1, 20);
    Press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Grid().FindOpen());
    QLineEdit* field = Grid().FindField()->Edit();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(field, c.typed);
    EXPECT_EQ(Grid().Row(), c.row);
    EXPECT_EQ(Grid().FindField()->NoMatchShown(), c.no_match);
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Grid().FindOpen());
  }
}

TEST_F(GridEditing, FindGoesOnWithEnterAndF3AndBackWithShiftF3) {
  Press(Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(Grid().FindField()->Edit(), "yield");
  // yield (19), yieldc_storage, yieldc_transfer, STDBc_yield (91), ...,
  // annmax_yieldc (290), the last.
  EXPECT_EQ(Grid().Row(), 19);
  std::vector<int> rows;
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_F3, Qt::Key_F3}) {
    Press(key);
    rows.push_back(Grid().Row());
  }
  Press(Qt::Key_F3, Qt::ShiftModifier);
  rows.push_back(Grid().Row());
  EXPECT_EQ(rows, (std::vector<int>{20, 21, 91, 21}));
  // Back past the first match goes round to the last one.
  Press(Qt::Key_F3, Qt::ShiftModifier);
  Press(Qt::Key_F3, Qt::ShiftModifier);
  Press(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(Grid().Cell(0, Grid().Row()), "annmax_yieldc");
  EXPECT_FALSE(Grid().FindField()->NoMatchShown());
}

// "No match" is read whole: nothing of the field lies under the scroll bar.
TEST_F(GridEditing, NoMatchShowsWholeBesideTheScrollBar) {
  Press(Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(Grid().FindField()->Edit(), "no such name");
  ASSERT_TRUE(Grid().FindField()->NoMatchShown());
  ASSERT_TRUE(Grid().verticalScrollBar()->isVisible());
  EXPECT_LT(Grid().FindField()->geometry().right(),
            Grid().verticalScrollBar()->mapTo(&Grid(), QPoint(0, 0)).x());
  auto* note = Grid().FindField()->findChild<QLabel*>(QStringLiteral("find_note"));
  ASSERT_NE(note, nullptr);
  EXPECT_GE(note->width(), note->fontMetrics().horizontalAdvance(QStringLiteral("No match")));
  EXPECT_LE(note->geometry().right(), Grid().FindField()->width());
}

// Esc leaves the focus on the grid, on the row found: typing edits it.
TEST_F(GridEditing, EscapeFromFindLeavesTheFoundValueReadyToType) {
  const QRect grid_before = Grid().geometry();
  const QRect header = Grid().horizontalHeader()->geometry();
  Press(Qt::Key_F, Qt::ControlModifier);
  // Over the header row, within the grid; no designed control moves.
  EXPECT_LE(Grid().FindField()->geometry().bottom(), header.bottom());
  EXPECT_EQ(Grid().geometry(), grid_before);
  QTest::keyClicks(Grid().FindField()->Edit(), "cpool");
  Press(Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), &Grid());
  EXPECT_EQ(Grid().Row(), 139);
  Type('8');
  Press(Qt::Key_Return);
  EXPECT_EQ(Grid().Cell(1, 139), "8");
  EXPECT_EQ(Grid().Cell(0, 139), "cpool");
}

// Ctrl+F from anywhere in the window; an open cell editor keeps its text.
TEST_F(GridEditing, FindOpensFromTheEditBoxAndFromAnOpenEditor) {
  form_.Edit1->setFocus();
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(Grid().FindOpen());
  Press(Qt::Key_Escape);
  Grid().SetCurrentCell(1, 7);
  Type('3');
  ASSERT_TRUE(Grid().EditorMode());
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(Grid().EditorMode());
  EXPECT_EQ(Grid().Cell(1, 7), "3");
  EXPECT_EQ(QApplication::focusWidget(), Grid().FindField()->Edit());
}

// Shift with Home and End extends the selection from where it began, as
// Shift with the arrows does, in every direction.
TEST_F(GridEditing, ShiftHomeAndEndExtendTheSelection) {
  struct Case {
    const char* why;
    int start;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    int current;
    int first_selected;
    int last_selected;
  };
  const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  const Case cases[] = {
      {"Ctrl+Shift+End to the last row", 5, {{Qt::Key_End, kCtrlShift}}, 361, 5, 361},
      {"Ctrl+Shift+Home to the first row", 5, {{Qt::Key_Home, kCtrlShift}}, 1, 1, 5},
      {"after Shift+Down", 5, {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_End, kCtrlShift}}, 361, 5,
       361},
      {"there and back over the start", 5,
       {{Qt::Key_End, kCtrlShift}, {Qt::Key_Home, kCtrlShift}}, 1, 1, 5},
      {"Shift+Home keeps a selection in one column", 5,
       {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Home, Qt::ShiftModifier}}, 6, 5, 6},
      {"Shift+End likewise", 5,
       {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_End, Qt::ShiftModifier}}, 6, 5, 6},
      {"Ctrl+End alone moves and selects one", 5, {{Qt::Key_End, Qt::ControlModifier}}, 361, 361,
       361},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Grid().SetCurrentCell(1, c.start);
    Grid().setFocus();
    for (const auto& [key, modifiers] : c.keys) Press(key, modifiers);
    EXPECT_EQ(Grid().Row(), c.current);
    const std::vector<int> rows = SelectedRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), c.first_selected);
    EXPECT_EQ(rows.back(), c.last_selected);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.last_selected - c.first_selected + 1));
  }
}

// A row found by name is where a selection extends from, not the cell
// current before the find.
TEST_F(GridEditing, ASelectionExtendsFromTheRowFound) {
  Grid().SetCurrentCell(1, 5);
  Press(Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(Grid().FindField()->Edit(), "cpool");
  Press(Qt::Key_Escape);
  Press(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  const std::vector<int> rows = SelectedRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), 139);
  EXPECT_EQ(rows.back(), 361);
}

}  // namespace
