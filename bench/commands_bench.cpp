// "Read Restart File" and "Write Restart File" on the real window, from the
// button's click to the closing message, over a file of one full record.
// The file dialog and the message boxes are answered at once, so the times
// leave out the user.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/error_reporting.h"
#include "app/form1.h"
#include "app/open_dialog.h"
#include "bench/record_file.h"
#include "restart/record/record_layout.h"

namespace {

namespace fs = std::filesystem;

// A folder holding one restart file of kValueCount values, removed at the end.
class RecordFile {
 public:
  RecordFile() {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("restart-bench-" + std::to_string(random()));
    fs::create_directories(folder_);
    std::vector<double> values;
    // Thirds need 16 or 17 digits, so the write uses the kept bytes.
    for (int k = 0; k < restart::kValueCount; ++k) values.push_back((k + 1) / 3.0);
    restart::bench::WriteRecordFile(folder_ / "bench.rst", values);
  }
  ~RecordFile() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Path() const {
    const std::u8string text = (folder_ / "bench.rst").u8string();
    return std::string(text.begin(), text.end());
  }

 private:
  fs::path folder_;
};

// The window with its boxes answered; a message text proves each click ended
// where it should.
class AnsweredWindow {
 public:
  explicit AnsweredWindow(const std::string& path) {
    TOpenDialog::SetAnswerer([path](const TOpenDialogSettings&) { return path; });
    SetCommandMessageAnswerer([this](const std::string&) { ++messages_; });
  }
  ~AnsweredWindow() {
    SetCommandMessageAnswerer({});
    TOpenDialog::SetAnswerer({});
  }
  TForm1& Form() { return form_; }
  int Messages() const { return messages_; }

 private:
  TForm1 form_;
  int messages_ = 0;
};

void BM_ReadClick(benchmark::State& state) {
  RecordFile file;
  AnsweredWindow window(file.Path());
  for (auto _ : state) window.Form().RestSelect1->click();
  // One row-count message per read, or the read failed.
  if (window.Messages() != static_cast<int>(state.iterations())) state.SkipWithError("read failed");
}
BENCHMARK(BM_ReadClick)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_WriteClick(benchmark::State& state) {
  RecordFile file;
  AnsweredWindow window(file.Path());
  window.Form().RestSelect1->click();
  const int after_read = window.Messages();
  for (auto _ : state) window.Form().RestSelect2->click();
  // One success message per write, or the write failed.
  if (window.Messages() - after_read != static_cast<int>(state.iterations())) {
    state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_WriteClick)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
