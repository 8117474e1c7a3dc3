// The window as an editor, on the real (offscreen) window with one full
// record read: undo and redo of a paste over every value, marking a
// comparison with another file, and finding a variable by name. The times
// include drawing the grid anew, as the user would see it, unless a
// benchmark says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/error_reporting.h"
#include "app/find_field.h"
#include "app/form1.h"
#include "app/open_dialog.h"
#include "app/string_grid.h"
#include "bench/record_file.h"
#include "restart/window/grid_layout.h"
#include "restart/record/record_layout.h"
#include "restart/window/window_commands.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint64_t> RecordBits(double offset) {
  std::vector<std::uint64_t> bits;
  // Thirds need 16 or 17 digits: every value has kept bytes that matter.
  for (int k = 0; k < restart::kValueCount; ++k) bits.push_back(std::bit_cast<std::uint64_t>((k + 1) / 3.0 + offset));
  return bits;
}

// Two restart files in a folder of their own, removed at the end: the one
// read and another run's, which differs in every other value.
class RecordFiles {
 public:
  RecordFiles() {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("restart-window-bench-" + std::to_string(random()));
    fs::create_directories(folder_);
    std::vector<std::uint64_t> other = RecordBits(0);
    for (std::size_t k = 0; k < other.size(); k += 2) other[k] += 1;
    Write("read.rst", RecordBits(0));
    Write("other.rst", other);
  }
  ~RecordFiles() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Path(const char* name) const {
    const std::u8string text = (folder_ / name).u8string();
    return std::string(text.begin(), text.end());
  }

 private:
  void Write(const char* name, const std::vector<std::uint64_t>& bits) {
    std::vector<double> values;
    for (const std::uint64_t pattern : bits) values.push_back(std::bit_cast<double>(pattern));
    restart::bench::WriteRecordFile(folder_ / name, values);
  }
  fs::path folder_;
};

// The shown window with read.rst read; its dialogs and messages answered.
class ReadWindow {
 public:
  ReadWindow() {
    TOpenDialog::SetAnswerer([this](const TOpenDialogSettings& settings) {
      return files_.Path(settings.title == "Compare with file" ? "other.rst" : "read.rst");
    });
    SetCommandMessageAnswerer([this](const std::string&) { ++messages_; });
    form_.show();
    form_.RestSelect1->click();
    QApplication::processEvents();
  }
  ~ReadWindow() {
    SetCommandMessageAnswerer({});
    TOpenDialog::SetAnswerer({});
  }
  TForm1& Form() { return form_; }
  TStringGrid& Grid() { return *form_.StringGrid1; }
  int Messages() const { return messages_; }
  // Draws what changed.
  static void Draw() { QApplication::processEvents(); }

 private:
  RecordFiles files_;
  TForm1 form_;
  int messages_ = 0;
};

// One paste of 361 lines over the whole value column.
void PasteOverAllValues(TStringGrid& grid) {
  std::string lines;
  for (int row = 1; row < grid.RowCount(); ++row) lines += std::to_string(row) + ".25\n";
  grid.SetCurrentCell(restart::kValueColumn, 1);
  grid.PasteText(lines);
}

void BM_UndoPasteOverAllValues(benchmark::State& state) {
  ReadWindow window;
  PasteOverAllValues(window.Grid());
  window.Draw();
  for (auto _ : state) {
    window.Grid().Undo();
    window.Draw();
    state.PauseTiming();
    window.Grid().Redo();
    window.Draw();
    state.ResumeTiming();
  }
  if (window.Grid().Cell(restart::kValueColumn, 361) != "361.25") state.SkipWithError("no paste");
}
BENCHMARK(BM_UndoPasteOverAllValues)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RedoPasteOverAllValues(benchmark::State& state) {
  ReadWindow window;
  PasteOverAllValues(window.Grid());
  window.Draw();
  for (auto _ : state) {
    state.PauseTiming();
    window.Grid().Undo();
    window.Draw();
    state.ResumeTiming();
    window.Grid().Redo();
    window.Draw();
  }
  if (window.Grid().Cell(restart::kValueColumn, 361) != "361.25") state.SkipWithError("no redo");
}
BENCHMARK(BM_RedoPasteOverAllValues)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Marking the cells that differ from another run's values, held in memory.
void BM_MarkComparison(benchmark::State& state) {
  ReadWindow window;
  std::vector<std::uint64_t> other = RecordBits(0);
  for (std::size_t k = 0; k < other.size(); k += 2) other[k] += 1;
  for (auto _ : state) {
    window.Grid().StartComparison(restart::ValueComparison(other, window.Grid().Cells()));
    window.Draw();
  }
  if (window.Grid().Cells().RowCount() < 2 ||
      !window.Grid().model()->data(window.Grid().model()->index(0, 0), Qt::ToolTipRole).isValid()) {
    state.SkipWithError("nothing marked");
  }
}
BENCHMARK(BM_MarkComparison)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// "Compare with file..." whole: reading the other file, marking, the count.
void BM_CompareWithFile(benchmark::State& state) {
  ReadWindow window;
  const int before = window.Messages();
  for (auto _ : state) {
    window.Form().CompareClick();
    window.Draw();
  }
  if (window.Messages() - before != static_cast<int>(state.iterations())) {
    state.SkipWithError("compare failed");
  }
}
BENCHMARK(BM_CompareWithFile)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Ctrl+F, then the name as the field gets it: the row found is current and
// in view, the field shown. Drawn or not: drawing the grid is most of it
// (the grid that loses the focus and scrolls is drawn anew).
void OpenFindAndFindName(benchmark::State& state, bool drawn) {
  ReadWindow window;
  TStringGrid& grid = window.Grid();
  bool found = true;
  for (auto _ : state) {
    grid.OpenFind();
    grid.FindField()->Edit()->insert(QStringLiteral("soil3c7"));
    if (drawn) window.Draw();
    state.PauseTiming();
    found = found && grid.Row() == 125;
    grid.CloseFind();
    grid.SetCurrentCell(restart::kValueColumn, 1);
    window.Draw();
    state.ResumeTiming();
  }
  if (!found) state.SkipWithError("soil3c7 not found");
}

void BM_OpenFindAndFindName(benchmark::State& state) { OpenFindAndFindName(state, false); }
BENCHMARK(BM_OpenFindAndFindName)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_OpenFindAndFindNameDrawn(benchmark::State& state) { OpenFindAndFindName(state, true); }
BENCHMARK(BM_OpenFindAndFindNameDrawn)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
