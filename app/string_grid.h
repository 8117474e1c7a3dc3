// TStringGrid: the values grid's view of its cell table (TCellModel), with
// one fixed header row (row 0) and one fixed name column (column 0) that
// stay in view while the rest scrolls. It adds only what a view does: keys,
// the in-place editor, the clipboard, the context menu, the find field, and
// the marks of edited cells and of cells that differ from a file compared
// with.
//
// Only the cells outside the fixed row and column can be current, selected
// or edited. Every change of the in-place editor's text is stored in its
// cell at once, so whoever reads a cell while it is being edited sees the
// text typed so far. Each edit in the editor (from its opening to its
// closing), each paste, delete, cut and revert is one step of the cell
// table's history, which Undo and Redo walk.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cell_model.h"
#include "app/window_design.h"

class QMenu;
class TCellDelegate;
class TFindField;
enum class FindFrom;

class TStringGrid : public QTableView {
  Q_OBJECT

 public:
  // Builds the grid from its design; the names of restart::kVariableNames
  // fill column 0 of rows 1 onwards. Precondition: one fixed row and one
  // fixed column.
  explicit TStringGrid(const window_design::GridDesign& design, QWidget* parent = nullptr);
  ~TStringGrid() override;

  // The cells, owned by the grid's model; what the commands work on.
  restart::CellTable& Cells() { return model_->Cells(); }
  const restart::CellTable& Cells() const { return model_->Cells(); }

  int ColCount() const { return Cells().ColCount(); }
  int RowCount() const { return Cells().RowCount(); }
  int FixedCols() const { return TCellModel::kFixedCols; }
  int FixedRows() const { return TCellModel::kFixedRows; }
  window_design::GridOptions Options() const { return options_; }
  bool Flat() const { return flat_; }

  // The text of a cell; "" for a cell never written.
  // Throws restart::EGridException "Index Out of range Cell[Col=c Row=r]"
  // for a cell outside the grid (fixed cells are inside).
  std::string Cell(int col, int row) const { return Cells().Cell(col, row); }

  // Stores `utf8` in the cell; "" empties it. Throws as Cell() does, and
  // then stores nothing: the grid never grows.
  void SetCell(int col, int row, const std::string& utf8) { Cells().SetCell(col, row, utf8); }

  // The current cell; always outside the fixed row and column.
  int Col() const;
  int Row() const;
  // Makes (col, row) current and selects it. Throws as Cell(); a fixed cell
  // is refused the same way, since it can never be current.
  void SetCurrentCell(int col, int row);

  // Widths and height in device-independent pixels.
  int ColWidth(int col) const;
  int DefaultRowHeight() const;

  // The in-place editor while a cell is being edited, else nullptr.
  QLineEdit* InplaceEditor() const { return editor_; }
  bool EditorMode() const { return editor_ != nullptr; }

  // The selected cells as text: cells of a row joined by tabs; with more
  // than one row, each row ends with a line break. This is what Ctrl+C puts
  // on the clipboard.
  std::string SelectionText() const;

  // Pastes tab-separated lines into the cells from the top-left cell of the
  // selection on; what lies beyond the last column or row is dropped.
  // This is what Ctrl+V does with the clipboard's text. One step.
  void PasteText(const std::string& utf8);

  // Closes the in-place editor, if open, keeping the text typed.
  void CloseEditor();

  // --- Commands of the keys and the context menu ------------------------
  // The table of them, with their keys, is grid_commands.h. Each acts on
  // the selected cells (the current cell when none is selected) and does
  // nothing while the in-place editor is open, where the keys are the
  // editor's own; the editor's commands act on it alone.

  // How the in-place editor opens: with the cell's text selected (Enter),
  // with the caret at its end (F2), or on the cell emptied (Backspace).
  enum class EditStart { kSelectAll, kCaretAtEnd, kEmpty };
  // Opens the in-place editor on the current cell, as `start` says; false
  // when it cannot open (one is open, the design allows no editing).
  bool OpenEditor(EditStart start);
  // Esc in the editor: puts back the text the cell had when the editor
  // opened, and closes it.
  void CancelEditor();
  // Up and Down in the editor: closes it, then the cell `rows` down (up for
  // a negative count) becomes current, within the values.
  void CloseEditorAndMove(int rows);
  // Tab and Shift+Tab in the editor: closes it, and the focus leaves the
  // grid for the next (`forward`) or the previous control.
  void LeaveEditor(bool forward);

