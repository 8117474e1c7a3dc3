/*
 * Connects the main window to the Profiles window, whose drawing code is linked in, left out of
 * the build, or loaded from a shared library the first time the window opens. FormProfilesHost
 * answers the window's questions from the main form's grid: groups and pools from the state
 * description, the grid's and the compared file's values as Runs, files read as added runs, and
 * the two file dialogs. ShowProfiles reuses the window when it is open; otherwise it resolves the
 * entry point and hands it a new host, which the window then owns. Two answer seams let tests
 * replace the "Add runs" and "Save image" dialogs.
 */
#include "app/profiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibrary>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include <bit>
#include <cmath>
#include <limits>

#include "app/answer_seam.h"
#include "app/cell_model.h"
#include "app/error_reporting.h"
#include "app/form1.h"
#include "app/profiles/profiles_host.h"
#include "app/qt_text.h"
#include "app/string_grid.h"
#include "restart/base/failures.h"
#include "restart/record/record_layout.h"
#include "restart/record/state_pools.h"
#include "restart/text/value_text.h"
#include "restart/window/grid_layout.h"
#include "restart/window/window_commands.h"

#ifdef RESTART_PROFILES_LINKED
extern "C" QWidget* RestartProfilesOpen(profiles::Host* host);
#endif

namespace {

constexpr char kWindowName[] = "profiles_window";

// Function-local statics, made on first use. SetRunFilesAnswerer and SetImageFileAnswerer install
// into them, and AddRuns and ChooseImageFile consult them.
AnswerSeam<std::optional<std::vector<std::string>>()>& RunFilesSeam() {
  static AnswerSeam<std::optional<std::vector<std::string>>()> seam;
  return seam;
}

AnswerSeam<std::optional<std::string>()>& ImageFileSeam() {
  static AnswerSeam<std::optional<std::string>()> seam;
  return seam;
}

// Empty until SetProfilesModuleFolder sets it; while set, LoadOpenFunction searches it before the
// program's folder.
QString& ModuleFolder() {
  static QString folder;
  return folder;
}

// The file's name alone, for a legend; the grid's before any read.
std::string Label(const std::string& path) {
  if (path.empty() || path == restart::kNoFileName) return "grid";
  return ToUtf8(QFileInfo(ToQString(path)).fileName());
}

// With no bits the Point is not present, its value NaN and its text kept; otherwise the bits are
// reinterpreted as the double they encode.
profiles::Point PointOf(const std::optional<std::uint64_t>& bits, std::string text) {
  if (!bits) return {false, std::numeric_limits<double>::quiet_NaN(), std::move(text)};
  return {true, std::bit_cast<double>(*bits), std::move(text)};
}

// Points are indexed by grid row from the first value row on. Each row takes
// bits[ValueOfRow(row)], and a row whose index lies past the end of `bits` keeps a default, absent
// Point, as do the rows before RowOfValue(0).
profiles::Run RunOfBits(std::string label, const std::vector<std::uint64_t>& bits, int rows) {
  profiles::Run run;
  run.label = std::move(label);
  run.points.resize(static_cast<std::size_t>(rows));
  for (int row = restart::RowOfValue(0); row < rows; ++row) {
    const std::size_t k = static_cast<std::size_t>(restart::ValueOfRow(row));
    if (k >= bits.size()) continue;
    run.points[static_cast<std::size_t>(row)] =
        PointOf(bits[k], restart::FormatValue(std::bit_cast<double>(bits[k])));
  }
  return run;
}

// The main window as the Profiles window sees it.
class FormProfilesHost : public profiles::Host {
 public:
  explicit FormProfilesHost(TForm1& form) : form_(&form), grid_(form.StringGrid1) {}
  ~FormProfilesHost() override { QObject::disconnect(changes_); }

  std::vector<profiles::Group> Groups() const override {
    // The grid's: with the layer depths of the description file it was given.
    const restart::StateDescription& description =
        grid_ != nullptr ? grid_->Description() : restart::BuiltInDescription();
    // Groups come out by heading in this four-heading order, keeping the description's order
    // within a heading; the window's list relies on this to insert one heading before each run of
    // groups. A group whose heading is none of the four is left out.
    std::vector<profiles::Group> groups;
    for (const std::string_view heading : {"water", "carbon", "nitrogen", "mineral nitrogen"}) {
      for (const restart::LayerGroupDescription& group : description.Groups()) {
        if (restart::GroupHeading(group, description) != heading) continue;
        profiles::Group shown;
        shown.stem = std::string(group.stem);
        shown.heading = std::string(heading);
        for (int layer = 0; layer < profiles::kLayers; ++layer) {
          const int index = group.indices[static_cast<std::size_t>(layer)];
          shown.rows[static_cast<std::size_t>(layer)] = restart::RowOfValue(index);
          shown.names[static_cast<std::size_t>(layer)] = std::string(restart::kVariableNames[index]);
        }
        // Depths are copied only where the description gives them; without them the window numbers
        // layers 1 to 10.
        if (group.depths) {
          shown.depths.emplace();
          std::copy(group.depths->begin(), group.depths->end(), shown.depths->begin());
        }
        groups.push_back(std::move(shown));
      }
    }
    return groups;
  }

