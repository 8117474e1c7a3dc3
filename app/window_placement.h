// Where the main window opens and how high it is, as pure functions of the
// screens, so that every screen layout can be tried in a test.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// A screen as Qt reports it: its area in device-independent pixels, whose
// top-left corner is also its corner in device pixels, and its scale.
struct ScreenScale {
  QRect geometry;
  qreal ratio;
};

// The device-independent position of `device`, a point in device pixels:
// taken on the screen that holds it, else on the first screen (the primary).
QPoint FromDevicePixels(QPoint device, const QList<ScreenScale>& screens);

// The client height that shows everything down to `content_bottom`, but no
// more than the screen's available height leaves beside the frame.
int FittedClientHeight(int content_bottom, int available_height, int frame_height);

// The top-left corner of a window frame `frame` on the screens whose
// available areas are `areas`: the designed position where the whole frame
// fits on one screen there; otherwise the position nearest to it that puts
// the frame inside `primary` (its top-left corner when it is too big).
QPoint PlaceWindow(const QRect& frame, const QList<QRect>& areas, const QRect& primary);
