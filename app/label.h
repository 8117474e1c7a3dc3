// TLabel: a one-line caption that sizes itself to its text, keeping its left
// and top, with "&" marking the access key as window labels do.
#pragma once

#include <QLabel>

#include <string>

#include "app/window_design.h"

class TLabel : public QLabel {
  Q_OBJECT

 public:
  TLabel(const window_design::LabelDesign& design, QWidget* parent);

  // The caption in UTF-8, "&" markers included.
  std::string Caption() const;
  // Sets the caption (shown as plain text, never as markup) and re-measures
  // the label on one line.
  void SetCaption(const std::string& utf8);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int TextFlags() const;

  bool auto_size_;
  bool show_accel_char_;
};
