#include "app/cell_delegate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

#include "app/cell_model.h"
#include "app/grid_commands.h"
#include "app/qt_text.h"
#include "app/string_grid.h"

namespace {

// The edit's tint, laid over the base, and the difference's mark: apart from
// each other and from any selection colour, also for colour-blind eyes.
const QColor kEditTint(0xFF, 0xB0, 0x00);
const QColor kDifferenceMark(0xD5, 0x5E, 0x00);

// `weight` of `over` laid on `under`.
QColor Mix(const QColor& under, const QColor& over, qreal weight) {
  return QColor::fromRgbF(static_cast<float>(under.redF() + (over.redF() - under.redF()) * weight),
                          static_cast<float>(under.greenF() + (over.greenF() - under.greenF()) * weight),
                          static_cast<float>(under.blueF() + (over.blueF() - under.blueF()) * weight));
}

}  // namespace

TCellDelegate::TCellDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* TCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex& index) const {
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

// An unsaved edit is drawn in bold.
void TCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (!index.data(TCellModel::kEditedRole).toBool()) return;
  option->font.setBold(true);
  option->fontMetrics = QFontMetrics(option->font);
}

// An unsaved edit, unless selected, on an amber tint over the base (the
// base from the palette, so that dark and high-contrast themes keep the
// text readable), far from the selection's colour. (Painted here: a style
// may leave an item's background brush undrawn, as Windows' did in a
// table.) A cell that differs from the file compared with: a vermilion
// triangle in its top right corner, outlined in the base colour (the
// selected text's on a selected cell), a mark of its own beside the
// edit's tint and the selection.
void TCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  if (!selected && index.data(TCellModel::kEditedRole).toBool()) {
    // The active colours also while a box is open: the question about
    // unsaved edits leaves them in view.
    painter->fillRect(option.rect,
                      Mix(option.palette.color(QPalette::Active, QPalette::Base), kEditTint, 0.35));
  }
  QStyledItemDelegate::paint(painter, option, index);
  if (!index.data(TCellModel::kDiffersRole).toBool()) return;
  const QRect cell = option.rect;
  const int side = std::max(8, cell.height() * 11 / 20);
  // At the cell's visible end: the value column is wider than the view
  // leaves it at the designed size, and the mark must not sit out of sight.
  const int right = std::min(cell.right(), grid_->viewport()->width() - 1) + 1;
  const QPolygon corner{QPoint(right - side, cell.top()), QPoint(right, cell.top()),
                        QPoint(right, cell.top() + side)};
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(option.palette.color(QPalette::Active, selected ? QPalette::HighlightedText
                                                                        : QPalette::Base),
                       1));
  painter->setBrush(kDifferenceMark);
  painter->drawPolygon(corner);
  painter->restore();
}

void TCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* line = static_cast<QLineEdit*>(editor);
  const QString text = index.data(Qt::EditRole).toString();
  // The cell echoes each keystroke back; leave caret and undo alone then.
  if (line->text() != text) line->setText(text);
}

void TCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
  model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

bool TCellDelegate::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::KeyPress && object != nullptr &&
      object == grid_->InplaceEditor()) {
    if (const GridCommand* command =
            GridCommandOfKey(*static_cast<QKeyEvent*>(event), KeyAt::kEditor)) {
      command->run(*grid_);
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}
