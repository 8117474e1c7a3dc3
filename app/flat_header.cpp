/*
 * Paints each header section flat: a face in the Button colour, a Mid-coloured line on its right
 * and bottom edges, and the model's display text at the left, 3 pixels in, cut with an ellipsis to
 * the section's width less 4.
 */
#include "app/flat_header.h"

#include <QPainter>

void TFlatHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
  if (!rect.isValid()) return;
  painter->save();
  painter->fillRect(rect, palette().color(QPalette::Button));
  painter->setPen(palette().color(QPalette::Mid));
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->drawLine(rect.bottomLeft(), rect.bottomRight());
  painter->setPen(palette().color(QPalette::ButtonText));
  const QString text = model() != nullptr
                           ? model()->headerData(section, orientation(), Qt::DisplayRole).toString()
                           : QString();
  painter->drawText(rect.adjusted(2 + 1, 0, -1, -1), Qt::AlignLeft | Qt::AlignVCenter,
                    fontMetrics().elidedText(text, Qt::ElideRight, rect.width() - 4));
  painter->restore();
}
