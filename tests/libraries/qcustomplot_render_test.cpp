// A profile drawn with QCustomPlot as the window will draw one, offscreen,
// and saved through QCustomPlot's own savePng and savePdf (Qt Print
// Support's PDF engine): the PNG at the size asked for, with a rising series
// drawn as a line that rises; the PDF one page of the size asked for, in
// points, holding its title, axis labels and ticks as text.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPen>
#include <QSharedPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qcustomplot.h"
#include "tests/libraries/red_line.h"
#include "tests/support/pdf_text.h"

namespace {

using restart::testing::FindRedLine;
using restart::testing::LinePixels;
using restart::testing::PdfPageSizes;
using restart::testing::PdfTextItems;

const QColor kLineColour(255, 0, 0);
const char kTitle[] = "Soil water, layer profile";

// Layer against value, rising, in a colour nothing else of the plot uses,
// with a title, labels and round ticks (0 to 100 by 20).
std::unique_ptr<QCustomPlot> ProfilePlot() {
  auto plot = std::make_unique<QCustomPlot>();
  plot->resize(400, 300);
  QCPGraph* graph = plot->addGraph();
  for (int layer = 1; layer <= 10; ++layer) graph->addData(layer, layer * layer);
  graph->setPen(QPen(kLineColour, 4));
  plot->xAxis->setLabel(QStringLiteral("Layer"));
  plot->yAxis->setLabel(QStringLiteral("Water (mm)"));
  plot->xAxis->setRange(0, 11);
  plot->yAxis->setRange(0, 100);
  QSharedPointer<QCPAxisTickerFixed> ticker(new QCPAxisTickerFixed);
  ticker->setTickStep(20);
  plot->yAxis->setTicker(ticker);
  plot->plotLayout()->insertRow(0);
  plot->plotLayout()->addElement(0, 0, new QCPTextElement(plot.get(), QString::fromUtf8(kTitle)));
  return plot;
}

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The image is the size asked for times the scale, whatever the widget's.
TEST(QCustomPlotRender, SavesAPngOfTheSizeAskedFor) {
  struct Case {
    int width;
    int height;
    double scale;
    QSize pixels;
  } const cases[] = {
      {400, 300, 1.0, {400, 300}},
      {640, 480, 1.0, {640, 480}},  // larger than the widget
      {400, 300, 2.0, {800, 600}},  // a high-resolution copy
      {0, 0, 1.0, {400, 300}},      // the widget's own size
  };
  const auto plot = ProfilePlot();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                 std::to_string(c.scale));
    const QString path = folder.filePath(QStringLiteral("profile.png"));
    ASSERT_TRUE(plot->savePng(path, c.width, c.height, c.scale));
    EXPECT_TRUE(Bytes(path).startsWith("\x89PNG\r\n\x1a\n"));
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), c.pixels);
    const LinePixels line = FindRedLine(image);
    // A line 4 pixels wide across most of the plot; a blank or clipped
    // drawing has few such pixels.
    EXPECT_GT(line.count, 300 * c.scale * c.scale);
    // Higher on the right: a smaller distance from the top.
    EXPECT_LT(line.right_mean_y + 20 * c.scale, line.left_mean_y);
  }
}

TEST(QCustomPlotRender, SavesAVectorPdfWithItsText) {
  const auto plot = ProfilePlot();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("profile.pdf"));
  ASSERT_TRUE(plot->savePdf(path, 500, 350, QCP::epAllowCosmetic, QStringLiteral("restart-reader"),
                            QString::fromUtf8(kTitle)));
  const QByteArray pdf = Bytes(path);
  ASSERT_TRUE(pdf.startsWith("%PDF-")) << pdf.left(20).toStdString();
  EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));

  // One page, of the size asked for in points.
  const std::vector<QSizeF> pages = PdfPageSizes(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_DOUBLE_EQ(pages[0].width(), 500);
  EXPECT_DOUBLE_EQ(pages[0].height(), 350);

  // The words as text, not as outlines or a picture: a reader finds and
  // copies them.
  const QStringList items = PdfTextItems(pdf);
  for (const char* text : {kTitle, "Layer", "Water (mm)", "0", "20", "40", "60", "80", "100"}) {
    EXPECT_TRUE(items.contains(QString::fromUtf8(text)))
        << text << " is not among: " << items.join(QStringLiteral(" | ")).toStdString();
  }
}

}  // namespace
