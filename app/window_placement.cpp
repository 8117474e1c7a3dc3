#include "app/window_placement.h"

#include <algorithm>
#include <cmath>

QPoint FromDevicePixels(QPoint device, const QList<ScreenScale>& screens) {
  if (screens.isEmpty()) return device;
  const ScreenScale* on = &screens.front();
  for (const ScreenScale& screen : screens) {
    const QRect native(screen.geometry.topLeft(), screen.geometry.size() * screen.ratio);
    if (native.contains(device)) {
      on = &screen;
      break;
    }
  }
  const QPoint origin = on->geometry.topLeft();
  const auto scaled = [on](int native) {
    return static_cast<int>(std::lround(native / on->ratio));
  };
  return origin + QPoint(scaled(device.x() - origin.x()), scaled(device.y() - origin.y()));
}

int FittedClientHeight(int content_bottom, int available_height, int frame_height) {
  return std::max(0, std::min(content_bottom, available_height - frame_height));
}

QPoint PlaceWindow(const QRect& frame, const QList<QRect>& areas, const QRect& primary) {
  for (const QRect& area : areas) {
    if (area.contains(frame)) return frame.topLeft();
  }
  // Move along each axis only as far as needed; a frame larger than the
  // screen keeps its title bar and left edge in view.
  const auto nearest = [](int position, int size, int low, int extent) {
    return std::max(low, std::min(position, low + extent - size));
  };
  return {nearest(frame.left(), frame.width(), primary.left(), primary.width()),
          nearest(frame.top(), frame.height(), primary.top(), primary.height())};
}
