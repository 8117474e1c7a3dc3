// Restart Reader: shows and edits the restart file of the soil-vegetation model.
#include "app/start_up.h"

#include <QCoreApplication>
#include <QWidget>

#include "app/form1.h"
#include "restart/text/number_format.h"

int main(int argc, char* argv[]) {
  StartUpSteps steps;
  steps.initialize_runtime = [] { restart::LoadNumberFormat(); };
  steps.create_main_window = []() -> QWidget* {
    CreateForm1();
    // restart-reader FILE: the file is read as soon as the window is up.
    Form1->OpenFilesLater(QCoreApplication::arguments().mid(1));
    return Form1;
  };
  return RunApplication(argc, argv, steps);
}
