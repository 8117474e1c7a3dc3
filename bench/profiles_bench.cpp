// The Profiles window on the real (offscreen) main window with one full
// record read: opening it, redrawing after an edit of the group shown, and
// switching groups. Each time includes drawing the window anew, as the user
// would see it. Opening it the first time in a run also loads its drawing
// module (Qt Charts): that is the first_open_ms counter.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/open_dialog.h"
#include "app/profiles.h"
#include "app/string_grid.h"
#include "bench/record_file.h"
#include "restart/record/record_layout.h"
#include "restart/window/grid_layout.h"

namespace {

namespace fs = std::filesystem;

// The shown main window with a record read from a folder of its own.
class ReadWindow {
 public:
  ReadWindow() {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("restart-profiles-bench-" + std::to_string(random()));
    fs::create_directories(folder_);
    std::vector<double> values;
    for (int k = 0; k < restart::kValueCount; ++k) values.push_back((k + 1) / 3.0);
    restart::bench::WriteRecordFile(folder_ / "read.rst", values);
    const std::u8string path = (folder_ / "read.rst").u8string();
    TOpenDialog::SetAnswerer([path = std::string(path.begin(), path.end())](const TOpenDialogSettings&) {
      return path;
    });
    SetCommandMessageAnswerer([](const std::string&) {});
    SetProfilesModuleFolder(QStringLiteral(RESTART_PROFILES_DIR));
    form_.show();
    form_.RestSelectClick(form_.RestSelect1);
    Draw();
  }
  ~ReadWindow() {
    if (QWidget* window = OpenProfilesWindow(form_)) delete window;
    SetCommandMessageAnswerer({});
    TOpenDialog::SetAnswerer({});
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  TForm1& Form() { return form_; }
  TStringGrid& Grid() { return *form_.StringGrid1; }
  static void Draw() { QApplication::processEvents(); }

 private:
  fs::path folder_;
  TForm1 form_;
};

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The first open of a run, once: loading the module and Qt Charts.
double FirstOpenMs(ReadWindow& window) {
  static double first = -1;
  if (first < 0) {
    const auto start = std::chrono::steady_clock::now();
    ShowProfiles(window.Form());
    window.Draw();
    first = MillisecondsSince(start);
    delete OpenProfilesWindow(window.Form());
    window.Draw();
  }
  return first;
}

void BM_OpenProfilesWithAFileRead(benchmark::State& state) {
  ReadWindow window;
  state.counters["first_open_ms"] = FirstOpenMs(window);
  for (auto _ : state) {
    ShowProfiles(window.Form());
    window.Draw();
    state.PauseTiming();
    delete OpenProfilesWindow(window.Form());
    window.Draw();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenProfilesWithAFileRead)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// An edit of soilw3, the group shown, as typing stores it.
void BM_RedrawAfterAnEdit(benchmark::State& state) {
  ReadWindow window;
  FirstOpenMs(window);
  ShowProfiles(window.Form());
  window.Draw();
  int edit = 0;
  for (auto _ : state) {
    window.Grid().SetCell(restart::kValueColumn, 3, std::to_string(++edit % 7) + ".5");
    window.Draw();
  }
}
BENCHMARK(BM_RedrawAfterAnEdit)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same edit with no Profiles window: the grid's own share of the above.
void BM_EditWithoutProfiles(benchmark::State& state) {
  ReadWindow window;
  int edit = 0;
  for (auto _ : state) {
    window.Grid().SetCell(restart::kValueColumn, 3, std::to_string(++edit % 7) + ".5");
    window.Draw();
  }
}
BENCHMARK(BM_EditWithoutProfiles)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SwitchGroups(benchmark::State& state) {
  ReadWindow window;
  FirstOpenMs(window);
  QWidget* profiles = ShowProfiles(window.Form());
  window.Draw();
  int group = 0;
  for (auto _ : state) {
    group = (group + 1) % 21;
    QMetaObject::invokeMethod(profiles, "SetCurrentGroup", Qt::DirectConnection, Q_ARG(int, group));
    window.Draw();
  }
}
BENCHMARK(BM_SwitchGroups)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
