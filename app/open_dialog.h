// TOpenDialog: the file-open dialog OpenDialog1, a modal QFileDialog over the
// main window that returns one full path, existing or not.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/window_design.h"

class QFileDialog;
class QWidget;

// What the dialog is shown with.
struct TOpenDialogSettings {
  std::string title;
  // The one file type offered: its label and the pattern behind it.
  std::string filter_label;
  std::string filter_pattern;
  bool multi_select;
  bool file_must_exist;
  // The path of the file last confirmed, "" before the first; the dialog
  // opens in its folder with it in the name box.
  std::string initial_file;
};

// Builds the dialog for `settings` as Execute() shows it; parent may be null.
std::unique_ptr<QFileDialog> BuildOpenFileDialog(const TOpenDialogSettings& settings,
                                                 QWidget* parent);

class TOpenDialog : public QObject {
  Q_OBJECT

 public:
  // Answers Execute() in place of a shown dialog: the confirmed path, or
  // nullopt for a cancelled dialog. For tests.
  using Answerer = std::function<std::optional<std::string>(const TOpenDialogSettings&)>;

  // `parent` owns the dialog; a widget parent is the window it is modal on.
  TOpenDialog(const window_design::OpenDialogDesign& design, QObject* parent);

  // Shows the dialog modally; true when the user confirmed a file, whose
  // full path FileName() then returns. A cancel leaves FileName() as it was.
  bool Execute();

  // The full path (UTF-8, with the platform's separators) last confirmed.
  std::string FileName() const { return file_name_; }

  TOpenDialogSettings Settings() const;

  // Installs an answerer for every TOpenDialog; an empty one restores the real
  // dialog. Returns the one installed before.
  static Answerer SetAnswerer(Answerer answerer);

 private:
  TOpenDialogSettings design_settings_;
  std::string file_name_;
};
