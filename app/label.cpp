/*
 * Builds a one-line label from its design and paints the caption with the same text flags used to
 * measure it, so the size from sizeHint fits the drawn text; with auto size each new caption
 * resizes the label, and resize keeps its left and top.
 */
#include "app/label.h"

#include <QPainter>
#include <QStyle>

#include "app/qt_text.h"

TLabel::TLabel(const window_design::LabelDesign& design, QWidget* parent)
    : QLabel(parent), auto_size_(design.auto_size), show_accel_char_(design.show_accel_char) {
  setObjectName(ToQString(design.name));
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setGeometry(design.bounds.left, design.bounds.top, design.bounds.width, design.bounds.height);
  SetCaption(std::string(design.caption));
}

std::string TLabel::Caption() const { return ToUtf8(text()); }

void TLabel::SetCaption(const std::string& utf8) {
  setText(ToQString(utf8));
  if (auto_size_) resize(sizeHint());
}

int TLabel::TextFlags() const {
  // "&" becomes an underlined access key only when the design asks for it; otherwise it is drawn
  // as itself.
  return Qt::TextSingleLine | (show_accel_char_ ? Qt::TextShowMnemonic : 0);
}

QSize TLabel::sizeHint() const { return fontMetrics().size(TextFlags(), text()); }

void TLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), TextFlags() | Qt::AlignLeft | Qt::AlignTop,
                        palette(), isEnabled(), text(), foregroundRole());
}
