// Restart Reader: shows and edits the restart file of the soil-vegetation model.
#include "app/start_up.h"

#include <QWidget>

#include "app/form1.h"
#include "restart/number_format.h"

int main(int argc, char* argv[]) {
  StartUpSteps steps;
  steps.initialize_runtime = [] { restart::LoadNumberFormat(); };
  steps.create_main_window = []() -> QWidget* {
    CreateForm1();
    return Form1;
  };
  return RunApplication(argc, argv, steps);
}
