// Start-up as the user waits for it: from fork to the main window mapped on
// an X server (Xvfb, no window manager), for restart-reader and for a bare
// Qt window with the same controls (bare_window). The ratio of the two
// medians is the figure that counts; restart-reader must not load its
// drawing code (Qt Charts) before the Profiles window is opened, which the
// loaded_charts counter checks.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// Xvfb on a free display of its own for the whole run.
class VirtualScreen {
 public:
  VirtualScreen()
      : number_file_(std::filesystem::temp_directory_path() /
                     ("startup_bench_" + std::to_string(getpid()) + ".display")) {
    restart::testing::ProgramStreams streams;
    streams.output = number_file_.string();  // where Xvfb writes its display number
    server_ = std::make_unique<restart::testing::StartedProgram>(
        "Xvfb",
        std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten",
                                 "tcp"},
        "", streams);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string number;
    while (server_->Running() && std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(number_file_);
      if (std::getline(in, number) && in.good()) break;  // the line end has come
      number.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (number.empty()) return;
    display_ = ":" + number;
    connection_ = XOpenDisplay(display_.c_str());
    if (connection_ != nullptr) XSelectInput(connection_, DefaultRootWindow(connection_), SubstructureNotifyMask);
  }
  ~VirtualScreen() {
    if (connection_ != nullptr) XCloseDisplay(connection_);
    server_.reset();
    std::filesystem::remove(number_file_);
  }
  bool Ready() const { return connection_ != nullptr; }
  const std::string& DisplayName() const { return display_; }

  // Starts `program` on the screen and returns the seconds until its first
  // top-level window is mapped, then ends it; negative when it never maps.
  // With `charts_loaded`, tells whether its maps held Qt Charts by then.
  double TimeToMapped(const std::string& program, bool* charts_loaded) {
    while (XPending(connection_) > 0) {
      XEvent stale;
      XNextEvent(connection_, &stale);
    }
    restart::testing::ProgramEnvironment environment;
    environment.inherit = false;
    environment.Set("DISPLAY", display_).Set("QT_QPA_PLATFORM", "xcb").Set("XDG_RUNTIME_DIR", "/tmp");
    environment.Set("HOME", getenv("HOME") ? getenv("HOME") : "/tmp");
    const auto start = std::chrono::steady_clock::now();
    restart::testing::StartedProgram child(program, {}, "", {}, environment);
    if (!child.StartFailure().empty()) return -1;
    double seconds = -1;
    const int fd = ConnectionNumber(connection_);
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      if (XPending(connection_) == 0) {
        fd_set read_set;
        FD_ZERO(&read_set);
        FD_SET(fd, &read_set);
        timeval wait{0, 100000};
        select(fd + 1, &read_set, nullptr, nullptr, &wait);
        continue;
      }
      XEvent event;
      XNextEvent(connection_, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        break;
      }
    }
    if (charts_loaded != nullptr) {
      std::ifstream maps("/proc/" + std::to_string(child.Id()) + "/maps");
      const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
      *charts_loaded = text.find("libQt6Charts") != std::string::npos;
    }
    child.Stop();
    XSync(connection_, False);
    return seconds;
  }

 private:
  std::filesystem::path number_file_;
  std::unique_ptr<restart::testing::StartedProgram> server_;
  std::string display_;
  ::Display* connection_ = nullptr;
};

VirtualScreen& Screen() {
  static VirtualScreen screen;
  return screen;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Pairs of starts, one of each program in turn, so that a busy moment of
// the shared machine falls on both alike; the time is restart-reader's, the
// counters the medians of both and their ratio.
void BM_StartUpAgainstBareWindow(benchmark::State& state) {
  if (!Screen().Ready()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  std::vector<double> reader;
  std::vector<double> bare;
  bool charts = false;
  for (auto _ : state) {
    const double bare_seconds = Screen().TimeToMapped(BARE_WINDOW_PATH, nullptr);
    const double reader_seconds = Screen().TimeToMapped(RESTART_READER_PATH, &charts);
    if (bare_seconds < 0 || reader_seconds < 0) {
      state.SkipWithError("a window never mapped");
      return;
    }
    reader.push_back(reader_seconds);
    bare.push_back(bare_seconds);
    state.SetIterationTime(reader_seconds);
  }
  state.counters["reader_ms"] = Median(reader) * 1000;
  state.counters["bare_ms"] = Median(bare) * 1000;
  state.counters["ratio"] = Median(reader) / Median(bare);
  // Drawing code must cost start-up nothing: never loaded by then.
  state.counters["loaded_charts"] = charts ? 1 : 0;
}
BENCHMARK(BM_StartUpAgainstBareWindow)->UseManualTime()->Iterations(31)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
