// The Profiles window on the real main window: what its series hold against
// the grid, bit for bit, as the grid changes; values a chart cannot place;
// runs added and refused; the saved pictures; a click on a point.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScatterSeries>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/open_dialog.h"
#include "app/profiles.h"
#include "restart/record/description_file.h"
#include "restart/record/state_description.h"
#include "app/qt_text.h"
#include "app/string_grid.h"
#include "restart/record/record_layout.h"
#include "restart/window/grid_layout.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_test_support.h"

namespace {

using namespace restart::testing;
using restart::kValueColumn;

// Thirds need 16 or 17 digits: the grid's texts are shorter than its bytes.
std::vector<std::uint64_t> ThirdsBits(double offset = 0) {
  std::vector<std::uint64_t> bits;
  for (int k = 0; k < restart::kValueCount; ++k) {
    bits.push_back(std::bit_cast<std::uint64_t>((k + 1) / 3.0 + offset));
  }
  return bits;
}

// Answers every message box that opens (the error dialog) with its first
// button, keeping its text, until it goes out of scope.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      texts.push_back(ToUtf8(box->text()));
      box->buttons().front()->click();
    });
    timer_.start(5);
  }
  std::vector<std::string> texts;

 private:
  QTimer timer_;
};

// The Profiles window as the program sees it: through Qt's meta-object
// calls, its symbols being the drawing module's own.
class Profiles {
 public:
  explicit Profiles(QWidget* window) : window_(window) {}
  QWidget* Window() const { return window_; }

  int CurrentGroup() const { return Get<int>("CurrentGroup"); }
  void SetCurrentGroup(int group) { Invoke("SetCurrentGroup", Q_ARG(int, group)); }
  void SetLogarithmic(bool on) { Invoke("SetLogarithmic", Q_ARG(bool, on)); }
  void ShowView(int view) { Invoke("ShowView", Q_ARG(int, view)); }
  void RemoveAddedRuns() { Invoke("RemoveAddedRuns"); }
  int AddedRunCount() const { return Get<int>("AddedRunCount"); }
  QString Note() const { return Get<QString>("Note"); }
  QString PointText(int layer) const {
    QString text;
    EXPECT_TRUE(QMetaObject::invokeMethod(window_, "PointText", Qt::DirectConnection,
                                          Q_RETURN_ARG(QString, text), Q_ARG(int, layer)));
    return text;
  }
  // "" when saved, else the reason.
  QString SaveImage(const QString& path) {
    QString error;
    EXPECT_TRUE(QMetaObject::invokeMethod(window_, "SaveImage", Qt::DirectConnection,
                                          Q_RETURN_ARG(QString, error), Q_ARG(QString, path)));
    return error;
  }
  QChart* ProfileChart() const {
    return window_->findChild<QChartView*>(QStringLiteral("profile_chart"))->chart();
  }
  void ClickButton(const QString& text) {
    for (QPushButton* button : window_->findChildren<QPushButton*>()) {
      if (button->text() == text) button->click();
    }
  }
  // The group's place in the list (headings left out), by its stem.
  int GroupOf(const std::string& stem) const {
    auto* list = window_->findChild<QListWidget*>(QStringLiteral("groups"));
    for (int row = 0; row < list->count(); ++row) {
      if (list->item(row)->text().trimmed() == ToQString(stem)) {
        return list->item(row)->data(Qt::UserRole).toInt();
      }
    }
    ADD_FAILURE() << "no group " << stem;
    return 0;
  }

 private:
  template <typename Result>
  Result Get(const char* method) const {
    Result result{};
    EXPECT_TRUE(QMetaObject::invokeMethod(window_, method, Qt::DirectConnection,
                                          QReturnArgument<Result>(QMetaType::fromType<Result>().name(), result)));
    return result;
  }
  template <typename... Arguments>
  void Invoke(const char* method, Arguments... arguments) {
    EXPECT_TRUE(QMetaObject::invokeMethod(window_, method, Qt::DirectConnection, arguments...));
  }

  QWidget* window_;
};

