#include "app/string_grid.h"

#include <QAbstractTableModel>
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

#include "restart/failures.h"
#include "restart/record_layout.h"

using window_design::GridOption;

namespace {

QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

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

[[noreturn]] void ThrowOutOfRange(int col, int row) {
  throw restart::EGridException("Index Out of range Cell[Col=" + std::to_string(col) +
                                " Row=" + std::to_string(row) + "]");
}

}  // namespace

// The cells outside the fixed row and column, shifted by one each way; the
// fixed row and column are the view's headers, so they stay in view.
class TStringGrid::CellModel : public QAbstractTableModel {
 public:
  explicit CellModel(TStringGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : grid_->RowCount() - grid_->FixedRows();
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : grid_->ColCount() - grid_->FixedCols();
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return ToQString(grid_->Cell(index.column() + 1, index.row() + 1));
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole) return false;
    grid_->SetCell(index.column() + 1, index.row() + 1, value.toString().toStdString());
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex&) const override {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (grid_->Options().Has(GridOption::goEditing)) flags |= Qt::ItemIsEditable;
    return flags;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    return orientation == Qt::Horizontal ? ToQString(grid_->Cell(section + 1, 0))
                                         : ToQString(grid_->Cell(0, section + 1));
  }

  void CellChanged(int col, int row) {
    if (row == 0 && col > 0) {
      emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    } else if (col == 0 && row > 0) {
      emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    } else if (col > 0 && row > 0) {
      const QModelIndex changed = index(row - 1, col - 1);
      emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
    }
  }

 private:
  TStringGrid* grid_;
};

// The in-place editor: a line edit whose every change goes into its cell.
class TStringGrid::CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    connect(editor, &QLineEdit::textChanged, grid_, [grid = grid_, col, row](const QString& text) {
      grid->SetCell(col, row, text.toStdString());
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
      col_count_(design.col_count),
      row_count_(design.row_count),
      options_(design.options),
      flat_(design.flat),
      col_widths_(design.col_widths.begin(), design.col_widths.end()),
      row_height_sample_(design.row_height_sample),
      row_height_padding_(design.row_height_padding),
      cells_(static_cast<std::size_t>(col_count_) * static_cast<std::size_t>(row_count_)),
      kept_(cells_.size()),
      model_(new CellModel(this)),
      delegate_(new CellDelegate(this)) {
  setObjectName(ToQString(design.name));
  cells_[static_cast<std::size_t>(IndexOf(0, 0))] = design.corner_text;
  cells_[static_cast<std::size_t>(IndexOf(1, 0))] = design.value_header;
  const int named_rows = std::min(row_count_ - 1, static_cast<int>(restart::kVariableNames.size()));
  for (int row = 1; row <= named_rows; ++row) {
    cells_[static_cast<std::size_t>(IndexOf(0, row))] = restart::VariableNameOfRow(row);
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
  for (int col = 1; col < col_count_; ++col) setColumnWidth(col - 1, col_widths_[col]);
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
  setCurrentIndex(model_->index(0, 0));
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
  // goRowHighlight: with one column of cells the current cell is the whole
  // highlighted row; the fixed cells keep their face.
  verticalHeader()->setHighlightSections(false);
  horizontalHeader()->setHighlightSections(false);
}

void TStringGrid::ApplyRowHeight() {
  const int height =
      fontMetrics().size(Qt::TextSingleLine, ToQString(row_height_sample_)).height() +
      row_height_padding_;
  verticalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setDefaultSectionSize(height);
  horizontalHeader()->setFixedHeight(height);
}

int TStringGrid::IndexOf(int col, int row) const {
  if (col < 0 || col >= col_count_ || row < 0 || row >= row_count_) {
    ThrowOutOfRange(col, row);
  }
  return row * col_count_ + col;
}

std::string TStringGrid::Cell(int col, int row) const {
  return cells_[static_cast<std::size_t>(IndexOf(col, row))];
}

void TStringGrid::SetCell(int col, int row, const std::string& utf8) {
  std::string& cell = cells_[static_cast<std::size_t>(IndexOf(col, row))];
  if (cell == utf8) return;
  cell = utf8;
  model_->CellChanged(col, row);
}

void TStringGrid::SetCellFromValue(int col, int row, const std::string& text,
                                   std::uint64_t bits) {
  const auto index = static_cast<std::size_t>(IndexOf(col, row));
  SetCell(col, row, text);
  kept_[index] = Kept{text, bits};
}

std::optional<std::uint64_t> TStringGrid::KeptBits(int col, int row) const {
  const auto index = static_cast<std::size_t>(IndexOf(col, row));
  const std::optional<Kept>& kept = kept_[index];
  if (!kept || kept->text != cells_[index]) return std::nullopt;
  return kept->bits;
}

void TStringGrid::ClearKept(int col, int row) {
  kept_[static_cast<std::size_t>(IndexOf(col, row))].reset();
}

int TStringGrid::Col() const { return currentIndex().column() + 1; }

int TStringGrid::Row() const { return currentIndex().row() + 1; }

void TStringGrid::SetCurrentCell(int col, int row) {
  IndexOf(col, row);
  if (col < FixedCols() || row < FixedRows()) ThrowOutOfRange(col, row);  // never current
  const QModelIndex target = model_->index(row - 1, col - 1);
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  scrollTo(target);
}

int TStringGrid::ColWidth(int col) const {
  IndexOf(col, 0);
  return col == 0 ? verticalHeader()->maximumWidth() : columnWidth(col - 1);
}

int TStringGrid::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

bool TStringGrid::OpenEditor(EditStart start) {
  const QModelIndex current = currentIndex();
  if (editor_ != nullptr || !current.isValid() || !options_.Has(GridOption::goEditing)) {
    return false;
  }
  const std::string text = Cell(current.column() + 1, current.row() + 1);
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
  CellRange range{cells.front().column() + 1, cells.front().row() + 1, 0, 0};
  range.right = range.left;
  range.bottom = range.top;
  for (const QModelIndex& cell : cells) {
    range.left = std::min(range.left, cell.column() + 1);
    range.right = std::max(range.right, cell.column() + 1);
    range.top = std::min(range.top, cell.row() + 1);
    range.bottom = std::max(range.bottom, cell.row() + 1);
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
    PasteText(QApplication::clipboard()->text().toStdString());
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
