#include "app/open_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <utility>

#include "app/answer_seam.h"
#include "app/qt_text.h"

namespace {

AnswerSeam<std::optional<std::string>(const TOpenDialogSettings&)>& DialogSeam() {
  static AnswerSeam<std::optional<std::string>(const TOpenDialogSettings&)> seam;
  return seam;
}

// Qt's file dialog keeps its history, last folder, view and sizes in the
// user's configuration (QtProject.conf) and reads them back in the next run;
// the tool keeps nothing between runs. Qt's settings of the whole process go
// to a folder that can hold no file ("/dev/null" is none), so they are read
// from nowhere and written nowhere. (On Windows they would be the registry,
// which takes no other place: there the system's dialog is shown directly.)
void KeepNoDialogSettings() {
  static const bool kept_away = [] {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
      for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
      }
    }
    return true;
  }();
  (void)kept_away;
}

}  // namespace

std::unique_ptr<QFileDialog> BuildOpenFileDialog(const TOpenDialogSettings& settings,
                                                 QWidget* parent) {
  KeepNoDialogSettings();
  auto dialog = std::make_unique<QFileDialog>(parent, ToQString(settings.title));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile hands back a typed name of a missing file like any other.
  dialog->setFileMode(settings.multi_select        ? QFileDialog::ExistingFiles
                      : settings.file_must_exist ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
  // A label that ends in its own pattern filters by it as it is ("*.*" on
  // Windows). Otherwise the pattern goes in trailing parentheses, which Qt
  // filters by, and HideNameFilterDetails shows just the label.
  const std::string own_pattern = " (" + settings.filter_pattern + ")";
  if (settings.filter_label.ends_with(own_pattern)) {
    dialog->setNameFilter(ToQString(settings.filter_label));
  } else {
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(ToQString(settings.filter_label + own_pattern));
  }
  if (!settings.initial_file.empty()) {
    const QString initial = ToQString(settings.initial_file);
    dialog->setDirectory(QFileInfo(initial).absolutePath());
    dialog->selectFile(initial);
  }
  return dialog;
}

TOpenDialog::TOpenDialog(const window_design::OpenDialogDesign& design, QObject* parent)
    : QObject(parent),
      design_settings_{.title = std::string(design.title),
                       .filter_label = std::string(design.filter_label),
                       .filter_pattern = std::string(design.filter_pattern),
                       .multi_select = design.multi_select,
                       .file_must_exist = design.file_must_exist,
                       .initial_file = {}} {
  setObjectName(ToQString(design.name));
}

TOpenDialogSettings TOpenDialog::Settings() const {
  TOpenDialogSettings settings = design_settings_;
  settings.initial_file = file_name_;
  return settings;
}

bool TOpenDialog::Execute() {
  const TOpenDialogSettings settings = Settings();
  std::optional<std::string> chosen;
  if (const Answerer& answerer = DialogSeam().Installed()) {
    chosen = answerer(settings);
  } else {
    // QFileDialog never changes the current directory, so nothing to restore.
    const std::unique_ptr<QFileDialog> dialog =
        BuildOpenFileDialog(settings, qobject_cast<QWidget*>(parent()));
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
      const QString path = QFileInfo(dialog->selectedFiles().front()).absoluteFilePath();
      chosen = ToUtf8(QDir::toNativeSeparators(path));
    }
  }
  if (!chosen) return false;
  file_name_ = std::move(*chosen);
  return true;
}

TOpenDialog::Answerer TOpenDialog::SetAnswerer(Answerer answerer) {
  return DialogSeam().Install(std::move(answerer));
}