// The grid rows of the layers of `stem`, 1 to 10.
std::vector<int> RowsOf(const std::string& stem) {
  std::vector<int> rows;
  for (const int index : restart::BuiltInDescription().FindGroup(stem)->indices) {
    rows.push_back(restart::RowOfValue(index));
  }
  return rows;
}

class ProfilesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    SetProfilesModuleFolder(QStringLiteral(RESTART_PROFILES_DIR));
    previous_dialog_ = TOpenDialog::SetAnswerer([this](const TOpenDialogSettings& settings) {
      return settings.title == "Compare with file" ? compare_answer_ : read_answer_;
    });
    previous_messages_ = SetCommandMessageAnswerer([](const std::string&) {});
    previous_edits_ = SetUnsavedEditsAnswerer(
        [](const std::string&) { return restart::UnsavedEditsChoice::kDiscard; });
    WriteBytes(Path("read.rst"), FileOfBits(ThirdsBits()));
    Read("read.rst");
  }
  void TearDown() override {
    SetUnsavedEditsAnswerer(previous_edits_);
    SetCommandMessageAnswerer(previous_messages_);
    TOpenDialog::SetAnswerer(previous_dialog_);
    SetRunFilesAnswerer({});
    SetImageFileAnswerer({});
    TempFolderTest::TearDown();
  }

  void Read(const std::string& name) {
    read_answer_ = Name(name);
    form_.RestSelectClick(form_.RestSelect1);
  }
  void Compare(const std::string& name) {
    compare_answer_ = Name(name);
    form_.CompareClick();
  }
  TStringGrid& Grid() { return *form_.StringGrid1; }

  Profiles Open() { return Profiles(ShowProfiles(form_)); }
  // Lets the window follow what changed, as the event loop would.
  static void Settle() { QApplication::processEvents(); }

  // The series of `role` ("points", "read", "gaps", "line") of run `run`.
  static std::vector<QXYSeries*> SeriesOf(const Profiles& window, const char* role, int run) {
    std::vector<QXYSeries*> found;
    for (QAbstractSeries* series : window.ProfileChart()->series()) {
      if (series->objectName() == QLatin1String(role) && series->property("run").toInt() == run) {
        found.push_back(static_cast<QXYSeries*>(series));
      }
    }
    return found;
  }
  static QList<QPointF> PointsOf(const Profiles& window, const char* role, int run) {
    const std::vector<QXYSeries*> series = SeriesOf(window, role, run);
    return series.empty() ? QList<QPointF>() : series.front()->points();
  }
  // The bits of the value column for the rows of `stem`'s layers.
  std::vector<std::uint64_t> GridBitsOf(const std::string& stem) {
    std::vector<std::uint64_t> bits;
    for (const int row : RowsOf(stem)) {
      bits.push_back(*Grid().Cells().ValueBits(kValueColumn, row));
    }
    return bits;
  }
  static std::vector<std::uint64_t> XBits(const QList<QPointF>& points) {
    std::vector<std::uint64_t> bits;
    for (const QPointF& point : points) bits.push_back(std::bit_cast<std::uint64_t>(point.x()));
    return bits;
  }

  TForm1 form_;

 private:
  std::optional<std::string> read_answer_;
  std::optional<std::string> compare_answer_;
  TOpenDialog::Answerer previous_dialog_;
  CommandMessageAnswerer previous_messages_;
  UnsavedEditsAnswerer previous_edits_;
};

