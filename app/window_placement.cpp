#include "app/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Waits on its window for the first move or resize with a frame known,
// then fits once and goes.
class FramedWatcher : public QObject {
 public:
  FramedWatcher(QWidget* window, std::function<void(const QMargins&)> fit)
      : QObject(window), window_(window), fit_(std::move(fit)) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || (event->type() != QEvent::Move && event->type() != QEvent::Resize)) {
      return false;
    }
    const QMargins frame = FrameMargins(*window_);
    if (frame.isNull()) return false;
    // Gone before fitting: the window's own moves and resizes must not come back here.
    window_->removeEventFilter(this);
    deleteLater();
    fit_(frame);
    return false;
  }

 private:
  QWidget* window_;
  std::function<void(const QMargins&)> fit_;
};

const DesktopScreen* ScreenAt(QPoint point, const QList<DesktopScreen>& screens) {
  for (const DesktopScreen& screen : screens) {
    if (screen.geometry.contains(point)) return &screen;
  }
  return screens.isEmpty() ? nullptr : &screens.front();
}

}  // namespace

QPoint FromDevicePixels(QPoint device, const QList<DesktopScreen>& screens) {
  if (screens.isEmpty()) return device;
  const DesktopScreen* on = &screens.front();
  for (const DesktopScreen& screen : screens) {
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

WindowPlacement PlaceMainWindow(const DesignedWindow& design, const QMargins& frame,
                                const QList<DesktopScreen>& screens) {
  const QPoint designed = FromDevicePixels(design.frame_top_left, screens);
  const DesktopScreen* screen = ScreenAt(designed, screens);
  const int frame_width = frame.left() + frame.right();
  const int frame_height = frame.top() + frame.bottom();

  QSize client = design.client;
  if (design.content_bottom) {
    client.setHeight(screen != nullptr ? FittedClientHeight(*design.content_bottom,
                                                            screen->available.height(),
                                                            frame_height)
                                       : *design.content_bottom);
  }
  // The bottom edge stays where the design put it; a taller window grows upward.
  const QRect outer(designed.x(), designed.y() + design.client.height() - client.height(),
                    client.width() + frame_width, client.height() + frame_height);
  if (screen == nullptr) return {outer.topLeft(), client};

  QList<QRect> areas;
  for (const DesktopScreen& each : screens) areas.append(each.available);
  return {PlaceWindow(outer, areas, screens.front().available), client};
}

QList<DesktopScreen> CurrentScreens() {
  QList<DesktopScreen> screens;
  const QScreen* primary = QGuiApplication::primaryScreen();
  const auto add = [&screens](const QScreen* screen) {
    screens.append({screen->geometry(), screen->devicePixelRatio(), screen->availableGeometry()});
  };
  if (primary != nullptr) add(primary);
  for (const QScreen* each : QGuiApplication::screens()) {
    if (each != primary) add(each);
  }
  return screens;
}

QMargins FrameMargins(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect client = window.geometry();
  return {client.left() - outer.left(), client.top() - outer.top(),
          outer.right() - client.right(), outer.bottom() - client.bottom()};
}

void FitOnceFramed(QWidget* window, std::function<void(const QMargins&)> fit) {
  new FramedWatcher(window, std::move(fit));
}
