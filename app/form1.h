// TForm1: the main window "Restart Reader", built from window_design's
// record, and the global Form1.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "app/window_design.h"

class QLineEdit;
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

 public slots:
  // "Read Restart File" and "Write Restart File": each a thin call into the
  // core's command over the window's controls. `sender` is the clicked
  // button; the focus returns to it after each message box. They catch
  // nothing: the click's connection reports a failure in the error dialog.
  void RestSelectClick(QObject* sender);
  void RestSelect2Click(QObject* sender);

 private:
  void PlaceOnScreen(const window_design::FormDesign& design);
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
