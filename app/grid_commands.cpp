#include "app/grid_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "app/string_grid.h"

namespace {

constexpr GridKey Standard(QKeySequence::StandardKey key) { return {key, Qt::Key_unknown}; }
constexpr GridKey Plain(Qt::Key key) { return {QKeySequence::UnknownKey, key}; }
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
     [](TStringGrid& grid) { grid.CutSelection(); }, nullptr},
    {"&Copy", Standard(QKeySequence::Copy), KeyReach::kGridAndEditor, false,
     [](const TStringGrid& grid) { return grid.HasCellsToActOn(); },
     [](TStringGrid& grid) { grid.CopySelection(); }, nullptr},
    {"&Paste", Standard(QKeySequence::Paste), KeyReach::kGridAndEditor, false, CanPaste,
     [](TStringGrid& grid) { grid.PasteClipboard(); }, nullptr},
    {"&Delete", Standard(QKeySequence::Delete), KeyReach::kShownOnly, false, CanChangeCells,
     [](TStringGrid& grid) { grid.DeleteSelection(); }, nullptr},
    {"&Undo", Standard(QKeySequence::Undo), KeyReach::kGridAndEditor, true,
     [](const TStringGrid& grid) { return grid.CanEditCells() && grid.Cells().CanUndo(); },
     [](TStringGrid& grid) { grid.Undo(); }, nullptr},
    {"&Redo", Standard(QKeySequence::Redo), KeyReach::kGridAndEditor, false,
     [](const TStringGrid& grid) { return grid.CanEditCells() && grid.Cells().CanRedo(); },
     [](TStringGrid& grid) { grid.Redo(); }, nullptr},
    {"Re&vert", kNoKey, KeyReach::kGrid, false,
     [](const TStringGrid& grid) { return grid.CanEditCells() && grid.SelectionHasEdits(); },
     [](TStringGrid& grid) { grid.RevertSelection(); }, nullptr},
    // Anywhere in the window: the user finds a name while typing a value.
    {"&Find...", Standard(QKeySequence::Find), KeyReach::kWindow, true, Always,
     [](TStringGrid& grid) { grid.OpenFind(); }, nullptr},
    {"Compare &with file...", kNoKey, KeyReach::kGrid, false, Always,
     [](TStringGrid& grid) { emit grid.CompareWanted(); }, nullptr},
    {"&Next difference", Plain(Qt::Key_F7), KeyReach::kGrid, false, HasDifference,
     [](TStringGrid& grid) { grid.GoToDifference(true); },
     [](TStringGrid& grid) { grid.GoToDifference(false); }},
    {"&Stop comparing", kNoKey, KeyReach::kGrid, false,
     [](const TStringGrid& grid) { return grid.Comparison() != nullptr; },
     [](TStringGrid& grid) { grid.StopComparing(); }, nullptr},
    {"&About Restart Reader", kNoKey, KeyReach::kGrid, true, Always,
     [](TStringGrid& grid) { emit grid.AboutWanted(); }, nullptr},
};

}  // namespace

QKeySequence GridKey::Shown() const {
  if (standard != QKeySequence::UnknownKey) return QKeySequence(standard);
  if (plain != Qt::Key_unknown) return QKeySequence(plain);
  return {};
}

bool GridKey::Matches(const QKeyEvent& event) const {
  if (standard != QKeySequence::UnknownKey) return event.matches(standard);
  return plain != Qt::Key_unknown && event.key() == plain;
}

std::span<const GridCommand> GridCommands() { return kCommands; }

const GridCommand* GridCommandOfKey(const QKeyEvent& event, bool editor_open) {
  for (const GridCommand& command : kCommands) {
    const bool reaches = command.reach == KeyReach::kGridAndEditor ||
                         (command.reach == KeyReach::kGrid && !editor_open);
    if (reaches && command.key.Matches(event)) return &command;
  }
  return nullptr;
}