TEST_F(ProfilesTest, TheListHoldsTheTwentyOneGroupsUnderTheirHeadings) {
  Profiles window = Open();
  EXPECT_EQ(window.GroupOf("soilw"), 0);
  EXPECT_EQ(window.GroupOf("NO3"), 20);
  auto* list = window.Window()->findChild<QListWidget*>(QStringLiteral("groups"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 21 + 4);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("water"));
  EXPECT_EQ(window.CurrentGroup(), 0);
  EXPECT_EQ(window.ProfileChart()->title(), QStringLiteral("soilw"));
  // Down passes the heading "carbon"; Up from the top stays.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(window.CurrentGroup(), window.GroupOf("cwdc"));
  QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(window.CurrentGroup(), 0);
  // A notch of the wheel towards the user is the next group.
  QWheelEvent wheel(QPointF(5, 5), list->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(list->viewport(), &wheel);
  EXPECT_EQ(window.CurrentGroup(), 1);
}

TEST_F(ProfilesTest, EachPointIsTheGridsValueBitForBitThroughAnEditAndItsUndo) {
  Profiles window = Open();
  for (const std::string stem : {"soilw", "litr2n", "NH4"}) {
    SCOPED_TRACE(stem);
    window.SetCurrentGroup(window.GroupOf(stem));
    const QList<QPointF> points = PointsOf(window, "points", 0);
    EXPECT_EQ(XBits(points), GridBitsOf(stem));
    ASSERT_EQ(points.size(), 10);
    for (int layer = 0; layer < 10; ++layer) EXPECT_EQ(points[layer].y(), layer + 1);  // layer 1 first
    EXPECT_TRUE(PointsOf(window, "read", 0).isEmpty());
  }
  auto* y_axis = qobject_cast<QValueAxis*>(window.ProfileChart()->axes(Qt::Vertical).front());
  ASSERT_NE(y_axis, nullptr);
  EXPECT_TRUE(y_axis->isReverse());  // layer 1 at the top

  window.SetCurrentGroup(window.GroupOf("soilw"));
  const std::vector<std::uint64_t> read = GridBitsOf("soilw");
  Grid().SetCell(kValueColumn, 3, "0.5");
  Settle();
  std::vector<std::uint64_t> edited = read;
  edited[2] = std::bit_cast<std::uint64_t>(0.5);
  EXPECT_EQ(XBits(PointsOf(window, "points", 0)), edited);
  // What was read, dashed, beneath the edit.
  EXPECT_EQ(XBits(PointsOf(window, "read", 0)), read);

  Grid().Undo();
  Settle();
  EXPECT_EQ(XBits(PointsOf(window, "points", 0)), read);
  EXPECT_TRUE(PointsOf(window, "read", 0).isEmpty());

  // A new read redraws it too.
  WriteBytes(Path("other.rst"), FileOfBits(ThirdsBits(10)));
  Read("other.rst");
  Settle();
  EXPECT_EQ(XBits(PointsOf(window, "points", 0)), GridBitsOf("soilw"));
  EXPECT_EQ(PointsOf(window, "points", 0).front().x(), 1 / 3.0 + 10);
}

// Row by row through soilw1..soilw10, on both axes.
TEST_F(ProfilesTest, ValuesAChartCannotPlaceAreGapsOrLeftOutAndSaidSo) {
  Profiles window = Open();
  const char* const texts[] = {"1", "nan", "inf", "0", "-2", "abc", "", "-inf", "3", "1e300"};
  for (int layer = 0; layer < 10; ++layer) Grid().SetCell(kValueColumn, layer + 1, texts[layer]);
  Settle();

  // Linear: NaN, the infinities, text and an empty cell are gaps, marked.
  EXPECT_EQ(PointsOf(window, "points", 0).size(), 5);
  const QList<QPointF> gaps = PointsOf(window, "gaps", 0);
  ASSERT_EQ(gaps.size(), 5);
  EXPECT_EQ(gaps[0].y(), 2);
  EXPECT_EQ(gaps[4].y(), 8);
  // The line breaks at each gap: 1 | 0 -2 | 3 1e300.
  std::vector<qsizetype> segments;
  for (const QXYSeries* line : SeriesOf(window, "line", 0)) {
    if (line->count() > 0) segments.push_back(line->count());
  }
  EXPECT_EQ(segments, (std::vector<qsizetype>{1, 2, 2}));
  EXPECT_NE(window.Note().indexOf(QStringLiteral("soilw2 in read.rst (nan)")), -1) << window.Note().toStdString();
  EXPECT_NE(window.Note().indexOf(QStringLiteral("soilw6 in read.rst (no number)")), -1);
  const QValueAxis* x_axis = qobject_cast<QValueAxis*>(window.ProfileChart()->axes(Qt::Horizontal).front());
  ASSERT_NE(x_axis, nullptr);
  EXPECT_TRUE(std::isfinite(x_axis->min()) && std::isfinite(x_axis->max()));
  EXPECT_LE(x_axis->min(), -2);
  EXPECT_GE(x_axis->max(), 1e300);

  // Logarithmic: zero and -2 are left out, and counted.
  window.SetLogarithmic(true);
  EXPECT_EQ(XBits(PointsOf(window, "points", 0)),
            (std::vector<std::uint64_t>{std::bit_cast<std::uint64_t>(1.0), std::bit_cast<std::uint64_t>(3.0),
                                        std::bit_cast<std::uint64_t>(1e300)}));
  EXPECT_EQ(PointsOf(window, "gaps", 0).size(), 5);
  EXPECT_NE(window.Note().indexOf(QStringLiteral("leaves out 2 values of zero or less")), -1);

  // Nothing at all to draw.
  for (int row = 1; row <= 10; ++row) Grid().SetCell(kValueColumn, row, "-1");
  Settle();
  EXPECT_TRUE(PointsOf(window, "points", 0).isEmpty());
  EXPECT_NE(window.Note().indexOf(QStringLiteral("leaves out 10 values")), -1);
  // The extremes of the doubles on a linear axis.
  window.SetLogarithmic(false);
  Grid().SetCell(kValueColumn, 1, "1.7976931348623157e308");
  Grid().SetCell(kValueColumn, 2, "-1.7976931348623157e308");
  Settle();
  x_axis = qobject_cast<QValueAxis*>(window.ProfileChart()->axes(Qt::Horizontal).front());
  EXPECT_TRUE(std::isfinite(x_axis->min()) && std::isfinite(x_axis->max()));
  EXPECT_EQ(PointsOf(window, "points", 0).size(), 10);
}

// Where the grid's description gives layer depths, they are the vertical axis.
TEST_F(ProfilesTest, LayerDepthsFromTheDescriptionAreTheVerticalAxis) {
  Grid().SetDescription(restart::ParseDescription(
      "[groups.soilw]\ndepths = [0.05, 0.15, 0.3, 0.5, 0.75, 1.0, 1.3, 1.6, 2.0, 2.5]\n", "test.toml"));
  Profiles window = Open();
  const QList<QPointF> points = PointsOf(window, "points", 0);
  ASSERT_EQ(points.size(), 10);
  EXPECT_EQ(points.front().y(), 0.05);
  EXPECT_EQ(points.back().y(), 2.5);
  auto* y_axis = qobject_cast<QValueAxis*>(window.ProfileChart()->axes(Qt::Vertical).front());
  EXPECT_EQ(y_axis->titleText(), QStringLiteral("Depth (m)"));
  EXPECT_TRUE(y_axis->isReverse());
  // Other groups have none: layer numbers.
  window.SetCurrentGroup(window.GroupOf("NH4"));
  EXPECT_EQ(PointsOf(window, "points", 0).back().y(), 10);
  EXPECT_EQ(y_axis->titleText(), QStringLiteral("Layer"));
}

TEST_F(ProfilesTest, TheFileComparedWithAndAddedRunsAreDrawnWithTheirNames) {
  std::vector<std::uint64_t> other = ThirdsBits();
  other[0] = std::bit_cast<std::uint64_t>(-1.25);
  WriteBytes(Path("other.rst"), FileOfBits(other));
  WriteBytes(Path("run7.rst"), FileOfBits(ThirdsBits(2)));
  Profiles window = Open();
  Compare("other.rst");
  Settle();
  EXPECT_EQ(PointsOf(window, "points", 1).front().x(), -1.25);

  SetRunFilesAnswerer([this] { return std::vector<std::string>{Name("run7.rst")}; });
  window.Window()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.Window()));
  window.ClickButton(QStringLiteral("&Add runs..."));
  EXPECT_EQ(window.AddedRunCount(), 1);
  std::vector<std::uint64_t> run7 = ThirdsBits(2);
  run7.resize(10);
  EXPECT_EQ(XBits(PointsOf(window, "points", 2)), run7);
  QStringList legend;
  QApplication::processEvents();
  for (QLegendMarker* marker : window.ProfileChart()->legend()->markers()) {
    if (marker->isVisible()) legend << marker->label();
  }
  EXPECT_EQ(legend, (QStringList{"read.rst", "other.rst", "run7.rst"}));
  // Each run in its own colour (Okabe and Ito's, black first), marker and
  // line, as the Python module's plots draw them.
  struct Style {
    QColor colour;
    QScatterSeries::MarkerShape marker;
    Qt::PenStyle line;
  } const styles[] = {
      {QColor(0x00, 0x00, 0x00), QScatterSeries::MarkerShapeCircle, Qt::SolidLine},
      {QColor(0xE6, 0x9F, 0x00), QScatterSeries::MarkerShapeRectangle, Qt::DotLine},
      {QColor(0x00, 0x72, 0xB2), QScatterSeries::MarkerShapeTriangle, Qt::DashDotLine},
  };
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    auto* points = static_cast<QScatterSeries*>(SeriesOf(window, "points", run).front());
    EXPECT_EQ(points->color(), styles[run].colour);
    EXPECT_EQ(points->markerShape(), styles[run].marker);
    for (QXYSeries* line : SeriesOf(window, "line", run)) {
      EXPECT_EQ(line->pen().color(), styles[run].colour);
      EXPECT_EQ(line->pen().style(), styles[run].line);
    }
  }
  // The tooltip of a point: the name, each run's exact text and the differences.
  EXPECT_EQ(window.PointText(1).toStdString(),
            "soilw1\nread.rst: 0.333333333333333\nother.rst: -1.25 (difference -1.58333333333333)\n"
            "run7.rst: 2.33333333333333 (difference 2)");

  // The pools: a bar per run.
  window.ShowView(1);
  auto* carbon = window.Window()->findChild<QChartView*>(QStringLiteral("pools_0"));
  ASSERT_NE(carbon, nullptr);
  ASSERT_EQ(carbon->chart()->series().size(), 1);
  const QList<QBarSet*> sets = static_cast<QAbstractBarSeries*>(carbon->chart()->series().front())->barSets();
  ASSERT_EQ(sets.size(), 3);
  EXPECT_EQ(sets[2]->label(), QStringLiteral("run7.rst"));
  EXPECT_EQ(sets[2]->color(), QColor(0x00, 0x72, 0xB2));
  // leaf: leafc, leafc_storage, leafc_transfer, values 13 to 15 (1-based),
  // the first pool, at the top.
  auto* pools = qobject_cast<QBarCategoryAxis*>(carbon->chart()->axes(Qt::Vertical).front());
  ASSERT_NE(pools, nullptr);
  EXPECT_EQ(pools->categories().back(), QStringLiteral("leaf"));
  EXPECT_EQ(pools->categories().front(), QStringLiteral("soil4"));
  EXPECT_EQ(sets[0]->at(pools->count() - 1), 13 / 3.0 + 14 / 3.0 + 15 / 3.0);

  window.RemoveAddedRuns();
  EXPECT_TRUE(SeriesOf(window, "points", 2).empty());
}