  // Whether the commands that change cells can act: the design allows
  // editing and the in-place editor is closed.
  bool CanEditCells() const;
  // Whether there are cells to act on: a selection, or else a current cell.
  bool HasCellsToActOn() const { return SelectedRange().has_value(); }

  void CopySelection();   // Ctrl+C: SelectionText() to the clipboard
  void PasteClipboard();  // Ctrl+V: PasteText() of the clipboard's text
  void CutSelection();    // Ctrl+X: copies, then empties the cells, one step
  // Empties the cells as one step: the menu's Delete.
  void DeleteSelection();
  // The Delete key: DeleteSelection() with more than one cell selected; with
  // one, the editor opens on the emptied cell.
  void DeleteOrEditEmpty();
  // Puts the cells back to their text and bytes after the last read or
  // write (CellTable::Revert), one step.
  void RevertSelection();
  bool SelectionHasEdits() const;
  // Ctrl+Z and Ctrl+Shift+Z (Ctrl+Y on Windows): undoes or redoes the last
  // step, then selects the cells it changed.
  void Undo();
  void Redo();

  // Ctrl+F, anywhere in the window: shows the find field over the header
  // row with its text selected and the focus in it. As the user types, the
  // first variable whose name matches (NameMatcher) becomes the current
  // row; Enter and F3 go to the next match, Shift+F3 to the previous; Esc
  // closes the field and leaves the focus on the grid. Without a match the
  // field says "No match" and the current cell stays.
  void OpenFind();
  void CloseFind();
  // F3 and Shift+F3 on the grid: the next match (`forward`) or the previous
  // one of the text last found, as in the field; nothing without a text.
  void FindAgain(bool forward);
  // The find field, made the first time it is asked for.
  TFindField* FindField();
  bool FindOpen() const;

  // Marks the cells that differ from the comparison's file (a corner mark,
  // a tooltip with the other value and the difference) until StopComparing.
  void StartComparison(restart::ValueComparison comparison);
  void StopComparing();
  bool Comparing() const { return model_->Comparison() != nullptr; }
  // The comparison going on, or null.
  const restart::ValueComparison* Comparison() const { return model_->Comparison(); }
  // What the names' tooltips tell of each variable (TCellModel::SetDescription).
  const restart::StateDescription& Description() const { return model_->Description(); }
  void SetDescription(restart::StateDescription description) {
    model_->SetDescription(std::move(description));
  }
  // F7 and Shift+F7: the next and the previous row that differs becomes
  // current, going round at the ends; nothing moves when none differs.
  void GoToDifference(bool forward);

  // The context menu as the right mouse button opens it: the commands of
  // GridCommands() in their order and groups, each with its shortcut shown
  // and disabled where it cannot apply.
  std::unique_ptr<QMenu> BuildContextMenu();
  // Shift+F10: the context menu below the current cell, as the Menu key opens it.
  void OpenContextMenuAtCurrentCell();

 signals:
  // "Compare with file..." was chosen; the window asks for the file.
  void CompareWanted();
  // "Show profiles" (Ctrl+P) was chosen; the window shows them.
  void ProfilesWanted();
  // "About Restart Reader" was chosen; the window shows its version.
  void AboutWanted();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Shift+Home/End and Ctrl+Shift+Home/End extend the selection, as
  // Shift with the arrows does.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;

 protected slots:
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  // The delegate makes the in-place editor, which the grid then holds.
  friend class TCellDelegate;

  struct CellRange {  // grid columns and rows, inclusive
    int left;
    int top;
    int right;
    int bottom;
  };

  std::optional<CellRange> SelectedRange() const;  // the current cell if none
  void OpenEditorAt(QPoint viewport_position);  // caret where the user clicked
  void EndEditorStep();
  void ApplyRowHeight();
  void ApplyOptions();
  void SelectCells(const std::vector<restart::CellPosition>& cells);
  void GoToRow(int row);  // current, in the middle of the view where it can be
  void Find(FindFrom from);
  void PlaceFindField();

  window_design::GridOptions options_;
  bool flat_;
  std::vector<int> col_widths_;
  std::string row_height_sample_;
  int row_height_padding_;

  TCellModel* model_;  // owned as a child object
  TCellDelegate* delegate_;  // owned as a child object
  QPointer<QLineEdit> editor_;
  std::string text_at_open_;  // what Esc puts back
  bool editor_step_open_ = false;
  bool click_on_current_ = false;
  TFindField* find_field_ = nullptr;  // owned as a child widget, once made
};
