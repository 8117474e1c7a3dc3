/*
 * Implements the Profiles window, a top-level window over the main window with two tabs: a profile
 * chart of one ten-layer group, each run drawn as markers joined by lines down the layers, and bar
 * charts of pool totals per element. Everything it shows comes from its Host: groups and pools
 * once at construction, the grid's and compared file's runs again after each change the host
 * reports, which a zero-delay timer gathers into one RedrawNow. Runs are drawn in DrawnRuns order
 * (grid, compared, added), and that position picks each run's style. The profile chart keeps its
 * series and axes and only refills points; the pools charts are rebuilt whole, and only while
 * their tab is shown.
 */
#include "app/profiles/profiles_window.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QLogValueAxis>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScatterSeries>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/qt_text.h"
#include "restart/window/run_styles.h"

namespace {

using profiles::Group;
using profiles::Point;
using profiles::Run;

// Each run's colour, marker and line, as the module's plots draw them.
QColor ColourOf(int style) {
  // `style` is a run's position in DrawnRuns: 0 the grid, 1 the compared file when there is one,
  // then the added runs.
  const restart::RunColour colour = restart::RunStyleOf(static_cast<std::size_t>(style)).colour;
  return QColor(colour.red, colour.green, colour.blue);
}

QScatterSeries::MarkerShape ShapeOf(int style) {
  switch (restart::RunStyleOf(static_cast<std::size_t>(style)).marker) {
    case restart::RunMarker::kCircle:
      return QScatterSeries::MarkerShapeCircle;
    case restart::RunMarker::kSquare:
      return QScatterSeries::MarkerShapeRectangle;
    case restart::RunMarker::kTriangle:
      return QScatterSeries::MarkerShapeTriangle;
    case restart::RunMarker::kDiamond:
      return QScatterSeries::MarkerShapeRotatedRectangle;
    case restart::RunMarker::kStar:
      return QScatterSeries::MarkerShapeStar;
    case restart::RunMarker::kPentagon:
      return QScatterSeries::MarkerShapePentagon;
  }
  // Reached only for a marker value outside the cases above.
  return QScatterSeries::MarkerShapeCircle;
}

Qt::PenStyle LineOf(int style) {
  switch (restart::RunStyleOf(static_cast<std::size_t>(style)).line) {
    case restart::RunLine::kSolid:
      return Qt::SolidLine;
    case restart::RunLine::kDotted:
      return Qt::DotLine;
    case restart::RunLine::kDashDotted:
      return Qt::DashDotLine;
  }
  return Qt::SolidLine;
}

// Indexed by Pool::element, 0 to 2.
const char* const kElementTitles[] = {"Carbon", "Nitrogen", "Water"};

// The series' roles, as object names: what tests and the hover look for.
constexpr char kPointsName[] = "points";
constexpr char kLineName[] = "line";
constexpr char kReadName[] = "read";
constexpr char kGapsName[] = "gaps";

// Only a present, finite value is drawn, and on a logarithmic axis only a positive one: 0 or -3 is
// drawable on the linear axis but not on the log one.
bool Drawable(const Point& point, bool logarithmic) {
  return point.present && std::isfinite(point.value) && (!logarithmic || point.value > 0);
}

// A range that shows every value in [lo, hi] with a margin, never NaN or
// infinite itself, also for the extremes of the doubles.
std::pair<double, double> LinearRange(double lo, double hi) {
  // lo > hi means nothing was taken (DrawProfile starts from +inf and -inf) and gives a default
  // range. The pad is hi*0.05 - lo*0.05 so it stays finite where hi - lo would overflow: for lo =
  // -max and hi = max it is 0.1*max, and the ends are clamped back to ±max. Equal values pad by a
  // tenth of their size, or by 1 at zero: 5 gives [4.5, 5.5], 0 gives [-1, 1].
  if (lo > hi) return {0, 1};
  double pad = hi * 0.05 - lo * 0.05;
  if (pad == 0) pad = lo == 0 ? 1 : std::fabs(lo) * 0.1;
  const double max = std::numeric_limits<double>::max();
  return {std::max(-max, lo - pad), std::min(max, hi + pad)};
}

// Rounds out to whole decades: lo 0.03 and hi 450 give [0.01, 1000]. A decade that underflows to 0
// or overflows to infinity falls back to the value itself, a range still empty, as for lo = hi =
// 100, widens to [100, 1000], and no values give [1, 10].
std::pair<double, double> LogRange(double lo, double hi) {
  if (lo > hi) return {1, 10};
  double bottom = std::pow(10.0, std::floor(std::log10(lo)));
  double top = std::pow(10.0, std::ceil(std::log10(hi)));
  if (!(bottom > 0)) bottom = lo;
  if (!std::isfinite(top)) top = hi;
  if (bottom >= top) top = bottom * 10;
  return {bottom, top};
}

// Gives `series` these points; the same points again cost the chart nothing.
void Refill(QXYSeries* series, const QList<QPointF>& points) {
  // The count is checked first, so the full comparison runs only when the sizes match.
  if (series->count() == points.size() && series->points() == points) return;
  series->replace(points);
}

}  // namespace

