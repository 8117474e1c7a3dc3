// TFlatHeader: the fixed cells of a flat grid (TStringGrid's header row and
// name column): plain faces with single lines, not raised buttons, the
// text at the left, cut with "..." where the section is too narrow. Drawn
// here rather than by a style sheet, which would cost the window's start-up
// a style of its own.
#pragma once

#include <QHeaderView>

class TFlatHeader : public QHeaderView {
 public:
  TFlatHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int section) const override;
};
