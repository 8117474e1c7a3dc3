// TCellDelegate: how the values grid (TStringGrid) draws and edits a cell.
// It draws an unsaved edit in bold on an amber tint and a cell that differs
// from the file compared with with a vermilion corner; its in-place editor
// is a line edit whose every change goes into its cell at once, and whose
// keys (Enter, Esc, Up, Down, Tab) are the grid's command table's
// (grid_commands.h, KeyReach::kEditor).
#pragma once

#include <QStyledItemDelegate>

class TStringGrid;

class TCellDelegate : public QStyledItemDelegate {
 public:
  // Edits the cells of `grid`, which owns it.
  explicit TCellDelegate(TStringGrid* grid);

  // A line edit that stores each change of its text in its cell, and that
  // the grid then holds as its in-place editor.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  TStringGrid* grid_;
};
