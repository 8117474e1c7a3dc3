// TCellModel: the values grid's data as a Qt table model. It owns the
// toolkit-free cell table and, while the user compares with another file,
// the comparison; the view (TStringGrid) only shows and edits them.
//
// The table's row 0 and column 0 are the fixed header row and name column:
// the model gives them as header data, and its own rows and columns are the
// table's others, shifted by one each way.
#pragma once

#include <QAbstractTableModel>

#include <optional>

#include "restart/record/state_description.h"
#include "restart/window/cell_table.h"
#include "restart/window/grid_layout.h"
#include "restart/window/value_comparison.h"

class TCellModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The fixed row and column that the view's headers show.
  static constexpr int kFixedCols = restart::kFixedColCount;
  static constexpr int kFixedRows = restart::kFixedRowCount;

  // What the view draws besides the text, as bool data of a cell.
  enum Role {
    kEditedRole = Qt::UserRole + 1,  // an unsaved edit (CellTable::IsEdited)
    kDiffersRole,                    // differs from the file compared with
  };

  // A table of `col_count` by `row_count` cells, all empty; the cells of
  // the model can be edited only when `editable`.
  TCellModel(int col_count, int row_count, bool editable, QObject* parent = nullptr);

  restart::CellTable& Cells() noexcept { return cells_; }
  const restart::CellTable& Cells() const noexcept { return cells_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  // The text (display and edit roles), kEditedRole, kDiffersRole, and as
  // tooltip of a marked cell what it is marked for: the text it had after
  // the last read or write, the other file's value and the difference.
  QVariant data(const QModelIndex& index, int role) const override;
  // Stores an edit in its cell; a text equal to the cell's changes nothing.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The fixed cells' texts; a name cell also gives its whole name as a
  // tooltip, for names wider than the column, with what the description
  // knows of its variable: kind, place, long name, units, bounds.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The description that the names' tooltips tell from (the built-in one
  // until one is given).
  void SetDescription(restart::StateDescription description);
  const restart::StateDescription& Description() const { return description_; }

  // Marks the cells that differ from `comparison`'s file from now on, as
  // they change, until StopComparing.
  void StartComparison(restart::ValueComparison comparison);
  void StopComparing();
  // The comparison going on, or null.
  const restart::ValueComparison* Comparison() const {
    return comparison_ ? &*comparison_ : nullptr;
  }

  // The model index of a cell outside the fixed row and column.
  QModelIndex IndexOfCell(int col, int row) const { return index(row - kFixedRows, col - kFixedCols); }
  static int ColOf(const QModelIndex& index) { return index.column() + kFixedCols; }
  static int RowOf(const QModelIndex& index) { return index.row() + kFixedRows; }

 private:
  void CellChanged(int col, int row);
  void AllMarksChanged();
  QString ToolTip(int col, int row) const;

  restart::CellTable cells_;
  bool editable_;
  std::optional<restart::ValueComparison> comparison_;
  restart::StateDescription description_;
};