// Qt Charts cuts a name that has no room to "...". At the size the window
// opens with, and in a window too small for them (the page scrolls then),
// every pool's name shows whole, under a note too, which takes a line.
TEST_F(ProfilesTest, EveryPoolsNameShowsWholeAtAnySize) {
  Profiles window = Open();
  Grid().SetCell(kValueColumn, 1, "abc");  // soil water is no number: a note says so
  window.ShowView(1);
  window.Window()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.Window()));
  for (const QSize size : {window.Window()->size(), QSize(780, 520)}) {
    SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
    window.Window()->resize(size);
    Settle();
    for (int element = 0; element < 3; ++element) {
      SCOPED_TRACE(element);
      auto* view = window.Window()->findChild<QChartView*>(QStringLiteral("pools_%1").arg(element));
      ASSERT_NE(view, nullptr);
      auto* pools = qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Vertical).front());
      ASSERT_NE(pools, nullptr);
      QStringList shown;
      for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text != nullptr && text->isVisible()) {
          shown << text->toPlainText();
        }
      }
      for (const QString& name : pools->categories()) EXPECT_TRUE(shown.contains(name)) << name.toStdString();
    }
  }
}

TEST_F(ProfilesTest, ARunThatCannotBeReadIsRefusedWithItsMessage) {
  std::vector<std::uint64_t> ten = ThirdsBits();
  ten.resize(10);
  WriteBytes(Path("short.rst"), FileOfBits(ten));
  std::vector<std::uint64_t> longer = ThirdsBits();
  longer.push_back(0);
  WriteBytes(Path("long.rst"), FileOfBits(longer));
  fs::create_directory(Path("folder"));
  WriteBytes(Path("good.rst"), FileOfBits(ThirdsBits(1)));
  Profiles window = Open();
  SetRunFilesAnswerer([this] {
    return std::vector<std::string>{Name("short.rst"), Name("missing.rst"), Name("folder"),
                                    Name("long.rst"), Name("good.rst")};
  });
  BoxAnswerer boxes;
  window.ClickButton(QStringLiteral("&Add runs..."));
  const std::string expected[] = {
      Name("short.rst") + ": holds 10 values; expected exactly 361.",
      Name("missing.rst") + ": File not found.",
      Name("folder") + ": Access denied.",
      Name("long.rst") + ": Index Out of range Cell[Col=1 Row=362].",
  };
  ASSERT_EQ(boxes.texts.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(boxes.texts[i].substr(0, expected[i].size()), expected[i]);
  }
  EXPECT_EQ(window.AddedRunCount(), 1);
}