// Parented to the main window but flagged Qt::Window: a window of its own that the main window
// still deletes, and that deletes itself when closed. Its object name is the one
// OpenProfilesWindow searches for.
TProfilesWindow::TProfilesWindow(std::unique_ptr<profiles::Host> host)
    : QWidget(host->MainWindow(), Qt::Window), host_(std::move(host)) {
  setObjectName(QStringLiteral("profiles_window"));
  setWindowTitle(QStringLiteral("Profiles"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Groups and pools are read once; the grid and compared runs are read again on each redraw.
  groups_ = host_->Groups();
  pools_ = host_->Pools();
  grid_ = host_->GridRun();
  compared_ = host_->ComparedRun();

  views_ = new QTabWidget(this);
  auto* profile_page = new QWidget;
  group_list_ = new QListWidget(profile_page);
  group_list_->setObjectName(QStringLiteral("groups"));
  // Wide enough for the longest heading plus a margin for the indent and scroll bar.
  group_list_->setFixedWidth(group_list_->fontMetrics().horizontalAdvance(QStringLiteral("mineral nitrogen")) + 40);
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    // A heading item goes before the first group of each heading, relying on Groups() listing each
    // heading's groups together. Headings carry -1 in UserRole and group items their index in
    // groups_, which the handler below checks to ignore headings.
    if (g == 0 || groups_[g].heading != groups_[g - 1].heading) {
      auto* heading = new QListWidgetItem(ToQString(groups_[g].heading), group_list_);
      QFont bold = heading->font();
      bold.setBold(true);
      heading->setFont(bold);
      heading->setFlags(Qt::ItemIsEnabled);  // never current: Up and Down pass over it
      heading->setData(Qt::UserRole, -1);
    }
    auto* item = new QListWidgetItem(QStringLiteral("  ") + ToQString(groups_[g].stem), group_list_);
    item->setData(Qt::UserRole, static_cast<int>(g));
  }
  group_list_->installEventFilter(this);
  group_list_->viewport()->installEventFilter(this);
  connect(group_list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item != nullptr && item->data(Qt::UserRole).toInt() >= 0) {
      SetCurrentGroup(item->data(Qt::UserRole).toInt());
    }
  });

  profile_chart_ = new QChart;
  profile_chart_->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  profile_chart_->legend()->setAlignment(Qt::AlignBottom);
  // Kept from draw to draw, as the series are: only their points change.
  linear_x_ = new QValueAxis;
  linear_x_->setLabelFormat(QStringLiteral("%g"));
  linear_x_->setTitleText(QStringLiteral("Value"));
  log_x_ = new QLogValueAxis;
  log_x_->setBase(10);
  log_x_->setLabelFormat(QStringLiteral("%g"));
  log_x_->setTitleText(QStringLiteral("Value"));
  y_axis_ = new QValueAxis;
  y_axis_->setReverse(true);  // layer 1, the top layer, at the top
  // The linear axis starts attached; UseXAxis swaps it with the log one.
  x_axis_ = linear_x_;
  profile_chart_->addAxis(x_axis_, Qt::AlignBottom);
  profile_chart_->addAxis(y_axis_, Qt::AlignLeft);
  profile_view_ = new QChartView(profile_chart_, profile_page);
  profile_view_->setObjectName(QStringLiteral("profile_chart"));
  profile_view_->setRenderHint(QPainter::Antialiasing);
  note_ = new QLabel(profile_page);
  note_->setObjectName(QStringLiteral("note"));
  note_->setWordWrap(true);
  auto* chart_column = new QVBoxLayout;
  chart_column->addWidget(profile_view_, 1);
  chart_column->addWidget(note_);
  auto* profile_layout = new QHBoxLayout(profile_page);
  profile_layout->addWidget(group_list_);
  profile_layout->addLayout(chart_column, 1);
  views_->addTab(profile_page, QStringLiteral("Profi&les"));

  pools_page_ = new QWidget;
  auto* pools_layout = new QGridLayout(pools_page_);
  // One chart per element; DrawPools adds their series and axes.
  for (int element = 0; element < 3; ++element) {
    auto* chart = new QChart;
    chart->setTitle(QString::fromLatin1(kElementTitles[element]));
    chart->setMargins(QMargins(4, 4, 4, 4));
    // One legend for the three, under the last: the runs are the same.
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setVisible(element == 2);
    pool_views_[element] = new QChartView(chart, pools_page_);
    pool_views_[element]->setObjectName(QStringLiteral("pools_%1").arg(element));
    pool_views_[element]->setRenderHint(QPainter::Antialiasing);
  }
  pools_layout->addWidget(pool_views_[0], 0, 0);
  pools_layout->addWidget(pool_views_[1], 0, 1);
  pools_layout->addWidget(pool_views_[2], 1, 0, 1, 2);
  pools_layout->setRowStretch(0, 4);
  pools_layout->setRowStretch(1, 1);
  // Room for each pool's name, a line of height, beside each chart's title
  // and value axis: 17 pools above, 3 below. Where the window has less room
  // the page scrolls.
  const int line = QFontMetrics(font()).lineSpacing();
  pools_layout->setRowMinimumHeight(0, 24 * line);
  pools_layout->setRowMinimumHeight(1, 9 * line);
  pools_note_ = new QLabel(pools_page_);
  pools_note_->setWordWrap(true);
  pools_layout->addWidget(pools_note_, 2, 0, 1, 2);
  auto* pools_scroll = new QScrollArea;
  pools_scroll->setFrameShape(QFrame::NoFrame);
  pools_scroll->setWidgetResizable(true);
  pools_scroll->setWidget(pools_page_);
  views_->addTab(pools_scroll, QStringLiteral("P&ools"));
  connect(views_, &QTabWidget::currentChanged, this, [this](int view) {
    // The log checkbox affects only the profile chart, so it is disabled on the pools tab; pools
    // left stale by redraws while hidden are drawn on switching to them.
    log_axis_->setEnabled(view == 0);
    if (view == 1 && pools_stale_) DrawPools();
  });

  log_axis_ = new QCheckBox(QStringLiteral("Lo&garithmic values"), this);
  connect(log_axis_, &QCheckBox::toggled, this, &TProfilesWindow::SetLogarithmic);
  auto* add_runs = new QPushButton(QStringLiteral("&Add runs..."), this);
  connect(add_runs, &QPushButton::clicked, this, &TProfilesWindow::AskForRuns);
  remove_runs_ = new QPushButton(QStringLiteral("&Remove added runs"), this);
  remove_runs_->setEnabled(false);
  connect(remove_runs_, &QPushButton::clicked, this, &TProfilesWindow::RemoveAddedRuns);
  auto* save = new QPushButton(QStringLiteral("&Save image..."), this);
  connect(save, &QPushButton::clicked, this, &TProfilesWindow::AskForImageFile);
  auto* copy = new QPushButton(QStringLiteral("&Copy image"), this);
  connect(copy, &QPushButton::clicked, this, &TProfilesWindow::CopyImage);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(log_axis_);
  buttons->addStretch(1);
  buttons->addWidget(add_runs);
  buttons->addWidget(remove_runs_);
  buttons->addWidget(save);
  buttons->addWidget(copy);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(views_, 1);
  layout->addLayout(buttons);

  // The copy key copies the image of the shown tab, as the Copy image button does.
  auto* copy_key = new QShortcut(QKeySequence::Copy, this);
  connect(copy_key, &QShortcut::activated, this, &TProfilesWindow::CopyImage);

  // Many changes come at once (a read changes 361 cells): one redraw.
  redraw_timer_ = new QTimer(this);
  // start() restarts a running timer, so every change reported in one pass of the event loop ends
  // in a single RedrawNow.
  redraw_timer_->setSingleShot(true);
  redraw_timer_->setInterval(0);
  connect(redraw_timer_, &QTimer::timeout, this, &TProfilesWindow::RedrawNow);
  // The host keeps this callback until the destructor replaces it with an empty one.
  host_->OnChange([this] { ScheduleRedraw(); });

  // Draws the first group and selects it in the list; with no groups nothing is drawn.
  SetCurrentGroup(0);
  group_list_->setFocus(Qt::OtherFocusReason);
  PlaceBesideMainWindow();
}