  std::vector<profiles::Pool> Pools() const override {
    std::vector<profiles::Pool> pools;
    for (const restart::StatePool& pool : restart::StatePools()) {
      pools.push_back({std::string(pool.name), static_cast<int>(pool.element)});
    }
    return pools;
  }

  std::vector<double> PoolTotals(const profiles::Run& run) const override {
    // Values are placed by value index, NaN where the run has no row for one or its point is not
    // present. PoolTotal then gives one total per pool in StatePools order, the same order Pools()
    // returns.
    std::vector<double> values(restart::kValueCount, std::numeric_limits<double>::quiet_NaN());
    for (int k = 0; k < restart::kValueCount; ++k) {
      const std::size_t row = static_cast<std::size_t>(restart::RowOfValue(k));
      if (row < run.points.size() && run.points[row].present) {
        values[static_cast<std::size_t>(k)] = run.points[row].value;
      }
    }
    std::vector<double> totals;
    for (const restart::StatePool& pool : restart::StatePools()) {
      totals.push_back(restart::PoolTotal(pool, values));
    }
    return totals;
  }

  profiles::Run GridRun() const override {
    profiles::Run run;
    // With the grid gone (its QPointer cleared) the run is empty: no label and no points.
    if (grid_ == nullptr) return run;
    const restart::CellTable& cells = grid_->Cells();
    const int rows = cells.RowCount();
    run.label = Label(ToUtf8(form_->Edit1->text()));
    run.points.resize(static_cast<std::size_t>(rows));
    run.read.resize(static_cast<std::size_t>(rows));
    run.edited.resize(static_cast<std::size_t>(rows));
    const int col = restart::kValueColumn;
    // An edited cell's read point comes from the cell's baseline; an unedited cell's read point is
    // its current point, so read differs from points only on edited rows.
    for (int row = restart::RowOfValue(0); row < rows; ++row) {
      const std::size_t at = static_cast<std::size_t>(row);
      run.points[at] = PointOf(cells.ValueBits(col, row), cells.Cell(col, row));
      run.edited[at] = cells.IsEdited(col, row);
      if (run.edited[at]) {
        run.read[at] = PointOf(cells.BaselineValueBits(col, row), cells.BaselineText(col, row));
      } else {
        run.read[at] = run.points[at];
      }
    }
    return run;
  }

  std::optional<profiles::Run> ComparedRun() const override {
    if (grid_ == nullptr || grid_->Comparison() == nullptr) return std::nullopt;
    const restart::ValueComparison& comparison = *grid_->Comparison();
    std::vector<std::uint64_t> bits;
    // Other values are gathered from the first value row on and stop at the first row that has
    // none, so every row after that one is absent in the run RunOfBits builds.
    for (int row = restart::RowOfValue(0); row < grid_->RowCount(); ++row) {
      const std::optional<std::uint64_t> other = comparison.OtherBits(row);
      if (!other) break;
      bits.push_back(*other);
    }
    return RunOfBits(Label(form_->ComparedPath()), bits, grid_->RowCount());
  }

  void OnChange(std::function<void()> changed) override {
    // Any earlier connection is dropped first, so at most one callback is live; an empty function,
    // as the window's destructor passes, only disconnects.
    QObject::disconnect(changes_);
    if (!changed || grid_ == nullptr) return;
    // Every change of a cell, of the baseline and of the comparison comes
    // as a change of the model's data.
    changes_ = QObject::connect(grid_->model(), &QAbstractItemModel::dataChanged, grid_,
                                [changed = std::move(changed)] { changed(); });
  }

  std::vector<profiles::Run> AddRuns(QWidget* parent, int room) override {
    std::optional<std::vector<std::string>> paths;
    // An installed answerer replaces the dialog. A dialog closed with nothing chosen counts as
    // Cancel: `paths` stays empty and no runs are returned.
    if (const auto& answerer = RunFilesSeam().Installed()) {
      paths = answerer();
    } else {
      const QStringList chosen = QFileDialog::getOpenFileNames(
          parent, QStringLiteral("Add runs"), QString(),
          QStringLiteral("Restart files (*.rst);;All files (*)"));
      if (!chosen.isEmpty()) {
        paths.emplace();
        for (const QString& path : chosen) paths->push_back(ToUtf8(QDir::toNativeSeparators(path)));
      }
    }
    std::vector<profiles::Run> runs;
    if (!paths || grid_ == nullptr) return runs;
    for (const std::string& path : *paths) {
      // Room counts runs read, not files tried: with room 2 and four files chosen, where the first
      // fails to read, the second and third are added and the fourth is reported as having no
      // room.
      if (static_cast<int>(runs.size()) == room) {
        ReportFailure(path + ": not added; no room for more runs");
        continue;
      }
      try {
        runs.push_back(RunOfBits(Label(path), restart::ReadCompleteRun(grid_->Cells(), path),
                                 grid_->RowCount()));
      } catch (const restart::Exception& failure) {
        // Several files at once: the message says which one failed.
        ReportFailure(path + ": " + failure.Message());
      }
    }
    return runs;
  }

