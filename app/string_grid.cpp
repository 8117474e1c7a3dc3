/*
 * TStringGrid is a QTableView over a TCellModel whose text lives in a restart::CellTable, set up
 * from a window_design::GridDesign: the design's options become Qt view settings, its widths and
 * sample text set the column and row sizes, and its header and row names become the baseline that
 * edits are measured against. Keys go through the shared command table first, so the same
 * GridCommand runs from a shortcut, a key or the context menu. Cell changes are grouped into undo
 * steps: the in-place QLineEdit opens a step in OpenEditor that only closeEditor ends, and bulk
 * actions wrap their writes in one CellTable::Step. Copy, paste, delete and revert all work on the
 * bounding rectangle of the selection, and a find field is created the first time it is needed and
 * laid over the header row.
 */
#include "app/string_grid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>
#include <string_view>
#include <utility>

#include "app/cell_delegate.h"
#include "app/find_field.h"
#include "app/flat_header.h"
#include "app/grid_commands.h"
#include "app/qt_text.h"
#include "restart/window/grid_layout.h"
#include "restart/record/record_layout.h"

using window_design::GridOption;

namespace {

// A key that types a character into the cell (AltGr counts as Ctrl+Alt).
bool TypesCharacter(const QKeyEvent& event) {
  // A key types a character only when it yields printable text, so Enter, Tab, arrows and
  // Backspace never do. Shift is not among the blocking modifiers, so Shift+A types; Ctrl+C does
  // not; Ctrl and Alt together are taken as AltGr and do type.
  const QString text = event.text();
  if (text.isEmpty() || !text.front().isPrint()) return false;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const bool alt_gr =
      modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::AltModifier);
  return alt_gr ||
         !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

// The model is editable only when the design has goEditing, and the view never shows more columns
// than the design gives widths for.
TStringGrid::TStringGrid(const window_design::GridDesign& design, QWidget* parent)
    : QTableView(parent),
      options_(design.options),
      flat_(design.flat),
      col_widths_(design.col_widths.begin(), design.col_widths.end()),
      row_height_sample_(design.row_height_sample),
      row_height_padding_(design.row_height_padding),
      model_(new TCellModel(design.col_count, design.row_count,
                            design.options.Has(GridOption::goEditing), this)),
      delegate_(new TCellDelegate(this)) {
  setObjectName(ToQString(design.name));
  restart::CellTable& cells = Cells();
  cells.SetCell(restart::kNameColumn, restart::kHeaderRow, design.corner_text);
  cells.SetCell(restart::kValueColumn, restart::kHeaderRow, design.value_header);
  // Names stop at whichever ends first: a grid with more than kGridRowCount rows leaves its extra
  // rows unnamed, and a shorter grid names only the rows it has.
  const int named_rows = std::min(RowCount(), restart::kGridRowCount);
  for (int row = restart::RowOfValue(0); row < named_rows; ++row) {
    cells.SetCell(restart::kNameColumn, row, restart::VariableNameOfRow(row));
  }
  // The design's texts are no edits, and nothing to undo.
  cells.SetBaseline();
  cells.ClearHistory();

  if (flat_) {
    // Installed before ApplyOptions, which configures horizontalHeader() and verticalHeader();
    // headers set after it would lose those settings.
    setHorizontalHeader(new TFlatHeader(Qt::Horizontal, this));
    setVerticalHeader(new TFlatHeader(Qt::Vertical, this));
  }
  setModel(model_);
  setItemDelegate(delegate_);
  setCornerButtonEnabled(false);
  setWordWrap(false);
  horizontalHeader()->setSectionsClickable(false);
  verticalHeader()->setSectionsClickable(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The vertical header stands in for the name column and takes width 0. Model column col appears
  // as view column col - FixedCols, so with one fixed column the view's column 0 gets
  // col_widths_[1].
  verticalHeader()->setFixedWidth(col_widths_[0]);
  for (int col = FixedCols(); col < ColCount(); ++col) {
    setColumnWidth(col - FixedCols(), col_widths_[static_cast<std::size_t>(col)]);
  }
  if (flat_) setFrameStyle(QFrame::Box | QFrame::Plain);
  ApplyOptions();
  ApplyRowHeight();
  // The first editable cell starts out current, never a fixed one.
  setCurrentIndex(model_->IndexOfCell(FixedCols(), FixedRows()));

  // Wherever the focus is in the window, the in-place editor included.
  for (const GridCommand& command : GridCommands()) {
    if (command.reach != KeyReach::kWindow) continue;
    // A standard key with each of its bindings (Redo: Ctrl+Shift+Z, Ctrl+Y).
    auto* shortcut = command.key.standard != QKeySequence::UnknownKey
                         ? new QShortcut(command.key.standard, this)
                         : new QShortcut(command.key.Shown(), this);
    shortcut->setContext(Qt::WindowShortcut);
    // The command's run is copied into the connection, and each shortcut calls it with this grid.
    connect(shortcut, &QShortcut::activated, this, [this, run = command.run] { run(*this); });
  }
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::ApplyOptions() {
  const auto has = [this](GridOption option) { return options_.Has(option); };
  // Editing starts only through the keys and clicks handled below.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // One flag is enough: Qt draws horizontal and vertical grid lines together.
  setShowGrid(has(GridOption::goVertLine) || has(GridOption::goHorzLine));
  setSelectionMode(has(GridOption::goRangeSelect) ? QAbstractItemView::ContiguousSelection
                                                  : QAbstractItemView::SingleSelection);
  setSelectionBehavior(has(GridOption::goRowSelect) ? QAbstractItemView::SelectRows
                                                    : QAbstractItemView::SelectItems);
  setTabKeyNavigation(has(GridOption::goTabs));
  horizontalHeader()->setSectionResizeMode(has(GridOption::goColSizing) ? QHeaderView::Interactive
                                                                        : QHeaderView::Fixed);
  verticalHeader()->setSectionResizeMode(has(GridOption::goRowSizing) ? QHeaderView::Interactive
                                                                      : QHeaderView::Fixed);
  horizontalHeader()->setSectionsMovable(has(GridOption::goColMoving));
  verticalHeader()->setSectionsMovable(has(GridOption::goRowMoving));
  verticalScrollBar()->setTracking(has(GridOption::goThumbTracking));
  horizontalScrollBar()->setTracking(has(GridOption::goThumbTracking));
  // With goSmoothScroll the view scrolls by pixels; otherwise it snaps to whole rows and columns.
  const ScrollMode scroll = has(GridOption::goSmoothScroll) ? ScrollPerPixel : ScrollPerItem;
  setVerticalScrollMode(scroll);
  setHorizontalScrollMode(scroll);
  // The lines between the fixed cells are the headers' section borders.
  if (!has(GridOption::goFixedVertLine) && !has(GridOption::goFixedHorzLine)) {
    const QString borderless = QStringLiteral("QHeaderView::section { border: none; }");
    horizontalHeader()->setStyleSheet(borderless);
    verticalHeader()->setStyleSheet(borderless);
  }
  // With one column of cells the current cell is the whole highlighted row;
  // the fixed cells then keep their face.
  const bool row_highlight = has(GridOption::goRowHighlight);
  verticalHeader()->setHighlightSections(!row_highlight);
  horizontalHeader()->setHighlightSections(!row_highlight);
}

void TStringGrid::ApplyRowHeight() {
  // Row height is the sample text's height in the current font plus the design's padding, and the
  // header row gets the same height.
  const int height =
      fontMetrics().size(Qt::TextSingleLine, ToQString(row_height_sample_)).height() +
      row_height_padding_;
  // Without a zero minimum, Qt would raise small computed heights to its own minimum section size.
  verticalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setDefaultSectionSize(height);
  horizontalHeader()->setFixedHeight(height);
}

int TStringGrid::Col() const { return TCellModel::ColOf(currentIndex()); }

int TStringGrid::Row() const { return TCellModel::RowOf(currentIndex()); }

void TStringGrid::SetCurrentCell(int col, int row) {
  Cells().CheckInside(col, row);
  // A fixed cell can never be current: refused as if it were outside.
  if (col < FixedCols() || row < FixedRows()) restart::CellTable::RaiseOutOfRange(col, row);
  const QModelIndex target = model_->IndexOfCell(col, row);
  // The view's own, which also makes it where Shift extends a selection from.
  setCurrentIndex(target);
  scrollTo(target);
}

int TStringGrid::ColWidth(int col) const {
  Cells().CheckInside(col, 0);
  // The name column is the vertical header, whose width was fixed in the constructor, so its
  // maximum is its width; other columns count from the first non-fixed one.
  return col == restart::kNameColumn ? verticalHeader()->maximumWidth()
                                     : columnWidth(col - restart::kFixedColCount);
}

int TStringGrid::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

bool TStringGrid::OpenEditor(EditStart start) {
  const QModelIndex current = currentIndex();
  // Only one editor at a time, and none on a grid without goEditing.
  if (editor_ != nullptr || !current.isValid() || !options_.Has(GridOption::goEditing)) {
    return false;
  }
  // Read before edit() so that it holds the cell's text as it was, which CancelEditor puts back.
  const std::string text = Cell(TCellModel::ColOf(current), TCellModel::RowOf(current));
  // Success needs both edit() to accept and editor_ to be set afterwards; otherwise no step opens.
  if (!edit(current, QAbstractItemView::AllEditTriggers, nullptr) || editor_ == nullptr) {
    return false;
  }
  text_at_open_ = text;
  // Everything typed until the editor closes is one step.
  if (!editor_step_open_) {
    editor_step_open_ = true;
    Cells().BeginStep();
  }
  switch (start) {
    case EditStart::kSelectAll:
      editor_->selectAll();
      break;
    case EditStart::kCaretAtEnd:
      editor_->deselect();
      editor_->end(false);
      break;
    case EditStart::kEmpty:
      editor_->clear();
      break;
  }
  return true;
}

void TStringGrid::CloseEditor() {
  // Kept in a local because closeEditor clears editor_ before it returns.
  QLineEdit* editor = editor_;
  if (editor == nullptr) return;
  // Writes the editor's text into the model before it closes, so the edit is part of the step that
  // closeEditor ends.
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TStringGrid::CancelEditor() {
  if (editor_ == nullptr) return;
  // Cancelling commits the text the cell had at open, so the step records no net change to that
  // cell.
  editor_->setText(ToQString(text_at_open_));
  CloseEditor();
}

void TStringGrid::CloseEditorAndMove(int rows) {
  CloseEditor();
  // The move stays among the non-fixed rows: with FixedRows 1 and RowCount 10, row 9 plus 1 stays
  // at 9, and row 1 minus 1 stays at 1.
  const int target = std::clamp(Row() + rows, FixedRows(), RowCount() - 1);
  SetCurrentCell(Col(), target);
}

void TStringGrid::LeaveEditor(bool forward) {
  CloseEditor();
  focusNextPrevChild(forward);
}

void TStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Qt can also close the editor itself; whichever path closes it, the step ends here. Only our
  // own editor clears editor_ and ends the step. The step ends after the base call, so anything
  // written while closing counts toward it.
  const bool ours = editor == editor_;
  if (ours) editor_ = nullptr;
  QTableView::closeEditor(editor, hint);
  if (ours) EndEditorStep();
}

void TStringGrid::EndEditorStep() {
  if (!editor_step_open_) return;
  editor_step_open_ = false;
  Cells().EndStep();
}

std::optional<TStringGrid::CellRange> TStringGrid::SelectedRange() const {
  // With nothing selected, the current cell alone is the range; if it is invalid there is no range
  // at all.
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  const QModelIndexList cells = selected.isEmpty() ? QModelIndexList{currentIndex()} : selected;
  if (!cells.front().isValid()) return std::nullopt;
  // The result is the bounding box of every selected cell: cells (2,3) and (4,1) give left 2,
  // right 4, top 1, bottom 3.
  CellRange range{TCellModel::ColOf(cells.front()), TCellModel::RowOf(cells.front()), 0, 0};
  range.right = range.left;
  range.bottom = range.top;
  for (const QModelIndex& cell : cells) {
    range.left = std::min(range.left, TCellModel::ColOf(cell));
    range.right = std::max(range.right, TCellModel::ColOf(cell));
    range.top = std::min(range.top, TCellModel::RowOf(cell));
    range.bottom = std::max(range.bottom, TCellModel::RowOf(cell));
  }
  return range;
}

std::string TStringGrid::SelectionText() const {
  const std::optional<CellRange> range = SelectedRange();
  if (!range) return {};
  // Lines of a block end with a break, as spreadsheets copy them, so that an
  // empty last cell is still a line when pasted; one row stays bare so that
  // it pastes into a text box as it is.
  const bool block = range->bottom > range->top;
  // Cells are joined by tabs. A 2x2 block gives "a\tb\nc\td\n", while a single row "a\tb" has no
  // break.
  std::string text;
  for (int row = range->top; row <= range->bottom; ++row) {
    for (int col = range->left; col <= range->right; ++col) {
      if (col > range->left) text += '\t';
      text += Cell(col, row);
    }
    if (block) text += '\n';
  }
  return text;
}

void TStringGrid::PasteText(const std::string& utf8) {
  const std::optional<CellRange> range = SelectedRange();
  if (utf8.empty() || !range) return;
  // The whole paste is one undo step.
  const restart::CellTable::Step paste(Cells());

  std::string_view text = utf8;
  // A copied block usually ends with a line break that opens no new line.
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);

  // Pasting starts at the selection's top-left corner and ignores its size. Lines past the last
  // row and fields past the last column are dropped, so "x\ty\nz" at (1,2) sets (1,2)=x, (2,2)=y
  // and (1,3)=z.
  for (int row = range->top; row < RowCount(); ++row) {
    const std::size_t line_end = text.find('\n');
    std::string_view line = text.substr(0, line_end);
    // Each line's CR is removed too, so text with Windows line ends pastes cleanly.
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::size_t start = 0;
    for (int col = range->left; col < ColCount(); ++col) {
      const std::size_t tab = line.find('\t', start);
      // When there is no further tab, tab - start is very large and substr takes the rest of the
      // line as the last field.
      SetCell(col, row, std::string(line.substr(start, tab - start)));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (line_end == std::string_view::npos) break;
    text.remove_prefix(line_end + 1);
  }
}

void TStringGrid::CopySelection() { QApplication::clipboard()->setText(ToQString(SelectionText())); }

void TStringGrid::PasteClipboard() { PasteText(ToUtf8(QApplication::clipboard()->text())); }

void TStringGrid::CutSelection() {
  // Does nothing while an editor is open, so the grid's cells are not cleared under the editor.
  if (EditorMode()) return;
  CopySelection();
  DeleteSelection();
}

void TStringGrid::DeleteSelection() {
  const std::optional<CellRange> range = SelectedRange();
  if (EditorMode() || !range || !options_.Has(GridOption::goEditing)) return;
  // Every cell of the rectangle is emptied in one undo step.
  const restart::CellTable::Step erase(Cells());
  for (int row = range->top; row <= range->bottom; ++row) {
    for (int col = range->left; col <= range->right; ++col) SetCell(col, row, {});
  }
}

void TStringGrid::DeleteOrEditEmpty() {
  const std::optional<CellRange> range = SelectedRange();
  if (EditorMode()) return;
  // Several cells are cleared at once. A single cell opens an empty editor instead, so the
  // clearing joins that editor's step and Escape can still bring the text back.
  if (range && (range->bottom > range->top || range->right > range->left)) {
    DeleteSelection();
  } else {
    OpenEditor(EditStart::kEmpty);
  }
}

void TStringGrid::RevertSelection() {
  const std::optional<CellRange> range = SelectedRange();
  if (EditorMode() || !range) return;
  // Each cell goes back to its baseline, all within one undo step.
  const restart::CellTable::Step revert(Cells());
  for (int row = range->top; row <= range->bottom; ++row) {
    for (int col = range->left; col <= range->right; ++col) Cells().Revert(col, row);
  }
}

bool TStringGrid::SelectionHasEdits() const {
  const std::optional<CellRange> range = SelectedRange();
  if (!range) return false;
  for (int row = range->top; row <= range->bottom; ++row) {
    for (int col = range->left; col <= range->right; ++col) {
      // True at the first edited cell found in the rectangle; false when there is no range.
      if (Cells().IsEdited(col, row)) return true;
    }
  }
  return false;
}

void TStringGrid::Undo() {
  // After an undo, the cells it changed become the selection, so the user sees what moved.
  if (!EditorMode()) SelectCells(Cells().Undo());
}

void TStringGrid::Redo() {
  if (!EditorMode()) SelectCells(Cells().Redo());
}

void TStringGrid::SelectCells(const std::vector<restart::CellPosition>& cells) {
  std::optional<CellRange> range;
  for (const restart::CellPosition& cell : cells) {
    // Fixed cells, such as header and name texts, are left out of the selection even when undo
    // reports them.
    if (cell.col < FixedCols() || cell.row < FixedRows()) continue;
    if (!range) {
      range = CellRange{cell.col, cell.row, cell.col, cell.row};
      continue;
    }
    range->left = std::min(range->left, cell.col);
    range->right = std::max(range->right, cell.col);
    range->top = std::min(range->top, cell.row);
    range->bottom = std::max(range->bottom, cell.row);
  }
  // An empty list, or one of only fixed cells, leaves the current cell and selection unchanged.
  if (!range) return;
  const QModelIndex first = model_->IndexOfCell(range->left, range->top);
  setCurrentIndex(first);
  selectionModel()->select(
      QItemSelection(first, model_->IndexOfCell(range->right, range->bottom)),
      QItemSelectionModel::ClearAndSelect);
  scrollTo(first);
}

void TStringGrid::GoToRow(int row) {
  // Keeps the current column, or moves to the first editable column when the current one is fixed,
  // and centres the row found.
  const QModelIndex target = model_->IndexOfCell(std::max(Col(), FixedCols()), row);
  // The view's own, which also makes it where Shift extends a selection from.
  setCurrentIndex(target);
  scrollTo(target, QAbstractItemView::PositionAtCenter);
}

TFindField* TStringGrid::FindField() {
  if (find_field_ != nullptr) return find_field_;
  // Made when first wanted: start-up does not pay for it.
  find_field_ = new TFindField(this);
  find_field_->hide();
  // Each edit of the search text searches again from the top, while next and previous search from
  // the current row.
  connect(find_field_, &TFindField::TextEdited, this, [this] { Find(FindFrom::kTop); });
  connect(find_field_, &TFindField::NextWanted, this, [this] { Find(FindFrom::kNext); });
  connect(find_field_, &TFindField::PreviousWanted, this, [this] { Find(FindFrom::kPrevious); });
  connect(find_field_, &TFindField::CloseWanted, this, &TStringGrid::CloseFind);
  PlaceFindField();
  return find_field_;
}

void TStringGrid::OpenFind() {
  CloseEditor();
  FindField();
  // Placed again because the scroll bar may have appeared or disappeared while the field was
  // hidden, without a resize.
  PlaceFindField();
  find_field_->show();
  find_field_->raise();
  find_field_->Edit()->selectAll();
  find_field_->Edit()->setFocus(Qt::ShortcutFocusReason);
}

void TStringGrid::CloseFind() {
  if (find_field_ == nullptr || find_field_->isHidden()) return;
  find_field_->hide();
  find_field_->ShowNoMatch(false);
  // What lay under it, the corner included (on Windows its caret stayed).
  update();
  horizontalHeader()->viewport()->update();
  // On the row found, so that typing edits its value at once.
  setFocus(Qt::OtherFocusReason);
}

void TStringGrid::FindAgain(bool forward) {
  if (find_field_ != nullptr && !find_field_->Text().isEmpty()) {
    Find(forward ? FindFrom::kNext : FindFrom::kPrevious);
  }
}

bool TStringGrid::FindOpen() const { return find_field_ != nullptr && !find_field_->isHidden(); }

void TStringGrid::Find(FindFrom from) {
  // Before the field exists, and with empty text, nothing moves; empty text also clears the
  // no-match mark.
  if (find_field_ == nullptr) return;
  const QString text = find_field_->Text();
  if (text.isEmpty()) {
    find_field_->ShowNoMatch(false);
    return;
  }
  const std::optional<int> row = FindNameRow(Cells(), NameMatcher(text), from, Row());
  // With no match, the mark is shown and the current row stays where it is.
  find_field_->ShowNoMatch(!row);
  if (row) GoToRow(*row);
}

void TStringGrid::PlaceFindField() {
  // Over the header row, which it hides while it is open: no control moves.
  // Not under the vertical scroll bar, which would cover its end.
  if (find_field_ == nullptr) return;
  const int frame = frameWidth();
  const int bar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
  // It spans the width inside the frame, less the scroll bar: with frame 1, width 300 and a
  // 15-pixel bar, it is 283 wide, the header's height and at (1,1).
  find_field_->setGeometry(frame, frame, width() - 2 * frame - bar, horizontalHeader()->height());
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  PlaceFindField();
}

void TStringGrid::StartComparison(restart::ValueComparison comparison) {
  model_->StartComparison(std::move(comparison));
}

void TStringGrid::StopComparing() { model_->StopComparing(); }

void TStringGrid::GoToDifference(bool forward) {
  const restart::ValueComparison* comparison = model_->Comparison();
  // Without a comparison running, there is nothing to step through.
  if (comparison == nullptr) return;
  if (const std::optional<int> row = comparison->NextDiffering(Row(), forward)) GoToRow(*row);
}

bool TStringGrid::CanEditCells() const {
  return options_.Has(GridOption::goEditing) && !EditorMode();
}

std::unique_ptr<QMenu> TStringGrid::BuildContextMenu() {
  // Built anew for each opening so that each action's enabled state reflects the grid at that
  // moment; the unique_ptr deletes it after exec returns.
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName(QStringLiteral("grid_menu"));
  for (const GridCommand& command : GridCommands()) {
    // Commands without text are keys only and get no menu entry.
    if (command.text == nullptr) continue;  // a key alone
    if (command.starts_group) menu->addSeparator();
    QAction* action = menu->addAction(QString::fromUtf8(command.text));
    action->setShortcut(command.key.Shown());
    // Shown in the menu only; the grid's keys do the work elsewhere.
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setEnabled(command.applies(*this));
    connect(action, &QAction::triggered, this, [this, run = command.run] { run(*this); });
  }
  return menu;
}

void TStringGrid::contextMenuEvent(QContextMenuEvent* event) {
  // The open editor is committed first, so menu commands see its text in the cells.
  CloseEditor();
  BuildContextMenu()->exec(event->globalPos());
}

void TStringGrid::OpenContextMenuAtCurrentCell() {
  CloseEditor();
  scrollTo(currentIndex());
  const QRect cell = visualRect(currentIndex());
  // The menu opens at the current cell's bottom-left corner, which scrollTo has just brought into
  // view; without a valid rectangle it opens at the viewport's top-left.
  const QPoint at = cell.isValid() ? cell.bottomLeft() : QPoint(0, 0);
  QContextMenuEvent event(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
  contextMenuEvent(&event);
}

QItemSelectionModel::SelectionFlags TStringGrid::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
  // Only key presses in ContiguousSelection mode are changed; every other case goes to Qt's own
  // selection logic.
  if (event != nullptr && event->type() == QEvent::KeyPress &&
      selectionMode() == QAbstractItemView::ContiguousSelection) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool home_or_end = key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
    // Qt's contiguous selection takes Ctrl as "move only" and then shrinks
    // the selection to the new cell; Shift asks to extend it.
    if (home_or_end && key->modifiers().testFlag(Qt::ShiftModifier)) {
      // Shift+Home or Shift+End extends the selection from the anchor to the new cell.
      return QItemSelectionModel::SelectCurrent;
    }
  }
  return QTableView::selectionCommand(index, event);
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  // Every key of the command table (Ctrl+C, Ctrl+Z, F7, Enter, F2, ...).
  if (const GridCommand* command =
          GridCommandOfKey(*event, EditorMode() ? KeyAt::kGridEditing : KeyAt::kGrid)) {
    command->run(*this);
    return;
  }
  // A character typed replaces the cell's text, as in a spreadsheet.
  if (!EditorMode() && TypesCharacter(*event)) {
    // The editor opens with its text selected, and the same key event is then sent to it, so the
    // typed character replaces the old text.
    if (OpenEditor(EditStart::kSelectAll)) QApplication::sendEvent(editor_, event);
    return;
  }
  QTableView::keyPressEvent(event);
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  // Recorded at press time because the base class may change the current cell during the press;
  // only a plain left click on the cell already current counts.
  click_on_current_ = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
                      at.isValid() && at == currentIndex() && !EditorMode();
  QTableView::mousePressEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  const QPoint position = event->position().toPoint();
  // The editor opens only when the release lands on the same current cell, so a drag off the cell
  // selects instead.
  const bool open = click_on_current_ && indexAt(position) == currentIndex();
  click_on_current_ = false;
  if (open) OpenEditorAt(position);
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is a click on the cell just made current.
  QTableView::mouseDoubleClickEvent(event);
  const QPoint position = event->position().toPoint();
  // The editor opens only when the double click lands on the current cell; OpenEditor refuses if
  // one is already open.
  if (event->button() == Qt::LeftButton && indexAt(position).isValid() &&
      indexAt(position) == currentIndex()) {
    OpenEditorAt(position);
  }
}

void TStringGrid::OpenEditorAt(QPoint viewport_position) {
  if (OpenEditor(EditStart::kCaretAtEnd)) {
    // The caret goes to the character under the click, after the viewport position is mapped into
    // the editor's own coordinates.
    editor_->setCursorPosition(editor_->cursorPositionAt(editor_->mapFrom(viewport(), viewport_position)));
  }
}

void TStringGrid::changeEvent(QEvent* event) {
  // Row height follows the font, so a font change recomputes it before Qt handles the event.
  if (event->type() == QEvent::FontChange) ApplyRowHeight();
  QTableView::changeEvent(event);
}