TProfilesWindow::~TProfilesWindow() {
  // No more calls from the grid into a window half gone.
  if (host_) host_->OnChange({});
  // The chart owns the axis it shows; the other one is this window's.
  delete (x_axis_ == linear_x_ ? static_cast<QAbstractAxis*>(log_x_) : linear_x_);
}

// Sizes the window to at most 860 by 720, less the frame, within the main window's screen, then
// places it 8 pixels right of the main window, or left of it where the right has no room, or at
// the screen's left edge where neither fits. With a screen 1920 wide, a main window ending at x
// 1300 and an outer width of 870, the right side would end at 2178, so the window goes left.
void TProfilesWindow::PlaceBesideMainWindow() {
  QWidget* main = host_->MainWindow();
  const QScreen* screen = main != nullptr ? main->screen() : QGuiApplication::primaryScreen();
  const QRect room = screen->availableGeometry();
  // This window gets the frame the main window has (none before a window
  // manager framed it): the frame too must fit the screen.
  const QRect beside = main != nullptr ? main->frameGeometry() : QRect();
  const QSize frame = main != nullptr ? beside.size() - main->size() : QSize(0, 0);
  resize(std::min(860, room.width() - frame.width()), std::min(720, room.height() - frame.height()));
  if (main == nullptr) return;
  const QSize outer = size() + frame;
  constexpr int kGap = 8;
  int left = beside.right() + 1 + kGap;
  if (left + outer.width() > room.right() + 1) left = beside.left() - kGap - outer.width();
  if (left < room.left()) left = room.left();
  // The upper bound is at least room.top(), so std::clamp gets a valid range even when the window
  // is taller than the room; the top is then the room's top.
  const int top = std::clamp(beside.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
  move(left, top);
}

// An index out of range is ignored, so Up on the first group and Down on the last do nothing.
void TProfilesWindow::SetCurrentGroup(int group) {
  if (group < 0 || group >= static_cast<int>(groups_.size())) return;
  if (group != group_) {
    group_ = group;
    for (int row = 0; row < group_list_->count(); ++row) {
      QListWidgetItem* item = group_list_->item(row);
      // setCurrentItem emits currentItemChanged, which calls back in; group_ is already set by
      // then, so that call only draws.
      if (item->data(Qt::UserRole).toInt() == group && group_list_->currentItem() != item) {
        group_list_->setCurrentItem(item);
        break;
      }
    }
  }
  DrawProfile();
}

void TProfilesWindow::SetLogarithmic(bool logarithmic) {
  // Called directly, this keeps the checkbox in step; its toggled signal calls back in with the
  // same value, which sets logarithmic_ and draws, and this call then returns at the check below,
  // so one draw results.
  if (log_axis_->isChecked() != logarithmic) log_axis_->setChecked(logarithmic);
  if (logarithmic_ == logarithmic) return;
  logarithmic_ = logarithmic;
  DrawProfile();
}

void TProfilesWindow::ShowView(int view) { views_->setCurrentIndex(view); }

QWidget* TProfilesWindow::ShownView() const {
  // The pools page itself rather than its scroll area, so an image holds the whole page, not just
  // the part scrolled into view.
  return views_->currentIndex() == 1 ? pools_page_ : static_cast<QWidget*>(profile_view_);
}

void TProfilesWindow::ScheduleRedraw() { redraw_timer_->start(); }

void TProfilesWindow::RedrawNow() {
  // Stopped in case this runs directly while a redraw is pending, so no second one follows.
  redraw_timer_->stop();
  grid_ = host_->GridRun();
  compared_ = host_->ComparedRun();
  RedrawViews();
}

void TProfilesWindow::RedrawViews() {
  DrawProfile();
  // The pools charts are rebuilt in full, so while hidden they are only marked stale.
  if (views_->currentIndex() == 1) {
    DrawPools();
  } else {
    pools_stale_ = true;
  }
}

std::vector<TProfilesWindow::DrawnRun> TProfilesWindow::DrawnRuns() const {
  // Pointers into grid_, compared_ and added_, valid until those change. Styles are positions:
  // without a comparison, two added runs get styles 1 and 2.
  std::vector<DrawnRun> runs{{&grid_, 0}};
  if (compared_) runs.push_back({&*compared_, 1});
  for (const Run& run : added_) runs.push_back({&run, static_cast<int>(runs.size())});
  return runs;
}

TProfilesWindow::RunSeries& TProfilesWindow::SeriesOfRun(std::size_t run) {
  // Series for every run index up to `run` are made on demand and kept; a run's index and style
  // are the same number.
  while (run_series_.size() <= run) {
    const int style = static_cast<int>(run_series_.size());
    const QColor colour = ColourOf(style);
    RunSeries series;
    series.read = new QLineSeries;
    // The read line is grey and dashed for the grid's colour, else a lighter shade of the run's
    // colour.
    QPen read_pen(colour == ColourOf(0) ? QColor(0x80, 0x80, 0x80) : colour.lighter(160), 1.5,
                  Qt::DashLine);
    series.read->setPen(read_pen);
    AddSeries(series.read, kReadName, style);
    series.points = new QScatterSeries;
    series.points->setMarkerShape(ShapeOf(style));
    series.points->setMarkerSize(9);
    series.points->setColor(colour);
    series.points->setBorderColor(colour.darker(150));
    series.gaps = new QScatterSeries;
    series.gaps->setMarkerShape(QScatterSeries::MarkerShapeStar);
    series.gaps->setMarkerSize(13);
    series.gaps->setColor(Qt::transparent);
    series.gaps->setBorderColor(colour);
    for (QScatterSeries* marks : {series.points, series.gaps}) {
      connect(marks, &QScatterSeries::clicked, this, &TProfilesWindow::PointClicked);
      connect(marks, &QScatterSeries::hovered, this, &TProfilesWindow::PointHovered);
    }
    // Every line the layers can break into (one between each two gaps),
    // before the markers, so that these lie over them and take the clicks.
    for (int k = 0; k < (profiles::kLayers + 1) / 2; ++k) {
      auto* line = new QLineSeries;
      line->setPen(QPen(colour, 2, LineOf(style)));
      AddSeries(line, kLineName, style);
      series.segments.push_back(line);
    }
    run_series_.push_back(series);
    AddSeries(run_series_.back().points, kPointsName, style);
    AddSeries(run_series_.back().gaps, kGapsName, style);
  }
  return run_series_[run];
}

// The "run" property holds the style, and each series attaches to whichever x axis is current.
// Only point markers show in the legend at first; DrawProfile shows a run's read marker while it
// has read points.
void TProfilesWindow::AddSeries(QXYSeries* series, const char* role, int style) {
  series->setObjectName(QString::fromLatin1(role));
  series->setProperty("run", style);
  profile_chart_->addSeries(series);
  series->attachAxis(x_axis_);
  series->attachAxis(y_axis_);
  // What was read shows in the legend only while there is something of it.
  const bool in_legend = role == std::string_view(kPointsName);
  for (QLegendMarker* marker : profile_chart_->legend()->markers(series)) marker->setVisible(in_legend);
}

void TProfilesWindow::DropRunSeries(std::size_t runs) {
  // Removes the series of runs no longer drawn, as after Remove added runs; each is taken out of
  // the chart and deleted.
  while (run_series_.size() > runs) {
    RunSeries& series = run_series_.back();
    std::vector<QXYSeries*> all{series.read, series.points, series.gaps};
    all.insert(all.end(), series.segments.begin(), series.segments.end());
    for (QXYSeries* each : all) {
      profile_chart_->removeSeries(each);
      delete each;
    }
    run_series_.pop_back();
  }
}

// Every series is detached from the old axis and attached to the new one. removeAxis hands the old
// axis back to this window, which keeps it for the next swap and deletes it in the destructor.
void TProfilesWindow::UseXAxis(bool logarithmic) {
  QAbstractAxis* wanted = logarithmic ? static_cast<QAbstractAxis*>(log_x_) : linear_x_;
  if (x_axis_ == wanted) return;
  for (QAbstractSeries* series : profile_chart_->series()) series->detachAxis(x_axis_);
  profile_chart_->removeAxis(x_axis_);
  x_axis_ = wanted;
  profile_chart_->addAxis(x_axis_, Qt::AlignBottom);
  for (QAbstractSeries* series : profile_chart_->series()) series->attachAxis(x_axis_);
}

void TProfilesWindow::DrawProfile() {
  // group_ is negative until a group is chosen, as when the host gave none.
  if (group_ < 0) return;
  const Group& group = groups_[static_cast<std::size_t>(group_)];
  QChart& chart = *profile_chart_;
  const QString title = ToQString(group.stem);
  if (chart.title() != title) chart.setTitle(title);
  UseXAxis(logarithmic_);

  // A layer's height: its depth in metres where the group has depths, else its number 1 to 10.
  const auto y_of = [&group](int layer) {
    return group.depths ? (*group.depths)[static_cast<std::size_t>(layer)] : layer + 1.0;
  };
  // Starting inverted, no drawable value leaves lo > hi, which the range helpers turn into default
  // ranges.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  int left_out = 0;
  QStringList gaps;
  // take() widens the extent with each value drawn, read points included, so the axis covers the
  // read line too.
  const auto take = [&](const Point& point) {
    if (!Drawable(point, logarithmic_)) return false;
    lo = std::min(lo, point.value);
    hi = std::max(hi, point.value);
    return true;
  };

  struct Pending {
    QList<QPointF> points;
    QList<QPointF> gaps;
    std::vector<QList<QPointF>> segments;
    QList<QPointF> read;
  };
  const std::vector<DrawnRun> runs = DrawnRuns();
  std::vector<Pending> pending(runs.size());
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Run& run = *runs[r].run;
    Pending& out = pending[r];
    QList<QPointF> segment;
    bool any_edited = false;
    // A drawn point joins the current segment; any other point closes it. Layers 1 to 3 drawn, 4
    // empty and 5 to 10 drawn give two segments of 3 and 6 points and one gap mark at layer 4.
    for (int layer = 0; layer < profiles::kLayers; ++layer) {
      const std::size_t row = static_cast<std::size_t>(group.rows[static_cast<std::size_t>(layer)]);
      // edited is filled only for the grid's run; the read line is built only when some layer of
      // this group is edited.
      any_edited = any_edited || (!run.edited.empty() && run.edited[row]);
      const Point& point = run.points[row];
      if (take(point)) {
        out.points.append(QPointF(point.value, y_of(layer)));
        segment.append(out.points.back());
        continue;
      }
      if (!segment.isEmpty()) out.segments.push_back(std::exchange(segment, {}));
      // A finite value left out can only be zero or less on the log axis: it is counted for the
      // note, not marked. Empty cells, text that is no number and NaN or infinite values are
      // marked and named in the note with their text, or "no number".
      if (point.present && std::isfinite(point.value)) {
        ++left_out;  // only a log axis leaves out a finite value
      } else {
        // x is a placeholder, set to the axis' left end once the range is known.
        out.gaps.append(QPointF(0, y_of(layer)));
        gaps << QStringLiteral("%1 in %2 (%3)")
                    .arg(ToQString(group.names[static_cast<std::size_t>(layer)]), ToQString(run.label),
                         point.present ? ToQString(point.text) : QStringLiteral("no number"));
      }
    }
    if (!segment.isEmpty()) out.segments.push_back(segment);
    if (any_edited) {
      for (int layer = 0; layer < profiles::kLayers; ++layer) {
        const Point& read = run.read[static_cast<std::size_t>(group.rows[static_cast<std::size_t>(layer)])];
        if (take(read)) out.read.append(QPointF(read.value, y_of(layer)));
      }
    }
  }

  // The axis changes only with the values' extent: each change lays out
  // its labels anew, the most of a redraw's cost.
  const std::array<double, 3> extent{lo, hi, logarithmic_ ? 1.0 : 0.0};
  if (extent != x_extent_) {
    x_extent_ = extent;
    if (logarithmic_) {
      const auto [bottom, top] = LogRange(lo, hi);
      log_x_->setRange(bottom, top);
    } else {
      const auto [left, right] = LinearRange(lo, hi);
      linear_x_->setRange(left, right);
      // Round ticks, where the range allows them.
      if (std::isfinite(right - left)) linear_x_->applyNiceNumbers();
    }
  }
  // Read after the range is set, so gap marks sit at the axis' left end.
  const double gap_x = logarithmic_ ? log_x_->min() : linear_x_->min();
  if (group.depths) {
    // Depths 0.05 to 2.0 pad by 0.0975, giving a top of -0.0475, clamped to 0, and a bottom of
    // 2.0975.
    const auto [top, bottom] = LinearRange(group.depths->front(), group.depths->back());
    y_axis_->setTickType(QValueAxis::TicksFixed);
    y_axis_->setRange(std::max(0.0, top), bottom);
    y_axis_->setLabelFormat(QStringLiteral("%g"));
    y_axis_->setTitleText(QStringLiteral("Depth (m)"));
  } else {
    // Layers are plotted at 1 to 10; half a layer of margin keeps the end markers off the edges,
    // with a tick at each layer.
    y_axis_->setRange(0.5, profiles::kLayers + 0.5);
    y_axis_->setTickType(QValueAxis::TicksDynamic);
    y_axis_->setTickAnchor(1);
    y_axis_->setTickInterval(1);
    y_axis_->setLabelFormat(QStringLiteral("%d"));
    y_axis_->setTitleText(QStringLiteral("Layer"));
  }

  // Surplus series go first; SeriesOfRun then makes any missing for new runs.
  DropRunSeries(runs.size());
  QLegend& legend = *chart.legend();
  bool legend_changed = false;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Pending& out = pending[r];
    RunSeries& series = SeriesOfRun(r);
    const QString label = ToQString(runs[r].run->label);
    if (series.points->name() != label) series.points->setName(label);
    const QString read_label = label + QStringLiteral(" as read");
    if (series.read->name() != read_label) series.read->setName(read_label);
    Refill(series.read, out.read);
    // Equality means the legend's read marker is out of step with whether read points exist.
    if (series.read_in_legend == out.read.isEmpty()) {
      series.read_in_legend = !out.read.isEmpty();
      for (QLegendMarker* marker : legend.markers(series.read)) marker->setVisible(series.read_in_legend);
      legend_changed = true;
    }
    // Segment lines not needed get no points, so a run with fewer breaks keeps no stale pieces.
    for (std::size_t k = 0; k < series.segments.size(); ++k) {
      Refill(series.segments[k], k < out.segments.size() ? out.segments[k] : QList<QPointF>());
    }
    Refill(series.points, out.points);
    // At the axis' edge: a gap's value has no place on it.
    QList<QPointF> marks = out.gaps;
    for (QPointF& mark : marks) mark.setX(gap_x);
    Refill(series.gaps, marks);
  }
  // A marker shown or hidden leaves the legend's layout as it was.
  if (legend_changed && legend.layout() != nullptr) legend.layout()->invalidate();

  QStringList notes;
  // One value left out gives "The logarithmic axis leaves out 1 value of zero or less."
  if (left_out > 0) {
    notes << QStringLiteral("The logarithmic axis leaves out %1 %2 of zero or less.")
                 .arg(left_out)
                 .arg(left_out == 1 ? QStringLiteral("value") : QStringLiteral("values"));
  }
  if (!gaps.isEmpty()) notes << QStringLiteral("Not drawn (marked at the axis): ") + gaps.join(QStringLiteral(", ")) + u'.';
  // Kept for Note().
  note_text_ = notes.join(u' ');
  note_->setText(note_text_);
  note_->setVisible(!note_text_.isEmpty());
}

