// Where a drawing's pure red line lies, for the library tests that draw a
// rising series in red (a colour nothing else of their plots uses).
#pragma once

#include <QColor>
#include <QImage>

namespace restart::testing {

// How many of the line's pixels there are, and their mean height (in pixels
// from the top) in the left and the right half.
struct LinePixels {
  int count = 0;
  double left_mean_y = 0;
  double right_mean_y = 0;
};

inline LinePixels FindRedLine(const QImage& image) {
  LinePixels line;
  int left = 0;
  int right = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() < 200 || c.green() > 80 || c.blue() > 80) continue;
      ++line.count;
      if (x < image.width() / 2) {
        line.left_mean_y += y;
        ++left;
      } else {
        line.right_mean_y += y;
        ++right;
      }
    }
  }
  if (left > 0) line.left_mean_y /= left;
  if (right > 0) line.right_mean_y /= right;
  return line;
}

}  // namespace restart::testing
