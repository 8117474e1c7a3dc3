// A profile drawn with Qt Charts as the window will draw one, offscreen:
// into an image, and as SVG through Qt SVG's generator, read back with its
// renderer. A rising series must come out as a line that rises.

#include <QBuffer>
#include <QByteArray>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <memory>

#include "tests/libraries/red_line.h"

namespace {

using restart::testing::FindRedLine;
using restart::testing::LinePixels;

const QColor kLineColour(255, 0, 0);
const QSize kSize(400, 300);

// Layer against value, rising, in a colour nothing else of the chart uses.
std::unique_ptr<QChartView> ProfileView() {
  auto* series = new QLineSeries;
  for (int layer = 1; layer <= 10; ++layer) series->append(layer, layer * layer);
  series->setPen(QPen(kLineColour, 4));
  auto* chart = new QChart;
  chart->addSeries(series);
  chart->createDefaultAxes();
  chart->legend()->hide();
  chart->setTitle("soilw");
  chart->setAnimationOptions(QChart::NoAnimation);
  auto view = std::make_unique<QChartView>(chart);
  view->resize(kSize);
  // Shown, the view lays the chart out at its size (on the offscreen platform
  // nothing appears).
  view->show();
  return view;
}

void ExpectRisingLine(const QImage& image) {
  const LinePixels line = FindRedLine(image);
  // About 300 pixels of a line 4 wide; a blank or clipped drawing has few.
  EXPECT_GT(line.count, 400);
  // Higher on the right: a smaller distance from the top.
  EXPECT_LT(line.right_mean_y + 20, line.left_mean_y);
}

QImage BlankImage() {
  QImage image(kSize, QImage::Format_ARGB32);
  image.fill(Qt::white);
  return image;
}

TEST(ChartRender, IntoAnImage) {
  const auto view = ProfileView();
  QImage image = BlankImage();
  QPainter painter(&image);
  view->render(&painter);
  painter.end();
  ExpectRisingLine(image);
}

TEST(ChartRender, AsSvgThatReadsBack) {
  const auto view = ProfileView();
  QBuffer buffer;
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(kSize);
  generator.setViewBox(QRect(QPoint(0, 0), kSize));
  generator.setTitle("soilw profile");
  QPainter painter(&generator);
  view->render(&painter);
  painter.end();

  const QByteArray svg = buffer.data();
  EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
  EXPECT_TRUE(svg.contains("<title>soilw profile</title>"));
  EXPECT_TRUE(svg.contains("#ff0000"));

  QSvgRenderer renderer(svg);
  ASSERT_TRUE(renderer.isValid());
  QImage image = BlankImage();
  QPainter image_painter(&image);
  renderer.render(&image_painter);
  image_painter.end();
  ExpectRisingLine(image);
}

}  // namespace