void TProfilesWindow::DrawPools() {
  // Every call rebuilds each pools chart: all series and axes are removed and deleted, then made
  // anew.
  pools_stale_ = false;
  const std::vector<DrawnRun> runs = DrawnRuns();
  std::vector<std::vector<double>> totals;
  for (const DrawnRun& run : runs) totals.push_back(host_->PoolTotals(*run.run));
  QStringList not_drawn;
  for (int element = 0; element < 3; ++element) {
    QChart& chart = *pool_views_[element]->chart();
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes()) {
      chart.removeAxis(axis);
      delete axis;
    }
    QStringList categories;
    std::vector<std::size_t> members;
    // Bottom up, as horizontal bars go: the first pool at the top.
    for (std::size_t p = pools_.size(); p-- > 0;) {
      if (pools_[p].element != element) continue;
      categories << ToQString(pools_[p].name);
      members.push_back(p);
    }
    auto* series = new QHorizontalBarSeries;
    // Starting at 0 keeps zero in the range; the axis starts at 0 unless a total is negative.
    double lo = 0;
    double hi = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      auto* set = new QBarSet(ToQString(runs[r].run->label));
      set->setColor(ColourOf(runs[r].style));
      set->setBorderColor(ColourOf(runs[r].style).darker(150));
      for (const std::size_t p : members) {
        const double total = totals[r][p];
        // A NaN or infinite total is drawn as a bar of 0 and listed in the note with its text from
        // ValueText.
        if (!std::isfinite(total)) {
          not_drawn << QStringLiteral("%1 %2 in %3 (%4)")
                           .arg(ToQString(pools_[p].name), QString::fromLatin1(kElementTitles[element]).toLower(),
                                ToQString(runs[r].run->label), ToQString(host_->ValueText(total)));
          set->append(0);
          continue;
        }
        set->append(total);
        lo = std::min(lo, total);
        hi = std::max(hi, total);
      }
      // members and totals are copied into the handler, so the tooltip shows this draw's values;
      // `index` is the bar's category, an index into members.
      connect(set, &QBarSet::hovered, this, [this, set, members, element, r, totals](bool state, int index) {
        if (!state) {
          QToolTip::hideText();
          return;
        }
        const std::size_t p = members[static_cast<std::size_t>(index)];
        QToolTip::showText(QCursor::pos(),
                           QStringLiteral("%1 %2\n%3: %4")
                               .arg(ToQString(pools_[p].name),
                                    QString::fromLatin1(kElementTitles[element]).toLower(),
                                    set->label(), ToQString(host_->ValueText(totals[r][p]))),
                           pool_views_[element]);
      });
      series->append(set);
    }
    chart.addSeries(series);
    auto* category_axis = new QBarCategoryAxis;
    category_axis->append(categories);
    // Seventeen pools: a smaller face keeps every name whole. Qt Charts
    // would cut a name to "..." wherever its text box (taller than its
    // letters) is taller than the bar's band; the page's room keeps the
    // letters apart.
    QFont small = category_axis->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    category_axis->setLabelsFont(small);
    category_axis->setTruncateLabels(false);
    auto* value_axis = new QValueAxis;
    const auto [left, right] = LinearRange(lo, hi);
    // With totals up to 12 and none negative, LinearRange gives [-0.6, 12.6] and the axis takes
    // [0, 12.6] before rounding.
    value_axis->setRange(lo < 0 ? left : 0, right);
    value_axis->setLabelFormat(QStringLiteral("%g"));
    if (std::isfinite(right - left)) value_axis->applyNiceNumbers();
    chart.addAxis(category_axis, Qt::AlignLeft);
    chart.addAxis(value_axis, Qt::AlignBottom);
    series->attachAxis(category_axis);
    series->attachAxis(value_axis);
  }
  const QString note =
      not_drawn.isEmpty() ? QString() : QStringLiteral("Drawn as 0: ") + not_drawn.join(QStringLiteral(", ")) + u'.';
  pools_note_->setText(note);
  pools_note_->setVisible(!note.isEmpty());
}

