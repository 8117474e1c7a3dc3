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
};

}  // namespace

QKeySequence GridKey::Shown() const {
  if (standard != QKeySequence::UnknownKey) return QKeySequence(standard);
  if (plain != Qt::Key_unknown) return QKeySequence(QKeyCombination(modifiers, plain));
  return {};
}

bool GridKey::Matches(const QKeyEvent& event) const {
  if (standard != QKeySequence::UnknownKey) return event.matches(standard);
  // The keypad's flag says where a key is, not what was held.
  return plain != Qt::Key_unknown && event.key() == plain &&
         (event.modifiers() & ~Qt::KeypadModifier) == modifiers;
}

std::span<const GridCommand> GridCommands() { return kCommands; }

const GridCommand* GridCommandOfKey(const QKeyEvent& event, bool editor_open) {
  for (const GridCommand& command : kCommands) {
    // A window's key too: its shortcut runs only while the window is active.
    const bool reaches = command.reach == KeyReach::kGridAndEditor ||
                         command.reach == KeyReach::kWindow ||
                         (command.reach == KeyReach::kGrid && !editor_open);
    if (reaches && command.key.Matches(event)) return &command;
  }
  return nullptr;
}
