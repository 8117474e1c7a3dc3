// Restart Reader: shows and edits the restart file of the soil-vegetation model.
#include "app/form1.h"
#include "app/start_up.h"

int main(int argc, char* argv[]) {
  StartUpSteps steps;
  steps.initialize_runtime = [] {
    // LoadNumberFormat: enabled when value text lands
    // restart::LoadNumberFormat();
  };
  steps.create_main_window = []() -> QWidget* {
    CreateForm1();
    return Form1;
  };
  return RunApplication(argc, argv, steps);
}
