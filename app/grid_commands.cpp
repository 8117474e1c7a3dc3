#include "app/grid_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "app/profiles.h"
#include "app/string_grid.h"

namespace {

constexpr GridKey Standard(QKeySequence::StandardKey key) { return {key, Qt::Key_unknown}; }
constexpr GridKey Plain(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {QKeySequence::UnknownKey, key, modifiers};
}
// An editing key, whatever else is held.
constexpr GridKey Editing(Qt::Key key) {
  return {QKeySequence::UnknownKey, key, Qt::NoModifier, true};
}
constexpr GridKey kNoKey{};

bool Always(const TStringGrid&) { return true; }

// Commands that change cells: the design allows editing, the in-place
// editor is closed, and there are cells to act on.
bool CanChangeCells(const TStringGrid& grid) { return grid.CanEditCells() && grid.HasCellsToActOn(); }

bool CanPaste(const TStringGrid& grid) {
  return CanChangeCells(grid) && !QApplication::clipboard()->text().isEmpty();
}

bool HasDifference(const TStringGrid& grid) {
  return grid.Comparison() != nullptr && grid.Comparison()->DifferingCount() > 0;
}

const GridCommand kCommands[] = {
    {"Cu&t", Standard(QKeySequence::Cut), KeyReach::kGridAndEditor, false, CanChangeCells,
     [](TStringGrid& grid) { grid.CutSelection(); }},
    {"&Copy", Standard(QKeySequence::Copy), KeyReach::kGridAndEditor, false,
     [](const TStringGrid& grid) { return grid.HasCellsToActOn(); },
     [](TStringGrid& grid) { grid.CopySelection(); }},
    {"&Paste", Standard(QKeySequence::Paste), KeyReach::kGridAndEditor, false, CanPaste,
     [](TStringGrid& grid) { grid.PasteClipboard(); }},
    {"&Delete", Standard(QKeySequence::Delete), KeyReach::kShownOnly, false, CanChangeCells,
     [](TStringGrid& grid) { grid.DeleteSelection(); }},
    // Wherever the focus is: after Read or Write it is on the button.
    {"&Undo", Standard(QKeySequence::Undo), KeyReach::kWindow, true,
     [](const TStringGrid& grid) { return grid.CanEditCells() && grid.Cells().CanUndo(); },
     [](TStringGrid& grid) { grid.Undo(); }},
    {"&Redo", Standard(QKeySequence::Redo), KeyReach::kWindow, false,
     [](const TStringGrid& grid) { return grid.CanEditCells() && grid.Cells().CanRedo(); },
     [](TStringGrid& grid) { grid.Redo(); }},
    {"Re&vert", kNoKey, KeyReach::kGrid, false,
     [](const TStringGrid& grid) { return grid.CanEditCells() && grid.SelectionHasEdits(); },
     [](TStringGrid& grid) { grid.RevertSelection(); }},
    // Anywhere in the window: the user finds a name while typing a value.
    {"&Find...", Standard(QKeySequence::Find), KeyReach::kWindow, true, Always,
     [](TStringGrid& grid) { grid.OpenFind(); }},
    {"Compare &with file...", kNoKey, KeyReach::kGrid, false, Always,
     [](TStringGrid& grid) { emit grid.CompareWanted(); }},
    {"&Next difference", Plain(Qt::Key_F7), KeyReach::kGrid, false, HasDifference,
     [](TStringGrid& grid) { grid.GoToDifference(true); }},
    {"P&revious difference", Plain(Qt::Key_F7, Qt::ShiftModifier), KeyReach::kGrid, false,
     HasDifference, [](TStringGrid& grid) { grid.GoToDifference(false); }},
    {"&Stop comparing", kNoKey, KeyReach::kGrid, false,
     [](const TStringGrid& grid) { return grid.Comparison() != nullptr; },
     [](TStringGrid& grid) { grid.StopComparing(); }},
    // Disabled in a build without its drawing library.
    {"Show &profiles", Plain(Qt::Key_P, Qt::ControlModifier), KeyReach::kWindow, true,
     [](const TStringGrid&) { return ProfilesAvailable(); },
     [](TStringGrid& grid) {
       if (ProfilesAvailable()) emit grid.ProfilesWanted();
     }},
    {"&About Restart Reader", kNoKey, KeyReach::kGrid, true, Always,
     [](TStringGrid& grid) { emit grid.AboutWanted(); }},

    // Keys without an entry of their own. The menu below the current cell,
    // as the Menu key opens it there.
    {nullptr, Plain(Qt::Key_F10, Qt::ShiftModifier), KeyReach::kGridAndEditor, false, Always,
     [](TStringGrid& grid) { grid.OpenContextMenuAtCurrentCell(); }},
    // The next (Shift: previous) match of the text last found; before the
    // next one, which takes F3 with any other key held.
    {nullptr, Plain(Qt::Key_F3, Qt::ShiftModifier), KeyReach::kGrid, false, Always,
     [](TStringGrid& grid) { grid.FindAgain(false); }},
    {nullptr, Editing(Qt::Key_F3), KeyReach::kGrid, false, Always,
     [](TStringGrid& grid) { grid.FindAgain(true); }},
    // The editing keys: the editor opens with the text selected (Enter), with
    // the caret at its end (F2), or emptied (Backspace; Delete on one cell).
    {nullptr, Editing(Qt::Key_Return), KeyReach::kGrid, false, Always,
     [](TStringGrid& grid) { grid.OpenEditor(TStringGrid::EditStart::kSelectAll); }},
    {nullptr, Editing(Qt::Key_Enter), KeyReach::kGrid, false, Always,
     [](TStringGrid& grid) { grid.OpenEditor(TStringGrid::EditStart::kSelectAll); }},
    {nullptr, Editing(Qt::Key_F2), KeyReach::kGrid, false, Always,
     [](TStringGrid& grid) { grid.OpenEditor(TStringGrid::EditStart::kCaretAtEnd); }},
    {nullptr, Editing(Qt::Key_Backspace), KeyReach::kGrid, false, Always,
     [](TStringGrid& grid) { grid.OpenEditor(TStringGrid::EditStart::kEmpty); }},
    {nullptr, Editing(Qt::Key_Delete), KeyReach::kGrid, false, Always,
     [](TStringGrid& grid) { grid.DeleteOrEditEmpty(); }},
    // The in-place editor's: Enter keeps the text, Esc puts back the text
    // the cell had when it opened; Up and Down move on; Tab leaves the grid
    // instead of moving between cells.
    {nullptr, Editing(Qt::Key_Return), KeyReach::kEditor, false, Always,
     [](TStringGrid& grid) { grid.CloseEditor(); }},
    {nullptr, Editing(Qt::Key_Enter), KeyReach::kEditor, false, Always,
     [](TStringGrid& grid) { grid.CloseEditor(); }},
    {nullptr, Editing(Qt::Key_Escape), KeyReach::kEditor, false, Always,
     [](TStringGrid& grid) { grid.CancelEditor(); }},
    {nullptr, Editing(Qt::Key_Up), KeyReach::kEditor, false, Always,
     [](TStringGrid& grid) { grid.CloseEditorAndMove(-1); }},
    {nullptr, Editing(Qt::Key_Down), KeyReach::kEditor, false, Always,
     [](TStringGrid& grid) { grid.CloseEditorAndMove(+1); }},
    {nullptr, Editing(Qt::Key_Tab), KeyReach::kEditor, false, Always,
     [](TStringGrid& grid) { grid.LeaveEditor(true); }},
    {nullptr, Editing(Qt::Key_Backtab), KeyReach::kEditor, false, Always,
     [](TStringGrid& grid) { grid.LeaveEditor(false); }},
};

}  // namespace