TEST_F(ProfilesTest, SavedPicturesOpenAndHoldTheGroupsName) {
  Profiles window = Open();
  window.Window()->resize(700, 500);
  window.SetCurrentGroup(window.GroupOf("soil3c"));
  ASSERT_EQ(window.SaveImage(ToQString(Name("profile.png"))), QString());
  const QImage png(ToQString(Name("profile.png")));
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.text(QStringLiteral("Title")), QStringLiteral("soil3c"));

  ASSERT_EQ(window.SaveImage(ToQString(Name("profile.svg"))), QString());
  QSvgRenderer svg(ToQString(Name("profile.svg")));
  EXPECT_TRUE(svg.isValid());
  std::ifstream file(Path("profile.svg"));
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("<title>soil3c</title>"), std::string::npos);
  EXPECT_NE(text.str().find(">soil3c<"), std::string::npos);  // the chart's own title

  window.ShowView(1);
  ASSERT_EQ(window.SaveImage(ToQString(Name("pools.png"))), QString());
  EXPECT_EQ(QImage(ToQString(Name("pools.png"))).text(QStringLiteral("Title")), QStringLiteral("pools"));

  // Into a folder that is not there: a reason, and no file.
  EXPECT_FALSE(window.SaveImage(ToQString(Name("missing/pools.png"))).isEmpty());
  EXPECT_FALSE(fs::exists(Path("missing")));
}

