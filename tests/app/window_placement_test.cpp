// Where the main window opens: its frame as designed where it fits, else
// moved the least needed onto the primary screen.
#include <gtest/gtest.h>

#include "app/window_placement.h"

namespace {

// The designed frame: left 1335, grown upward from top 133 to a 712-high client.
const QRect kDesigned(1335, 121, 351, 712);

TEST(PlaceWindow, KeepsTheDesignWhereItFitsElseMovesTheLeast) {
  struct Case {
    const char* why;
    QRect frame;
    QList<QRect> areas;  // available areas; the first is the primary screen's
    QPoint expected;
  };
  const Case cases[] = {
      {"full HD: fits as designed", kDesigned, {{0, 0, 1920, 1040}}, {1335, 121}},
      {"exactly touching the right edge", kDesigned, {{0, 0, 1686, 900}}, {1335, 121}},
      {"1280 wide: only moved left", kDesigned, {{0, 0, 1280, 984}}, {929, 121}},
      {"laptop 1366x728: left and up", kDesigned, {{0, 0, 1366, 728}}, {1015, 16}},
      {"taskbar at the left", kDesigned, {{48, 0, 1232, 1024}}, {929, 121}},
      {"fits wholly on a second screen", kDesigned,
       {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}}, {1335, 121}},
      {"straddles two screens: onto the primary", kDesigned,
       {{0, 0, 1600, 900}, {1600, 0, 1600, 900}}, {1249, 121}},
      {"primary right of the origin", kDesigned, {{1920, 0, 1024, 768}}, {1920, 56}},
      {"screen smaller than the window: top-left corner", kDesigned, {{0, 0, 300, 200}}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(PlaceWindow(c.frame, c.areas, c.areas.front()), c.expected);
  }
}

TEST(DesignedPosition, IsInDevicePixelsOnAnyScale) {
  struct Case {
    const char* why;
    QList<DesktopScreen> screens;  // the first is the primary screen
    QPoint expected;  // in device-independent pixels
  };
  const Case cases[] = {
      {"at 96 per inch as it is", {{{0, 0, 1920, 1080}, 1.0, {}}}, {1335, 133}},
      {"at 192 per inch half as many", {{{0, 0, 1920, 1080}, 2.0, {}}}, {668, 67}},
      {"at 144 per inch", {{{0, 0, 2560, 1440}, 1.5, {}}}, {890, 89}},
      {"on a second screen, from its own corner",
       {{{0, 0, 1024, 768}, 1.0, {}}, {{1024, 0, 960, 540}, 2.0, {}}},
       {1024 + 156, 67}},
      {"off every screen: the primary's scale", {{{0, 0, 1024, 768}, 1.25, {}}}, {1068, 106}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(FromDevicePixels({1335, 133}, c.screens), c.expected);
  }
}

TEST(FittedClientHeight, ReachesTheContentWithinTheScreen) {
  struct Case {
    int available_height;
    int frame_height;
    int expected;
  };
  const Case cases[] = {
      {1040, 30, 712},  // room to spare
      {742, 30, 712},   // exactly enough
      {728, 30, 698},   // 1366x768 with a taskbar: limited
      {600, 0, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available_height);
    EXPECT_EQ(FittedClientHeight(712, c.available_height, c.frame_height), c.expected);
  }
}

// The whole placement of the main window's design: Left 1335, Top 133, a
// 351 x 700 client grown to the content's bottom at 712.
TEST(PlaceMainWindow, PutsTheFrameWhereTheDesignSaysWithinTheScreen) {
  const DesignedWindow design{{1335, 133}, {351, 700}, 712};
  const QMargins openbox(1, 20, 1, 5);  // left, top (title bar), right, bottom
  const auto screen = [](QRect geometry, QRect available) {
    return DesktopScreen{geometry, 1.0, available};
  };
  const DesktopScreen full_hd = screen({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
  struct Case {
    const char* why;
    DesignedWindow design;
    QMargins frame;
    QList<DesktopScreen> screens;  // the first is the primary screen
    QPoint frame_top_left;
    QSize client;
  };
  const Case cases[] = {
      {"no window manager: the client area is the frame", design, {}, {full_hd},
       {1335, 121}, {351, 712}},
      // 833, the designed bottom edge, less the grown client height.
      {"framed: the frame's corner at the design, not the client's", design, openbox,
       {full_hd}, {1335, 121}, {351, 712}},
      {"1366x768 with a task bar: the frame counts toward the height", design, openbox,
       {screen({0, 0, 1366, 768}, {0, 0, 1366, 728})}, {1366 - 353, 0}, {351, 703}},
      {"not auto-sized: the designed size and position", {{1335, 133}, {351, 700}, {}},
       openbox, {full_hd}, {1335, 133}, {351, 700}},
      {"no screen known: as designed", design, openbox, {}, {1335, 121}, {351, 712}},
      // The designed point's screen limits the height; the mend goes onto the primary.
      {"short second screen under the design", design, openbox,
       {screen({0, 0, 1280, 1024}, {0, 0, 1280, 1024}),
        screen({1280, 0, 1024, 600}, {1280, 0, 1024, 600})},
       {1280 - 353, 133 + 700 - 575}, {351, 575}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const WindowPlacement placement = PlaceMainWindow(c.design, c.frame, c.screens);
    EXPECT_EQ(placement.frame_top_left, c.frame_top_left);
    EXPECT_EQ(placement.client, c.client);
  }
}

// At a scale above 1 a device-independent point cannot name every device
// pixel: the designed corner is kept in device pixels as designed (an odd
// 1335 at scale 2), less the upward growth scaled; a mended axis scales.
TEST(PlaceMainWindow, KeepsTheDesignedCornerToTheDevicePixel) {
  const DesignedWindow design{{1335, 133}, {351, 700}, 712};
  const QMargins frame(2, 12, 2, 2);
  struct Case {
    const char* why;
    QList<DesktopScreen> screens;
    QPoint device_frame_top_left;
  };
  const Case cases[] = {
      {"scale 1", {{{0, 0, 1920, 1080}, 1.0, {0, 0, 1920, 1040}}}, {1335, 121}},
      {"scale 2 on a 3840x2160 monitor", {{{0, 0, 1920, 1080}, 2.0, {0, 0, 1920, 1080}}},
       {1335, 133 - 2 * 12}},
      // 1335 / 1.5 = 890, and 890 + 355 > 1200: moved left to 1200 - 355 = 845,
      // 1267.5 device pixels.
      {"scale 1.5, too far right: the mended x scaled, the designed y kept",
       {{{0, 0, 1200, 900}, 1.5, {0, 0, 1200, 900}}}, {1268, 133 - 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(PlaceMainWindow(design, frame, c.screens).device_frame_top_left,
              c.device_frame_top_left);
  }
}

}  // namespace
