// TForm1: the main window "Restart Reader", built from window_design's
// record, and the global Form1.
#pragma once

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "app/window_design.h"
#include "restart/window/window_commands.h"

class QLineEdit;
class QMimeData;
class QPushButton;
class TLabel;
class TOpenDialog;
class TStringGrid;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Builds the window and its controls from `design`: absolute positions,
  // tab order, texts, the client height fitted to the lowest control, and a
  // position on a screen where the whole window shows.
  explicit TForm1(const window_design::WindowDesign& design = window_design::kForm1Design,
                  QWidget* parent = nullptr);

  // The controls, owned by the window.
  QLineEdit* Edit1;
  TLabel* Label1;
  TOpenDialog* OpenDialog1;
  QPushButton* RestSelect1;
  QPushButton* RestSelect2;
  TStringGrid* StringGrid1;

 public:
  // Reads the first of `paths` that is not a folder through the read
  // command, as if it had been chosen in the file dialog: the same label,
  // edit box, row-count message, values and failures. The other paths are
  // ignored; so are folders. A relative path is taken against the current
  // directory. Raises as RestSelectClick does.
  void OpenFiles(const QStringList& paths);

  // OpenFiles(paths) once the event loop runs, with its failures reported
  // in the error dialog: for files given at start-up and dropped files.
  void OpenFilesLater(const QStringList& paths);

  // The local files that a drag carries, in order; empty for anything else.
  static QStringList DroppedFiles(const QMimeData& data);

  // "Compare with file..." of the grid's menu: asks for the file in a
  // dialog of its own ("Compare with file"), then compares the value column
  // with it (restart::CompareWithFile) and marks the cells that differ.
  // Cancelling the dialog changes nothing; a failure to read the file is
  // reported in the error dialog and leaves any comparison as it was.
  void CompareClick();

  // "About Restart Reader" of the grid's menu: the program's version in an
  // informational message (AboutText()).
  void AboutClick();

  // The dialog for the file to compare with.
  TOpenDialog* CompareDialog;

  // The file the grid compares with, while it does; "" otherwise.
  std::string ComparedPath() const;

 public slots:
  // "Read Restart File" and "Write Restart File": each a thin call into the
  // core's command over the window's controls. `sender` is the clicked
  // button; the focus returns to it after each message box. They catch
  // nothing: the click's connection reports a failure in the error dialog.
  void RestSelectClick(QObject* sender);
  void RestSelect2Click(QObject* sender);

 protected:
  void showEvent(QShowEvent* event) override;
  // A client area smaller than the design (a small screen, a large scale, a
  // window made smaller) shrinks the grid to it, so that every row can
  // still be scrolled into view; it never grows past its design.
  void resizeEvent(QResizeEvent* event) override;
  // With unsaved edits, asks first (restart::SettleUnsavedEdits): Save
  // writes as "Write Restart File" does and closes only when that worked;
  // Cancel keeps the window open as it was.
  void closeEvent(QCloseEvent* event) override;

  // A restart file dragged from a file manager and dropped anywhere on the
  // window is read.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceOnScreen(const window_design::FormDesign& design);

  std::string compared_path_;
  QSize grid_design_size_;

  // Where the frame's corner goes in device pixels, once the window shows
  // (Windows only: there a frame can be placed to the pixel).
  std::optional<QPoint> device_frame_corner_;
};

// The one main window; null before CreateForm1() and after it was closed.
extern TForm1* Form1;

// Creates Form1 from its design and shows it. The window is deleted when it
// is closed.
void CreateForm1();

// Answers the commands' informational messages in place of showing them,
// receiving each text; an empty one shows the real boxes again. For tests
// and benchmarks. Returns the one installed before.
using CommandMessageAnswerer = std::function<void(const std::string& text)>;
CommandMessageAnswerer SetCommandMessageAnswerer(CommandMessageAnswerer answerer);

// Answers the question about unsaved edits (Save, Discard, Cancel) in place
// of the box, receiving its text; an empty one shows the real box again.
// For tests. Returns the one installed before.
using UnsavedEditsAnswerer = std::function<restart::UnsavedEditsChoice(const std::string& text)>;
UnsavedEditsAnswerer SetUnsavedEditsAnswerer(UnsavedEditsAnswerer answerer);

// The box that asks about unsaved edits: a warning icon, `text`, the
// buttons "&Save" (the default), "&Discard" and "Cancel" (also Esc and the
// close box). Returns the answer.
restart::UnsavedEditsChoice AskAboutUnsavedEdits(QWidget* owner, const QString& text);
