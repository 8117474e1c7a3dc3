// The design is in pixels at 96 per inch; at twice that the window is twice
// as many device pixels wide. Qt reads the scale factor once at start-up, so
// the measurement runs in a child process started with QT_SCALE_FACTOR=2.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcessEnvironment>

#include <cmath>

#include "app/form1.h"
#include "app/string_grid.h"
#include "tests/support/qt_programs.h"

namespace {

int DevicePixels(int logical, qreal ratio) {
  return static_cast<int>(std::lround(logical * ratio));
}

// Runs in every process, at whatever scale it was started with.
TEST(DesignScale, ClientAndColumnsInDevicePixels) {
  struct Figures {
    int ratio;
    int client_width;
    int name_column;
    int value_column;
  };
  const Figures figures[] = {{1, 351, 161, 177}, {2, 702, 322, 354}};
  TForm1 form;
  form.show();
  const qreal ratio = form.devicePixelRatioF();
  std::printf("devicePixelRatio %g\n", ratio);
  const Figures* expected = nullptr;
  for (const Figures& each : figures) {
    if (each.ratio == ratio) expected = &each;
  }
  ASSERT_NE(expected, nullptr) << "ratio " << ratio;
  EXPECT_EQ(DevicePixels(form.width(), ratio), expected->client_width);
  EXPECT_EQ(DevicePixels(form.StringGrid1->ColWidth(0), ratio), expected->name_column);
  EXPECT_EQ(DevicePixels(form.StringGrid1->ColWidth(1), ratio), expected->value_column);
}

TEST(DesignScale, AtScaleTwoTheFiguresDouble) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_SCALE_FACTOR", "2");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  const restart::testing::TextRun child = restart::testing::RunForText(
      QCoreApplication::applicationFilePath(),
      {"--gtest_filter=DesignScale.ClientAndColumnsInDevicePixels"}, environment);
  ASSERT_EQ(child.exit.failure, "");
  const QString output = child.out + child.err;
  EXPECT_EQ(child.exit.status, 0) << output.toStdString();
  EXPECT_TRUE(output.contains("devicePixelRatio 2\n")) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}

}  // namespace
