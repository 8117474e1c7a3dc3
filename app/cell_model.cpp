/*
 * Presents a restart::CellTable to Qt views as a table model, with the table's fixed row and
 * column served as header data and every other index shifted past them. The table's listeners,
 * installed at construction, turn each change into dataChanged or headerDataChanged signals. An
 * optional ValueComparison, updated cell by cell, supplies the value column's difference mark and
 * tooltip, and the StateDescription adds to the name column's tooltips.
 */
#include "app/cell_model.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "app/qt_text.h"
#include "restart/numerics/value_bounds.h"
#include "restart/text/value_text.h"

namespace {

// A cell's text in a tooltip, where an empty one would read as nothing.
QString Shown(const std::string& text) {
  return text.empty() ? QStringLiteral("(empty)") : ToQString(text);
}

QString ValueText(double value) { return ToQString(restart::FormatValue(value)); }

}  // namespace

TCellModel::TCellModel(int col_count, int row_count, bool editable, QObject* parent)
    : QAbstractTableModel(parent), cells_(col_count, row_count), editable_(editable) {
  // Each change arrives in table coordinates, fixed cells included; CellChanged sorts it out.
  cells_.SetChangeListener([this](int col, int row) { CellChanged(col, row); });
  // A new baseline can change the edited mark of every cell at once, so all marks are sent again.
  cells_.SetBaselineListener([this] { AllMarksChanged(); });
}

int TCellModel::rowCount(const QModelIndex& parent) const {
  // The table is flat, so a valid parent has no children. With one fixed row, 5 table rows give 4
  // model rows.
  return parent.isValid() ? 0 : cells_.RowCount() - kFixedRows;
}

int TCellModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cells_.ColCount() - kFixedCols;
}

QVariant TCellModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int col = ColOf(index);
  const int row = RowOf(index);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return ToQString(cells_.Cell(col, row));
    case kEditedRole:
      return cells_.IsEdited(col, row);
    case kDiffersRole:
      // Only the value column carries a difference mark; other columns answer false even while
      // comparing.
      return col == restart::kValueColumn && comparison_ && comparison_->Differs(row);
    case Qt::ToolTipRole: {
      const QString tip = ToolTip(col, row);
      // A null variant rather than an empty string, so an unmarked cell shows no tooltip at all.
      return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default:
      return {};
  }
}

QString TCellModel::ToolTip(int col, int row) const {
  QStringList lines;
  if (cells_.IsEdited(col, row)) {
    lines << QStringLiteral("Last read or written: ") + Shown(cells_.BaselineText(col, row));
  }
  if (col == restart::kValueColumn && comparison_ && comparison_->Differs(row)) {
    const std::optional<std::uint64_t> other = comparison_->OtherBits(row);
    const std::optional<std::uint64_t> mine = cells_.ValueBits(col, row);
    // Both values, this one as the cell shows it.
    lines << QStringLiteral("Value: ") + Shown(cells_.Cell(col, row));
    if (!other) {
      lines << QStringLiteral("Other file: no value");
    } else {
      // The comparison keeps raw bit patterns; bit_cast reads them back as doubles.
      const double theirs = std::bit_cast<double>(*other);
      lines << QStringLiteral("Other file: ") + ValueText(theirs);
      if (mine) {
        // Mine minus theirs: 1.5 here against 1.0 there gives 0.5, shown as 50 %.
        const double difference = std::bit_cast<double>(*mine) - theirs;
        QString line = QStringLiteral("Difference: ") + ValueText(difference);
        // Relative to the other file's value, where that is a finite non-zero.
        if (std::isfinite(theirs) && theirs != 0) {
          // Dividing by the magnitude keeps the difference's sign: 0.5 against -1.0 gives 1.5, so
          // 150 %.
          line += QStringLiteral(" (") + ValueText(100 * difference / std::fabs(theirs)) +
                  QStringLiteral(" %)");
        }
        lines << line;
      }
    }
  }
  return lines.join(u'\n');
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
  // Tooltips come only from the vertical header, whose sections are the name column.
  if (role != Qt::DisplayRole && !(names && role == Qt::ToolTipRole)) return {};
  // Section s maps to column s plus kFixedCols in row 0, or row s plus kFixedRows in column 0.
  const int col = names ? 0 : section + kFixedCols;
  const int row = names ? section + kFixedRows : 0;
  if (col >= cells_.ColCount() || row >= cells_.RowCount()) return {};
  const std::string& name = cells_.Cell(col, row);
  if (role != Qt::ToolTipRole) return ToQString(name);
  QStringList lines = {ToQString(name)};
  // The rows of the record's variables, by their names.
  const int value = restart::ValueOfRow(row);
  // Details are added only when the row's index is in range and the description names the same
  // variable.
  if (value >= 0 && value < restart::kValueCount && description_.Variable(value).name == name) {
    for (const std::string& line : restart::VariableSummary(description_, value)) {
      lines << ToQString(line);
    }
    if (const auto bounds = restart::BoundsSummary(description_.Variable(value))) {
      lines << ToQString(*bounds);
    }
  }
  return lines.join(u'\n');
}

void TCellModel::SetDescription(restart::StateDescription description) {
  description_ = std::move(description);
  // Tells views to read the name tooltips again; with no rows the range would end at -1.
  if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

void TCellModel::StartComparison(restart::ValueComparison comparison) {
  comparison_.emplace(std::move(comparison));
  AllMarksChanged();
}

void TCellModel::StopComparing() {
  if (!comparison_) return;
  comparison_.reset();
  AllMarksChanged();
}

void TCellModel::AllMarksChanged() {
  if (rowCount() == 0 || columnCount() == 0) return;
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                   {kEditedRole, kDiffersRole, Qt::ToolTipRole});
}

void TCellModel::CellChanged(int col, int row) {
  // Fixed-row cells title columns and name-column cells name rows, so each refreshes its header
  // section; the corner cell emits nothing.
  if (row < kFixedRows && col >= kFixedCols) {
    emit headerDataChanged(Qt::Horizontal, col - kFixedCols, col - kFixedCols);
  } else if (col < kFixedCols && row >= kFixedRows) {
    emit headerDataChanged(Qt::Vertical, row - kFixedRows, row - kFixedRows);
  } else if (col >= kFixedCols && row >= kFixedRows) {
    // The comparison learns the new value before the signal, so views reading kDiffersRole and the
    // tooltip see the current state.
    if (comparison_ && col == restart::kValueColumn) comparison_->Update(cells_, row);
    const QModelIndex changed = IndexOfCell(col, row);
    emit dataChanged(changed, changed,
                     {Qt::DisplayRole, Qt::EditRole, kEditedRole, kDiffersRole, Qt::ToolTipRole});
  }
}