TEST_F(ProfilesTest, ClickingAPointMakesItsCellCurrent) {
  form_.show();
  Profiles window = Open();
  window.Window()->resize(700, 500);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.Window()));
  window.SetCurrentGroup(window.GroupOf("litr1c"));
  Settle();
  auto* view = window.Window()->findChild<QChartView*>(QStringLiteral("profile_chart"));
  QXYSeries* points = SeriesOf(window, "points", 0).front();
  const QPointF layer4 = points->points()[3];
  const QPoint at = view->mapFromScene(window.ProfileChart()->mapToPosition(layer4, points));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(Grid().Row(), RowsOf("litr1c")[3]);
  EXPECT_EQ(Grid().Col(), kValueColumn);
}

TEST_F(ProfilesTest, CtrlPOpensOneWindowAndEscClosesIt) {
  form_.show();
  form_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  form_.RestSelect1->setFocus();  // Ctrl+P reaches from anywhere in the window
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
  QWidget* window = OpenProfilesWindow(form_);
  ASSERT_NE(window, nullptr);
  // The list has the focus, so that Up and Down change the group at once.
  auto* list = window->findChild<QListWidget*>(QStringLiteral("groups"));
  EXPECT_EQ(window->focusWidget(), list);
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(ShowProfiles(form_), window);
  QPointer<QWidget> closing(window);
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closing.isNull());
  EXPECT_EQ(OpenProfilesWindow(form_), nullptr);
}

}  // namespace
