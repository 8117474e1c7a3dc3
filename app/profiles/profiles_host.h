// What the Profiles window asks of the main window, and the one entry point
// of the window's drawing code.
//
// The drawing code (Qt Charts) is loaded only when the window first opens,
// so that the main window's start-up never pays for it. It therefore sees
// the rest of the program only through this header: plain data and one
// interface whose calls are virtual. Nothing here needs a symbol of the
// program, so the module links against Qt alone.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace profiles {

inline constexpr int kLayers = 10;

// One ten-layer group, as the list offers it.
struct Group {
  std::string stem;     // "soilw"
  std::string heading;  // "water", "carbon", "nitrogen", "mineral nitrogen"
  std::array<int, kLayers> rows{};  // the grid row of layer n + 1 at [n]
  std::array<std::string, kLayers> names;
  // Depth of each layer in metres, where a state description gives them.
  std::optional<std::array<double, kLayers>> depths;
};

// One value of a run: its number, when it has one, and its exact text.
struct Point {
  bool present = false;  // false: an empty cell, or text that is no number
  double value = 0;
  std::string text;
};

// One run: the grid's values, a file compared with, a run added.
struct Run {
  std::string label;          // the file's name, for the legend
  std::vector<Point> points;  // by grid row: points[row], row 0 unused
  // The grid's own run only: what the last read or write left, and which
  // rows differ from it; empty for other runs.
  std::vector<Point> read;
  std::vector<bool> edited;
};

// A pool's total, drawn as a bar.
struct Pool {
  std::string name;  // "leaf", "litr1", "soilw"
  int element = 0;   // 0 carbon, 1 nitrogen, 2 water
};

class Host {
 public:
  virtual ~Host() = default;

  // The 21 groups in the order listed, headings in order.
  virtual std::vector<Group> Groups() const = 0;
  // The pools, and each run's totals of them in the same order (NaN or
  // infinite where a value added is, or where a value is missing).
  virtual std::vector<Pool> Pools() const = 0;
  virtual std::vector<double> PoolTotals(const Run& run) const = 0;

  // The grid's values now, and those of the file it compares with.
  virtual Run GridRun() const = 0;
  virtual std::optional<Run> ComparedRun() const = 0;
  // Called after any change of the grid's values or its comparison: an
  // edit, paste, undo, read or write.
  virtual void OnChange(std::function<void()> changed) = 0;

  // "Add runs...": asks for up to `room` files, reads each as a read does
  // and reports each failure in the error dialog; the runs read.
  virtual std::vector<Run> AddRuns(QWidget* parent, int room) = 0;
  // "Save image...": the file chosen (.png or .svg), or nullopt.
  virtual std::optional<std::string> ChooseImageFile(QWidget* parent) = 0;
  // The exact text of a value, as the grid shows values read.
  virtual std::string ValueText(double value) const = 0;
  // Reports a failure in the error dialog.
  virtual void ReportFailure(const std::string& message) = 0;

  // Makes the value cell of `row` current in the grid.
  virtual void MakeCurrent(int row) = 0;
  // The main window, beside which the window opens.
  virtual QWidget* MainWindow() const = 0;
};

// Builds the Profiles window over `host`, which it owns, as a window of its
// own beside `host->MainWindow()`, deleted when it is closed; not shown.
using OpenFunction = QWidget* (*)(Host* host);
inline constexpr char kOpenFunctionName[] = "RestartProfilesOpen";

}  // namespace profiles
