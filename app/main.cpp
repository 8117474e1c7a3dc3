// Restart Reader: shows and edits the restart file of the soil-vegetation model.
#include "app/start_up.h"

#include <QWidget>

int main(int argc, char* argv[]) {
  StartUpSteps steps;
  steps.initialize_runtime = [] {
    // LoadNumberFormat: enabled when value text lands
    // restart::LoadNumberFormat();
  };
  steps.create_main_window = [] {
    // Stand-in until the main window lands: CreateForm1(); return Form1;
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Restart Reader"));
    return window;
  };
  return RunApplication(argc, argv, steps);
}
