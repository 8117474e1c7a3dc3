#include "app/string_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <string_view>

#include "app/qt_text.h"
#include "restart/grid_layout.h"
#include "restart/record_layout.h"

using window_design::GridOption;

namespace {

// A key that types a character into the cell (AltGr counts as Ctrl+Alt).
bool TypesCharacter(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty() || !text.front().isPrint()) return false;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const bool alt_gr =
      modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::AltModifier);
  return alt_gr ||
         !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

// The in-place editor: a line edit whose every change goes into its cell.
class TStringGrid::CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    const int col = TCellModel::ColOf(index);
    const int row = TCellModel::RowOf(index);
    connect(editor, &QLineEdit::textChanged, grid_, [grid = grid_, col, row](const QString& text) {
      grid->SetCell(col, row, ToUtf8(text));
    });
    grid_->editor_ = editor;
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* line = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // The cell echoes each keystroke back; leave caret and undo alone then.
    if (line->text() != text) line->setText(text);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (editor != nullptr && editor == grid_->editor_ && event->type() == QEvent::KeyPress) {
      switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:  // closes; the current cell stays
          grid_->CloseEditor();
          return true;
        case Qt::Key_Escape:  // back to the text the cell had when the editor opened
          editor->setText(ToQString(grid_->text_at_open_));
          grid_->CloseEditor();
          return true;
        case Qt::Key_Up:
          grid_->CloseEditorAndMove(-1);
          return true;
        case Qt::Key_Down:
          grid_->CloseEditorAndMove(+1);
          return true;
        case Qt::Key_Tab:  // leaves the grid instead of moving between cells
        case Qt::Key_Backtab: {
          const bool next = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab;
          grid_->CloseEditor();
          grid_->focusNextPrevChild(next);
          return true;
        }
        default:
          break;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  TStringGrid* grid_;
};

