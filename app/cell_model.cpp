#include "app/cell_model.h"

#include "app/qt_text.h"

TCellModel::TCellModel(int col_count, int row_count, bool editable, QObject* parent)
    : QAbstractTableModel(parent), cells_(col_count, row_count), editable_(editable) {
  cells_.SetChangeListener([this](int col, int row) { CellChanged(col, row); });
}

int TCellModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cells_.RowCount() - kFixedRows;
}

int TCellModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cells_.ColCount() - kFixedCols;
}

QVariant TCellModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return ToQString(cells_.Cell(ColOf(index), RowOf(index)));
}

bool TCellModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  cells_.SetCell(ColOf(index), RowOf(index), ToUtf8(value.toString()));
  return true;
}

Qt::ItemFlags TCellModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable_) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant TCellModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  const bool names = orientation == Qt::Vertical;
  if (role != Qt::DisplayRole && !(names && role == Qt::ToolTipRole)) return {};
  const int col = names ? 0 : section + kFixedCols;
  const int row = names ? section + kFixedRows : 0;
  if (col >= cells_.ColCount() || row >= cells_.RowCount()) return {};
  return ToQString(cells_.Cell(col, row));
}

void TCellModel::CellChanged(int col, int row) {
  if (row < kFixedRows && col >= kFixedCols) {
    emit headerDataChanged(Qt::Horizontal, col - kFixedCols, col - kFixedCols);
  } else if (col < kFixedCols && row >= kFixedRows) {
    emit headerDataChanged(Qt::Vertical, row - kFixedRows, row - kFixedRows);
  } else if (col >= kFixedCols && row >= kFixedRows) {
    const QModelIndex changed = IndexOfCell(col, row);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
  }
}
