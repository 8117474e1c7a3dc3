// The commands of the values grid in one table, and every key the grid
// handles: for each command, its entry in the context menu (text, the
// shortcut shown, whether it applies now), if it has one, and the key that
// runs it. The grid (TStringGrid) builds its context menu and handles its
// keys, those of its in-place editor included, from this table alone; a
// command added here is in both. Outside it are only typing (a character
// goes into the cell) and the view's own moves (arrows, Page Up, Home, ...).
#pragma once

#include <QKeySequence>

#include <span>

class QKeyEvent;
class TStringGrid;

// The key of a command: one of the toolkit's standard keys, with this
// system's bindings (Redo: Ctrl+Shift+Z, and Ctrl+Y on Windows), or a plain
// key with exactly these modifiers (F7, Shift+F7, Ctrl+P), or with any
// (the editing keys: Shift+Enter opens the editor as Enter does); neither
// for a command without a key.
struct GridKey {
  QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
  Qt::Key plain = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  bool any_modifiers = false;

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
  kEditor,         // in the open in-place editor, before the editor sees it
  kShownOnly,      // the key is shown in the menu, but another entry's key
                   // runs, which decides by the selection (Delete)
};

struct GridCommand {
  // The menu's text, with its access key: "Cu&t"; null for a key without
  // an entry in the menu.
  const char* text;
  GridKey key;
  KeyReach reach;
  bool starts_group;  // a separator above it in the menu
  // Whether it can apply now: its menu entry is enabled. Its key runs it
  // regardless; a command that cannot apply then does nothing.
  bool (*applies)(const TStringGrid& grid);
  void (*run)(TStringGrid& grid);
};

// The menu's commands, in its order: Cut, Copy, Paste, Delete; Undo, Redo,
// Revert; Find..., Compare with file..., Next difference, Previous
// difference, Stop comparing; Show profiles; About Restart Reader. Then the
// keys without an entry: Shift+F10 (the menu at the current cell), F3 and
// Shift+F3 (find again), the editing keys Enter, F2, Delete and Backspace,
// and the in-place editor's Enter, Esc, Up, Down, Tab and Shift+Tab.
std::span<const GridCommand> GridCommands();

// Where a key press arrives.
enum class KeyAt {
  kGrid,         // the grid, its in-place editor closed
  kGridEditing,  // the grid, passed on by the open in-place editor
  kEditor,       // the open in-place editor, before it takes the key
};

// The command whose key `event` is and that runs where it arrives (KeyReach
// kGrid at kGrid alone; kGridAndEditor and kWindow at kGrid and
// kGridEditing; kEditor at kEditor); the first such in the table. Null for
// any other key, which is then typing or the view's or the editor's own.
const GridCommand* GridCommandOfKey(const QKeyEvent& event, KeyAt at);