  std::optional<std::string> ChooseImageFile(QWidget* parent) override {
    if (const auto& answerer = ImageFileSeam().Installed()) return answerer();
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Save image"), QString(),
        QStringLiteral("PNG image (*.png);;SVG image (*.svg)"), &filter);
    if (path.isEmpty()) return std::nullopt;
    // A name typed without a suffix gets one from the filter chosen: "plot" becomes "plot.svg"
    // under the SVG filter, "plot.png" under the PNG one. A name with any other suffix is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) {
      path += filter.contains(QStringLiteral("svg")) ? QStringLiteral(".svg") : QStringLiteral(".png");
    }
    return ToUtf8(QDir::toNativeSeparators(path));
  }

  std::string ValueText(double value) const override { return restart::FormatValue(value); }

  void ReportFailure(const std::string& message) override {
    // The message is thrown as a restart::Exception inside ReportFailures, the same wrapper
    // MakeCurrent runs its grid calls in.
    ReportFailures([&message] { throw restart::Exception(message); });
  }

  void MakeCurrent(int row) override {
    if (grid_ == nullptr) return;
    // Any open cell editor is closed before the current cell moves to the value column of `row`;
    // the grid then takes the focus.
    ReportFailures([this, row] {
      grid_->CloseEditor();
      grid_->SetCurrentCell(restart::kValueColumn, row);
      grid_->setFocus(Qt::OtherFocusReason);
    });
  }

  QWidget* MainWindow() const override { return form_; }

 private:
  // QPointers turn null when the form or grid is destroyed while the window still holds this host;
  // the methods that read the grid check grid_ for that.
  QPointer<TForm1> form_;
  QPointer<TStringGrid> grid_;
  // The dataChanged connection made by OnChange, disconnected when replaced and in the destructor.
  QMetaObject::Connection changes_;
};

profiles::OpenFunction LoadOpenFunction() {
#if defined(RESTART_PROFILES_LINKED)
  return &RestartProfilesOpen;
#elif defined(RESTART_PROFILES_NONE)
  throw restart::Exception("This build of Restart Reader has no Profiles window");
#else
  // Cached after the first successful resolve, so later openings skip the search.
  static profiles::OpenFunction open = nullptr;
  if (open != nullptr) return open;
  const QString program = QCoreApplication::applicationDirPath();
  QStringList folders;
  if (!ModuleFolder().isEmpty()) folders << ModuleFolder();
  folders << program;
#ifdef RESTART_PROFILES_INSTALLED_DIR
  // Installed: beside the program's folder, as the install lays it out.
  folders << QDir(program).filePath(QStringLiteral(RESTART_PROFILES_INSTALLED_DIR));
#endif
  QString reason = QStringLiteral("the drawing module was not found");
  // Folders are tried in order: the folder set for tests, the program's folder, then the install
  // folder. A folder without restart-profiles.so is skipped; a library found there that yields no
  // entry point leaves its loader error as the reason reported if no later folder succeeds.
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(QStringLiteral("restart-profiles"));
    QLibrary library(path);
    if (!QFileInfo::exists(path + QStringLiteral(".so"))) continue;
    // Left loaded for the rest of the run: its windows may come and go.
    open = reinterpret_cast<profiles::OpenFunction>(library.resolve(profiles::kOpenFunctionName));
    if (open != nullptr) return open;
    reason = library.errorString();
  }
  throw restart::Exception("The Profiles window cannot be shown: " + ToUtf8(reason));
#endif
}

}  // namespace

// Only the build without the window answers false; the shared-library build answers true before
// its library has been found.
bool ProfilesAvailable() {
#ifdef RESTART_PROFILES_NONE
  return false;
#else
  return true;
#endif
}

QWidget* OpenProfilesWindow(const TForm1& form) {
  // Found by object name among the form's direct children: TProfilesWindow gives itself this name
  // and takes the main window as its parent.
  return form.findChild<QWidget*>(QString::fromLatin1(kWindowName), Qt::FindDirectChildrenOnly);
}

QWidget* ShowProfiles(TForm1& form) {
  QWidget* window = OpenProfilesWindow(form);
  // Only the first opening loads the code and makes a host; later calls show and raise the window
  // already there.
  if (window == nullptr) {
    const profiles::OpenFunction open = LoadOpenFunction();
    // The window owns its host from here on.
    window = open(new FormProfilesHost(form));
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void SetProfilesModuleFolder(const QString& folder) { ModuleFolder() = folder; }

// Each setter returns the answerer installed before, so a test can put it back.
RunFilesAnswerer SetRunFilesAnswerer(RunFilesAnswerer answerer) {
  return RunFilesSeam().Install(std::move(answerer));
}

ImageFileAnswerer SetImageFileAnswerer(ImageFileAnswerer answerer) {
  return ImageFileSeam().Install(std::move(answerer));
}