// Finds the layer whose height lies nearest `y` and returns it 1-based; ties go to the upper
// layer. Without depths, y 3.4 gives layer 3. Only marker events call it, and markers exist only
// once a group has been drawn, so group_ is valid.
int TProfilesWindow::LayerAt(double y) const {
  const Group& group = groups_[static_cast<std::size_t>(group_)];
  int best = 0;
  for (int layer = 1; layer < profiles::kLayers; ++layer) {
    const auto y_of = [&group](int at) {
      return group.depths ? (*group.depths)[static_cast<std::size_t>(at)] : at + 1.0;
    };
    if (std::fabs(y_of(layer) - y) < std::fabs(y_of(best) - y)) best = layer;
  }
  return best + 1;
}

QString TProfilesWindow::PointText(int layer) const {
  // `layer` is 1-based; anything outside 1 to 10, or no group, gives empty text.
  if (group_ < 0 || layer < 1 || layer > profiles::kLayers) return {};
  const Group& group = groups_[static_cast<std::size_t>(group_)];
  const std::size_t index = static_cast<std::size_t>(layer - 1);
  const std::size_t row = static_cast<std::size_t>(group.rows[index]);
  QStringList lines{ToQString(group.names[index])};
  const auto text_of = [](const Point& point) {
    return point.text.empty() ? QStringLiteral("(empty)") : ToQString(point.text);
  };
  const Point& mine = grid_.points[row];
  for (const DrawnRun& drawn : DrawnRuns()) {
    const Run& run = *drawn.run;
    const Point& point = run.points[row];
    QString line = ToQString(run.label) + QStringLiteral(": ") + text_of(point);
    // A run other than the grid shows its difference from the grid's value when both have numbers:
    // 3.0 against the grid's 2.5 adds a difference of 0.5, written by ValueText.
    if (drawn.run != &grid_ && point.present && mine.present) {
      line += QStringLiteral(" (difference ") + ToQString(host_->ValueText(point.value - mine.value)) + u')';
    }
    lines << line;
    // An edited grid cell adds a line with the value of its baseline.
    if (!run.edited.empty() && run.edited[row]) {
      lines << ToQString(run.label) + QStringLiteral(" as read: ") + text_of(run.read[row]);
    }
  }
  return lines.join(u'\n');
}