TStringGrid::TStringGrid(const window_design::GridDesign& design, QWidget* parent)
    : QTableView(parent),
      options_(design.options),
      flat_(design.flat),
      col_widths_(design.col_widths.begin(), design.col_widths.end()),
      row_height_sample_(design.row_height_sample),
      row_height_padding_(design.row_height_padding),
      model_(new TCellModel(design.col_count, design.row_count,
                            design.options.Has(GridOption::goEditing), this)),
      delegate_(new CellDelegate(this)) {
  setObjectName(ToQString(design.name));
  restart::CellTable& cells = Cells();
  cells.SetCell(restart::kNameColumn, restart::kHeaderRow, design.corner_text);
  cells.SetCell(restart::kValueColumn, restart::kHeaderRow, design.value_header);
  const int named_rows = std::min(RowCount(), restart::kGridRowCount);
  for (int row = restart::RowOfValue(0); row < named_rows; ++row) {
    cells.SetCell(restart::kNameColumn, row, restart::VariableNameOfRow(row));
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
  verticalHeader()->setFixedWidth(col_widths_[0]);
  for (int col = FixedCols(); col < ColCount(); ++col) {
    setColumnWidth(col - FixedCols(), col_widths_[static_cast<std::size_t>(col)]);
  }
  if (flat_) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // Fixed cells as plain faces with single lines, not raised buttons.
    const char* const flat_sections =
        "QHeaderView::section { background-color: palette(button); color: palette(button-text);"
        " border: none; border-right: 1px solid palette(mid);"
        " border-bottom: 1px solid palette(mid); padding-left: 2px; }";
    horizontalHeader()->setStyleSheet(flat_sections);
    verticalHeader()->setStyleSheet(flat_sections);
  }
  ApplyOptions();
  ApplyRowHeight();
  setCurrentIndex(model_->IndexOfCell(FixedCols(), FixedRows()));
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::ApplyOptions() {
  const auto has = [this](GridOption option) { return options_.Has(option); };
  // Editing starts only through the keys and clicks handled below.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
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
  const int height =
      fontMetrics().size(Qt::TextSingleLine, ToQString(row_height_sample_)).height() +
      row_height_padding_;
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
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  scrollTo(target);
}

int TStringGrid::ColWidth(int col) const {
  Cells().CheckInside(col, 0);
  return col == restart::kNameColumn ? verticalHeader()->maximumWidth()
                                     : columnWidth(col - restart::kFixedColCount);
}

int TStringGrid::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

bool TStringGrid::OpenEditor(EditStart start) {
  const QModelIndex current = currentIndex();
  if (editor_ != nullptr || !current.isValid() || !options_.Has(GridOption::goEditing)) {
    return false;
  }
  const std::string text = Cell(TCellModel::ColOf(current), TCellModel::RowOf(current));
  if (!edit(current, QAbstractItemView::AllEditTriggers, nullptr) || editor_ == nullptr) {
    return false;
  }
  text_at_open_ = text;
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
  QLineEdit* editor = editor_;
  if (editor == nullptr) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TStringGrid::CloseEditorAndMove(int rows) {
  CloseEditor();
  const int target = std::clamp(Row() + rows, FixedRows(), RowCount() - 1);
  SetCurrentCell(Col(), target);
}

void TStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (editor == editor_) editor_ = nullptr;
  QTableView::closeEditor(editor, hint);
}

std::optional<TStringGrid::CellRange> TStringGrid::SelectedRange() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  const QModelIndexList cells = selected.isEmpty() ? QModelIndexList{currentIndex()} : selected;
  if (!cells.front().isValid()) return std::nullopt;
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

  std::string_view text = utf8;
  // A copied block usually ends with a line break that opens no new line.
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);

  for (int row = range->top; row < RowCount(); ++row) {
    const std::size_t line_end = text.find('\n');
    std::string_view line = text.substr(0, line_end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::size_t start = 0;
    for (int col = range->left; col < ColCount(); ++col) {
      const std::size_t tab = line.find('\t', start);
      SetCell(col, row, std::string(line.substr(start, tab - start)));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (line_end == std::string_view::npos) break;
    text.remove_prefix(line_end + 1);
  }
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QApplication::clipboard()->setText(ToQString(SelectionText()));
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteText(ToUtf8(QApplication::clipboard()->text()));
    return;
  }
  if (!EditorMode()) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:  // opens with the text selected
        OpenEditor(EditStart::kSelectAll);
        return;
      case Qt::Key_F2:  // opens with nothing selected
        OpenEditor(EditStart::kCaretAtEnd);
        return;
      case Qt::Key_Delete:  // empties the cell; the editor stays open
        OpenEditor(EditStart::kEmpty);
        return;
      case Qt::Key_Backspace:  // replaces the text, as a typed character does
        if (OpenEditor(EditStart::kSelectAll)) QApplication::sendEvent(editor_, event);
        return;
      default:
        if (TypesCharacter(*event)) {
          if (OpenEditor(EditStart::kSelectAll)) QApplication::sendEvent(editor_, event);
          return;
        }
        break;
    }
  }
  QTableView::keyPressEvent(event);
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  click_on_current_ = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
                      at.isValid() && at == currentIndex() && !EditorMode();
  QTableView::mousePressEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  const QPoint position = event->position().toPoint();
  const bool open = click_on_current_ && indexAt(position) == currentIndex();
  click_on_current_ = false;
  if (open) OpenEditorAt(position);
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is a click on the cell just made current.
  QTableView::mouseDoubleClickEvent(event);
  const QPoint position = event->position().toPoint();
  if (event->button() == Qt::LeftButton && indexAt(position).isValid() &&
      indexAt(position) == currentIndex()) {
    OpenEditorAt(position);
  }
}

void TStringGrid::OpenEditorAt(QPoint viewport_position) {
  if (OpenEditor(EditStart::kCaretAtEnd)) {
    editor_->setCursorPosition(editor_->cursorPositionAt(editor_->mapFrom(viewport(), viewport_position)));
  }
}

void TStringGrid::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) ApplyRowHeight();
  QTableView::changeEvent(event);
}
