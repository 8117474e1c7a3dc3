// Start-up as the user waits for it: from fork to the main window mapped on
// an X server (Xvfb, no window manager), for restart-reader and for a bare
// Qt window with the same controls (bare_window). The ratio of the two
// medians is the figure that counts; restart-reader must not load its
// drawing code (Qt Charts) before the Profiles window is opened, which the
// loaded_charts counter checks.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Xvfb on a free display of its own for the whole run.
class VirtualScreen {
 public:
  VirtualScreen() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&server_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) return;
    close(fds[1]);
    char number[16] = {};
    const ssize_t got = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (got <= 0) return;
    display_ = ':';
    display_.append(number, static_cast<std::size_t>(got));
    while (!display_.empty() && (display_.back() == '\n')) display_.pop_back();
    connection_ = XOpenDisplay(display_.c_str());
    if (connection_ != nullptr) XSelectInput(connection_, DefaultRootWindow(connection_), SubstructureNotifyMask);
  }
  ~VirtualScreen() {
    if (connection_ != nullptr) XCloseDisplay(connection_);
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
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
    std::vector<std::string> env = {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb",
                                    "XDG_RUNTIME_DIR=/tmp", "HOME=" + std::string(getenv("HOME") ? getenv("HOME") : "/tmp")};
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&child, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) return -1;
    posix_spawn_file_actions_destroy(&actions);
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
      std::ifstream maps("/proc/" + std::to_string(child) + "/maps");
      const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
      *charts_loaded = text.find("libQt6Charts") != std::string::npos;
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XSync(connection_, False);
    return seconds;
  }

 private:
  pid_t server_ = 0;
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