void TProfilesWindow::PointHovered(const QPointF& point, bool state) {
  if (!state) {
    QToolTip::hideText();
    return;
  }
  // Only y matters: every run's marker for a layer sits at the same height, and gap marks all
  // share the axis' edge.
  QToolTip::showText(QCursor::pos(), PointText(LayerAt(point.y())), profile_view_);
}

void TProfilesWindow::PointClicked(const QPointF& point) {
  if (group_ < 0) return;
  const Group& group = groups_[static_cast<std::size_t>(group_)];
  // Makes the grid's value cell of that layer current.
  host_->MakeCurrent(group.rows[static_cast<std::size_t>(LayerAt(point.y()) - 1)]);
}

QString TProfilesWindow::Note() const { return note_text_; }

void TProfilesWindow::AddRuns(std::vector<Run> runs) {
  for (Run& run : runs) added_.push_back(std::move(run));
  // Remove is enabled only while there are added runs.
  remove_runs_->setEnabled(!added_.empty());
  RedrawViews();
}

void TProfilesWindow::RemoveAddedRuns() {
  added_.clear();
  remove_runs_->setEnabled(false);
  RedrawViews();
}

void TProfilesWindow::AskForRuns() {
  // The host is asked for no more files than still fit under kMaxAddedRuns; with none left the
  // user is told so instead of being shown a dialog.
  const int room = kMaxAddedRuns - static_cast<int>(added_.size());
  if (room <= 0) {
    host_->ReportFailure("At most " + std::to_string(kMaxAddedRuns) +
                         " runs can be added; remove the added runs first");
    return;
  }
  std::vector<Run> runs = host_->AddRuns(this, room);
  if (!runs.empty()) AddRuns(std::move(runs));
}

