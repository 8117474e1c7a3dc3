#include "app/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// The window's native handle, or null where Qt's platform is not Windows'
// own (the tests' offscreen one): there a window id is Qt's own number,
// which may well be the handle of some other window of the process.
HWND NativeHandle(const QWidget& window) {
  if (QGuiApplication::platformName() != QLatin1String("windows")) return nullptr;
  return reinterpret_cast<HWND>(window.winId());
}
#endif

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

// The screen holding `point`, else the first; `screens` is not empty.
const DesktopScreen& ScreenAt(QPoint point, const QList<DesktopScreen>& screens) {
  for (const DesktopScreen& screen : screens) {
    if (screen.geometry.contains(point)) return screen;
  }
  return screens.front();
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
  QSize client = design.client;
  if (screens.isEmpty()) {
    // No screen known: as designed.
    if (design.content_bottom) client.setHeight(*design.content_bottom);
    const QPoint top_left(design.frame_top_left.x(),
                          design.frame_top_left.y() - (client.height() - design.client.height()));
    return {top_left, client, top_left};
  }

  const QPoint designed = FromDevicePixels(design.frame_top_left, screens);
  const DesktopScreen& screen = ScreenAt(designed, screens);
  const int frame_width = frame.left() + frame.right();
  const int frame_height = frame.top() + frame.bottom();

  if (design.content_bottom) {
    client.setHeight(
        FittedClientHeight(*design.content_bottom, screen.available.height(), frame_height));
  }
  // The bottom edge stays where the design put it; a taller window grows upward.
  const int growth = client.height() - design.client.height();
  const QRect outer(designed.x(), designed.y() - growth, client.width() + frame_width,
                    client.height() + frame_height);
  const QPoint device_designed(
      design.frame_top_left.x(),
      design.frame_top_left.y() - static_cast<int>(std::lround(growth * screen.ratio)));

  QList<QRect> areas;
  for (const DesktopScreen& each : screens) areas.append(each.available);
  const QPoint placed = PlaceWindow(outer, areas, screens.front().available);
  // A mended axis has no designed pixel to keep: the placed point, scaled.
  const DesktopScreen& on = ScreenAt(placed, screens);
  const qreal ratio = on.ratio;
  const QPoint origin = on.geometry.topLeft();
  const auto device = [ratio](int logical, int screen_origin) {
    return screen_origin + static_cast<int>(std::lround((logical - screen_origin) * ratio));
  };
  const QPoint device_placed(
      placed.x() == outer.x() ? device_designed.x() : device(placed.x(), origin.x()),
      placed.y() == outer.y() ? device_designed.y() : device(placed.y(), origin.y()));
  return {placed, client, device_placed};
}

void MoveFrameToDevicePixels([[maybe_unused]] QWidget& window,
                             [[maybe_unused]] QPoint device_top_left) {
#ifdef Q_OS_WIN
  const HWND handle = NativeHandle(window);
  RECT outer{};
  if (handle == nullptr || !::GetWindowRect(handle, &outer)) return;
  if (outer.left == device_top_left.x() && outer.top == device_top_left.y()) return;
  ::SetWindowPos(handle, nullptr, device_top_left.x(), device_top_left.y(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
#endif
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
#ifdef Q_OS_WIN
  // The window rectangle as Windows has it, invisible resize borders
  // included: that is the window's Left and Top. Qt leaves those borders
  // out of its frame, so it is asked of Windows itself; the frame is there
  // as soon as the native window is.
  const HWND handle = NativeHandle(window);
  RECT outer{};
  RECT inner{};
  POINT origin{0, 0};
  if (handle != nullptr && ::GetWindowRect(handle, &outer) && ::GetClientRect(handle, &inner) &&
      ::ClientToScreen(handle, &origin)) {
    const qreal ratio = window.devicePixelRatioF();
    const auto scaled = [ratio](long pixels) {
      return static_cast<int>(std::lround(static_cast<qreal>(pixels) / ratio));
    };
    return {scaled(origin.x - outer.left), scaled(origin.y - outer.top),
            scaled(outer.right - (origin.x + inner.right)),
            scaled(outer.bottom - (origin.y + inner.bottom))};
  }
#endif
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  return {client.left() - frame.left(), client.top() - frame.top(),
          frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void FitOnceFramed(QWidget* window, std::function<void(const QMargins&)> fit) {
  new FramedWatcher(window, std::move(fit));
}
