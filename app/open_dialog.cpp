#include "app/open_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <utility>

#include "app/answer_seam.h"
#include "app/qt_text.h"

#ifdef Q_OS_WIN
#include <QGuiApplication>
#include <QWidget>

#include <windows.h>
#include <shobjidl.h>

#include <string>
#endif

namespace {

AnswerSeam<std::optional<std::string>(const TOpenDialogSettings&)>& DialogSeam() {
  static AnswerSeam<std::optional<std::string>(const TOpenDialogSettings&)> seam;
  return seam;
}

// Qt's file dialog keeps its history, last folder, view and sizes in the
// user's configuration (QtProject.conf) and reads them back in the next run;
// the tool keeps nothing between runs. Qt's settings of the whole process go
// to a folder that can hold no file ("/dev/null" is none), so they are read
// from nowhere and written nowhere. On Windows they are the registry, which
// takes no other place; there the program shows the system's dialog itself
// (ShowSystemDialog), and Qt's only where there is none (the tests'
// offscreen platform).
void KeepNoDialogSettings() {
#ifndef Q_OS_WIN
  static const bool kept_away = [] {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
      for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
      }
    }
    return true;
  }();
  (void)kept_away;
#endif
}

#ifdef Q_OS_WIN

// One reference to a COM object, released when it goes.
template <typename Interface>
class ComReference {
 public:
  ComReference() = default;
  ~ComReference() {
    if (object_ != nullptr) object_->Release();
  }
  ComReference(const ComReference&) = delete;
  ComReference& operator=(const ComReference&) = delete;

  Interface** Out() { return &object_; }
  Interface* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  Interface* object_ = nullptr;
};

// What the system's dialog gave: whether it could be shown at all, and then
// the path confirmed (nullopt for a cancel).
struct SystemDialogOutcome {
  bool shown = false;
  std::optional<std::string> chosen;
};

// The system's item-based file-open dialog (IFileOpenDialog) with
// `settings`, modal on `owner`'s window, as Qt's Windows platform would show
// it for QFileDialog, but with nothing of Qt's settings read or written. A
// name typed for a missing file comes back like any other; the folder must
// exist, as in Qt's own.
SystemDialogOutcome ShowSystemDialog(const TOpenDialogSettings& settings, QWidget* owner) {
  // Only Qt's own Windows platform has native windows to own the dialog.
  if (QGuiApplication::platformName() != QLatin1String("windows")) return {};
  ComReference<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.Out())))) {
    return {};
  }
  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(dialog->GetOptions(&options))) return {};
  // The current directory stays where it was; only files on disk.
  options |= FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
  options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_FILEMUSTEXIST | FOS_ALLOWMULTISELECT);
  if (settings.file_must_exist) options |= FOS_FILEMUSTEXIST;
  if (settings.multi_select) options |= FOS_ALLOWMULTISELECT;
  if (FAILED(dialog->SetOptions(options))) return {};

  const std::wstring title = ToQString(settings.title).toStdWString();
  const std::wstring label = ToQString(settings.filter_label).toStdWString();
  const std::wstring pattern = ToQString(settings.filter_pattern).toStdWString();
  const COMDLG_FILTERSPEC type{label.c_str(), pattern.c_str()};
  dialog->SetTitle(title.c_str());
  dialog->SetFileTypes(1, &type);
  if (!settings.initial_file.empty()) {
    const QFileInfo initial(ToQString(settings.initial_file));
    const std::wstring folder = QDir::toNativeSeparators(initial.absolutePath()).toStdWString();
    ComReference<IShellItem> folder_item;
    if (SUCCEEDED(::SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem,
                                                reinterpret_cast<void**>(folder_item.Out())))) {
      dialog->SetFolder(folder_item.operator->());
    }
    dialog->SetFileName(initial.fileName().toStdWString().c_str());
  }

  QWidget* top = owner != nullptr ? owner->window() : nullptr;
  const HWND owner_window = top != nullptr ? reinterpret_cast<HWND>(top->winId()) : nullptr;
  const HRESULT result = dialog->Show(owner_window);
  if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return {true, std::nullopt};
  if (FAILED(result)) return {};
  ComReference<IShellItem> item;
  PWSTR path = nullptr;
  if (FAILED(dialog->GetResult(item.Out())) ||
      FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
    return {true, std::nullopt};
  }
  const QString chosen = QString::fromWCharArray(path);
  ::CoTaskMemFree(path);
  return {true, ToUtf8(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()))};
}

#endif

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
  QWidget* owner = qobject_cast<QWidget*>(parent());
  if (const Answerer& answerer = DialogSeam().Installed()) {
    chosen = answerer(settings);
#ifdef Q_OS_WIN
  } else if (const SystemDialogOutcome system = ShowSystemDialog(settings, owner); system.shown) {
    chosen = system.chosen;
#endif
  } else {
    // QFileDialog never changes the current directory, so nothing to restore.
    const std::unique_ptr<QFileDialog> dialog = BuildOpenFileDialog(settings, owner);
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