QString TProfilesWindow::ImageTitle() const {
  // Names the image "pools" on the pools tab, else after the group's stem.
  if (views_->currentIndex() == 1 || group_ < 0) return QStringLiteral("pools");
  return ToQString(groups_[static_cast<std::size_t>(group_)].stem);
}

QImage TProfilesWindow::Image() const {
  QImage image = ShownView()->grab().toImage();
  // The title goes into the image's text, which a PNG keeps as metadata.
  image.setText(QStringLiteral("Title"), ImageTitle());
  return image;
}

QString TProfilesWindow::SaveImage(const QString& path) {
  // Returns an empty string on success, else the reason. Any name not ending in .svg, in any case,
  // is written as PNG.
  QWidget* view = ShownView();
  // A failed save leaves whatever the file held before.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    // The SVG takes the view's size in pixels as its size and view box, and the view renders
    // itself into it.
    svg.setSize(view->size());
    svg.setViewBox(QRect(QPoint(0, 0), view->size()));
    svg.setTitle(ImageTitle());
    svg.setDescription(QStringLiteral("Restart Reader: ") + ImageTitle());
    QPainter painter;
    if (!painter.begin(&svg)) {
      // cancelWriting discards what was written, leaving the target file as it was.
      file.cancelWriting();
      return QStringLiteral("The SVG image could not be made");
    }
    view->render(&painter);
    painter.end();
  } else if (!Image().save(&file, "PNG")) {
    file.cancelWriting();
    return QStringLiteral("The PNG image could not be made");
  }
  if (!file.commit()) return file.errorString();
  return {};
}

