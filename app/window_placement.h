// Where the main window opens and how high it is: pure functions of the
// screens, so that every screen layout can be tried in a test, and the two
// steps that apply them to a real window.
#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

// A screen as Qt reports it: its area in device-independent pixels, whose
// top-left corner is also its corner in device pixels, its scale, and its
// available area (the work area, without panels and task bars).
struct DesktopScreen {
  QRect geometry;
  qreal ratio;
  QRect available;
};

// The device-independent position of `device`, a point in device pixels:
// taken on the screen that holds it, else on the first screen (the primary).
QPoint FromDevicePixels(QPoint device, const QList<DesktopScreen>& screens);

// The client height that shows everything down to `content_bottom`, but no
// more than the screen's available height leaves beside the frame.
int FittedClientHeight(int content_bottom, int available_height, int frame_height);

// The top-left corner of a window frame `frame` on the screens whose
// available areas are `areas`: the designed position where the whole frame
// fits on one screen there; otherwise the position nearest to it that puts
// the frame inside `primary` (its top-left corner when it is too big).
QPoint PlaceWindow(const QRect& frame, const QList<QRect>& areas, const QRect& primary);

// A window as its design asks for it.
struct DesignedWindow {
  QPoint frame_top_left;  // the outer frame's corner on the desktop, in device pixels
  QSize client;           // the client area, device-independent
  // Auto-sized: the lowest edge of the content, which the client height
  // grows (upward, keeping the designed bottom edge) or shrinks to reach.
  std::optional<int> content_bottom;
};

// Where a window goes, in device-independent pixels.
struct WindowPlacement {
  QPoint frame_top_left;  // the outer frame's corner
  QSize client;
  // The same corner in device pixels: on an axis where the design's point
  // stands, exactly the designed coordinate (less the upward growth, scaled),
  // which device-independent pixels cannot always express at a scale above 1.
  QPoint device_frame_top_left;
};

// Places `design` on `screens` (the primary first; none: as designed, unlimited)
// for a frame of `frame` around the client area (empty where no window
// manager frames it): the client height fitted to the content within the
// available height of the screen at the designed point, the frame's bottom
// edge where the designed size puts it, then PlaceWindow() over every
// screen's available area, with the primary's as the fallback.
WindowPlacement PlaceMainWindow(const DesignedWindow& design, const QMargins& frame,
                                const QList<DesktopScreen>& screens);

// Moves `window`'s outer frame, as the system counts it, to `device_top_left`
// (device pixels), where the system lets a program place its frame to the
// pixel (Windows); elsewhere nothing.
void MoveFrameToDevicePixels(QWidget& window, QPoint device_top_left);

// The screens as Qt reports them now, the primary first. Needs the
// application object.
QList<DesktopScreen> CurrentScreens();

// The frame around `window`'s client area as far as it is known: empty
// before a window manager has framed the window, and always without one.
QMargins FrameMargins(const QWidget& window);

// A window manager tells the size of its frame only once the window is
// framed, after it is shown. Calls `fit(FrameMargins(*window))` once, on
// the first move or resize of `window` with a frame known; never when no
// frame comes. `fit` may move and resize the window.
void FitOnceFramed(QWidget* window, std::function<void(const QMargins&)> fit);
