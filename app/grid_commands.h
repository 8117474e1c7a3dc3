// The commands of the values grid in one table: for each, its entry in the
// context menu (text, the shortcut shown, whether it applies now) and the
// key that runs it. The grid (TStringGrid) builds its context menu and
// handles these keys from this table alone; a command added here is in
// both.
#pragma once

#include <QKeySequence>

#include <span>

class QKeyEvent;
class TStringGrid;

// The key of a command: one of the toolkit's standard keys, with this
// system's bindings (Redo: Ctrl+Shift+Z, and Ctrl+Y on Windows), or a plain
// key with exactly these modifiers (F7, Shift+F7, Ctrl+P); neither for a
// command without a key.
struct GridKey {
  QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
  Qt::Key plain = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;

  // The shortcut the menu shows; empty for no key.
  QKeySequence Shown() const;
  bool Matches(const QKeyEvent& event) const;
};

// Where a command's key runs it.
enum class KeyReach {
  kGrid,           // while the grid has the focus and the in-place editor is closed
  kGridAndEditor,  // also while the editor is open, for a key that the editor
                   // passes on; the command itself decides whether it acts then
  kWindow,         // anywhere in the window, except in a text box that takes
                   // the key itself (the path box's and the editor's own undo)
  kShownOnly,      // the key is shown in the menu, but it is one of the grid's
                   // editing keys, which decide by the selection (Delete)
};

struct GridCommand {
  const char* text;   // the menu's text, with its access key: "Cu&t"
  GridKey key;
  KeyReach reach;
  bool starts_group;  // a separator above it in the menu
  // Whether it can apply now: its menu entry is enabled. Its key runs it
  // regardless; a command that cannot apply then does nothing.
  bool (*applies)(const TStringGrid& grid);
  void (*run)(TStringGrid& grid);
};

// Cut, Copy, Paste, Delete; Undo, Redo, Revert; Find..., Compare with
// file..., Next difference, Previous difference, Stop comparing; Show
// profiles; About Restart Reader: in the order of the menu.
std::span<const GridCommand> GridCommands();

// The command whose key `event` is and that runs from the grid's own key
// handling (KeyReach kGrid; kGridAndEditor and kWindow also with the editor
// open) with the in-place editor open or not; null for any other key, which is then one of the grid's
// editing keys or the view's own.
const GridCommand* GridCommandOfKey(const QKeyEvent& event, bool editor_open);