void TProfilesWindow::AskForImageFile() {
  const std::optional<std::string> path = host_->ChooseImageFile(this);
  if (!path) return;
  const QString error = SaveImage(ToQString(*path));
  // Save failures go to the host's error dialog with the path in front.
  if (!error.isEmpty()) host_->ReportFailure(*path + ": " + ToUtf8(error));
}

void TProfilesWindow::CopyImage() { QApplication::clipboard()->setImage(Image()); }

void TProfilesWindow::keyPressEvent(QKeyEvent* event) {
  // Esc closes, as it closes a dialog, from whatever control has the focus.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TProfilesWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == group_list_ && event->type() == QEvent::KeyPress) {
    // Over the headings, from group to group.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      // SetCurrentGroup ignores steps past either end, and the key is consumed so the list's own
      // handling never lands on a heading.
      SetCurrentGroup(group_ + (key == Qt::Key_Up ? -1 : 1));
      return true;
    }
  }
  if (watched == group_list_->viewport() && event->type() == QEvent::Wheel) {
    // The wheel over the list changes the group, a notch a group.
    wheel_pending_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
    // angleDelta counts 120 per notch, and smaller steps, as touchpads send, add up: three of 40
    // make one change. Turning up moves to the previous group, and the event is consumed so the
    // list does not scroll.
    while (std::abs(wheel_pending_) >= 120) {
      SetCurrentGroup(group_ + (wheel_pending_ > 0 ? -1 : 1));
      wheel_pending_ += wheel_pending_ > 0 ? -120 : 120;
    }
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

#ifdef RESTART_PROFILES_MODULE
// Exported only when built as the shared module; linked in, the entry point is an ordinary
// function.
#define RESTART_PROFILES_EXPORT Q_DECL_EXPORT
#else
#define RESTART_PROFILES_EXPORT
#endif

// Takes ownership of `host`; the window is made but not shown, which ShowProfiles does. Its name
// matches kOpenFunctionName, which LoadOpenFunction resolves.
extern "C" RESTART_PROFILES_EXPORT QWidget* RestartProfilesOpen(profiles::Host* host) {
  return new TProfilesWindow(std::unique_ptr<profiles::Host>(host));
}
