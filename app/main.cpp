// Restart Reader: shows and edits the restart file of the soil-vegetation model.
#include "app/start_up.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

#include "app/command_line.h"
#include "app/form1.h"
#include "restart/files/regional_settings.h"

int main(int argc, char* argv[]) {
  // Asked before anything else, so that it needs no display.
  QStringList words;
  for (int i = 1; i < argc; ++i) words.append(QString::fromLocal8Bit(argv[i]));
  if (ReadWindowCommandLine(words).version) return PrintVersion();

  StartUpSteps steps;
  steps.initialize_runtime = [] { restart::LoadNumberFormat(); };
  steps.create_main_window = []() -> QWidget* {
    CreateForm1();
    // restart-reader FILE: the file is read as soon as the window is up. The
    // application's own list: on Windows it keeps names outside the ANSI
    // code page whole.
    Form1->OpenFilesLater(ReadWindowCommandLine(QCoreApplication::arguments().mid(1)).files);
    return Form1;
  };
  return RunApplication(argc, argv, steps);
}
