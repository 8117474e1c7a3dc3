// TProfilesWindow: the Profiles window. Its first view draws one ten-layer
// group at a time as a profile, layer 1 at the top, the values along the
// horizontal axis: the grid's values, what the last read or write left
// under any edited layer (dashed), the file the grid compares with, and up
// to 10 runs added. Its second view draws the pools' totals as bars, one bar
// per run. It follows the grid as the grid changes.
//
// Part of the drawing module (see profiles_host.h); the program reaches it
// only through profiles::OpenFunction.
#pragma once

#include <QWidget>

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/profiles/profiles_host.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;
class QAbstractAxis;
class QChart;
class QChartView;
class QLineSeries;
class QLogValueAxis;
class QScatterSeries;
class QValueAxis;
class QXYSeries;

class TProfilesWindow : public QWidget {
  Q_OBJECT

 public:
  // Runs added beside the grid's own and the file compared with.
  static constexpr int kMaxAddedRuns = 10;

  explicit TProfilesWindow(std::unique_ptr<profiles::Host> host);
  ~TProfilesWindow() override;

  // The program, its tests and benchmarks reach the window through Qt's
  // meta-object calls alone (QMetaObject::invokeMethod), never through its
  // symbols, which stay in the module.

  // The group drawn, by its place in the host's Groups() (the list's order
  // without its headings); -1 for none.
  Q_INVOKABLE int CurrentGroup() const { return group_; }
  Q_INVOKABLE void SetCurrentGroup(int group);

  Q_INVOKABLE void SetLogarithmic(bool logarithmic);
  // 0: the profiles, 1: the pools.
  Q_INVOKABLE void ShowView(int view);

  Q_INVOKABLE void RemoveAddedRuns();
  Q_INVOKABLE int AddedRunCount() const { return static_cast<int>(added_.size()); }

  // Redraws now what a change of the grid would redraw soon.
  Q_INVOKABLE void RedrawNow();

  // Saves the view shown as an image, its title kept with it (the PNG's
  // "Title" text, the SVG's title): .svg as SVG, anything else as PNG.
  // Replaces the file whole or not at all. Returns "" when saved, else the
  // reason.
  Q_INVOKABLE QString SaveImage(const QString& path);
  QImage Image() const;
  // What the picture is of: the group's stem, or "pools".
  Q_INVOKABLE QString ImageTitle() const;

  // The line under the profile that says what is not drawn.
  Q_INVOKABLE QString Note() const;
  // The text the tooltip of layer `layer` (1 to 10) of the group drawn
  // gives; what hovering its point shows.
  Q_INVOKABLE QString PointText(int layer) const;

 private:
  struct DrawnRun {
    const profiles::Run* run;
    int style;  // colour and marker
  };

  // The series of one run in the profile, made once and refilled.
  struct RunSeries {
    QLineSeries* read;  // what was read, under edits
    bool read_in_legend = false;
    std::vector<QLineSeries*> segments;  // the line, broken at each gap
    QScatterSeries* points;
    QScatterSeries* gaps;  // marks at the axis for values not drawn
  };

  std::vector<DrawnRun> DrawnRuns() const;
  RunSeries& SeriesOfRun(std::size_t run);
  void AddSeries(QXYSeries* series, const char* role, int style);
  void DropRunSeries(std::size_t runs);
  void UseXAxis(bool logarithmic);
  void ScheduleRedraw();
  void DrawProfile();
  void DrawPools();
  // The profile now, the pools now when shown, else when they next are.
  void RedrawViews();
  void PlaceBesideMainWindow();
  void AskForRuns();
  // Adds runs read by "Add runs...", which asks for no more than there is
  // room for.
  void AddRuns(std::vector<profiles::Run> runs);
  void AskForImageFile();
  void CopyImage();
  void PointClicked(const QPointF& point);
  void PointHovered(const QPointF& point, bool state);
  int LayerAt(double y) const;
  QWidget* ShownView() const;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  std::unique_ptr<profiles::Host> host_;
  std::vector<profiles::Group> groups_;
  std::vector<profiles::Pool> pools_;
  profiles::Run grid_;
  std::optional<profiles::Run> compared_;
  std::vector<profiles::Run> added_;
  int group_ = -1;
  bool logarithmic_ = false;
  bool pools_stale_ = true;
  int wheel_pending_ = 0;  // of a wheel turned less than a notch
  QString note_text_;

  QTabWidget* views_;
  QListWidget* group_list_;
  QChartView* profile_view_;
  QChart* profile_chart_;
  std::vector<RunSeries> run_series_;
  QAbstractAxis* x_axis_;  // linear_x_ or log_x_, whichever is in the chart
  QValueAxis* linear_x_;
  QLogValueAxis* log_x_;
  QValueAxis* y_axis_;
  // Lowest, highest, logarithmic: what the axis shows now; none at first.
  std::array<double, 3> x_extent_{std::numeric_limits<double>::quiet_NaN()};
  QCheckBox* log_axis_;
  QLabel* note_;
  QWidget* pools_page_;
  QChartView* pool_views_[3];
  QLabel* pools_note_;
  QPushButton* remove_runs_;
  QTimer* redraw_timer_;
};