QKeySequence GridKey::Shown() const {
  if (standard != QKeySequence::UnknownKey) return QKeySequence(standard);
  if (plain != Qt::Key_unknown) return QKeySequence(QKeyCombination(modifiers, plain));
  return {};
}

bool GridKey::Matches(const QKeyEvent& event) const {
  if (standard != QKeySequence::UnknownKey) return event.matches(standard);
  if (plain == Qt::Key_unknown || event.key() != plain) return false;
  // The keypad's flag says where a key is, not what was held.
  return any_modifiers || (event.modifiers() & ~Qt::KeypadModifier) == modifiers;
}

std::span<const GridCommand> GridCommands() { return kCommands; }

const GridCommand* GridCommandOfKey(const QKeyEvent& event, KeyAt at) {
  for (const GridCommand& command : kCommands) {
    bool reaches = false;
    switch (command.reach) {
      case KeyReach::kGrid:
        reaches = at == KeyAt::kGrid;
        break;
      case KeyReach::kGridAndEditor:
      case KeyReach::kWindow:  // its shortcut runs only while the window is active
        reaches = at != KeyAt::kEditor;
        break;
      case KeyReach::kEditor:
        reaches = at == KeyAt::kEditor;
        break;
      case KeyReach::kShownOnly:
        break;
    }
    if (reaches && command.key.Matches(event)) return &command;
  }
  return nullptr;
}
