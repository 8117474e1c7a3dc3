// The program's start-up, shared by the tool's main() and the tests' probe.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

struct StartUpSteps {
  // Runs before the application object exists (the runtime's own settings).
  std::function<void()> initialize_runtime;
  // Builds the main window once the application exists; the application
  // takes ownership of it.
  std::function<QWidget*()> create_main_window;
};

// On Linux and the other X11/Wayland systems: why no window can be shown,
// judged from the environment alone (no QT_QPA_PLATFORM, DISPLAY or
// WAYLAND_DISPLAY); nothing when a display may be there or the platform is
// chosen explicitly. Always nothing on Windows and macOS.
std::optional<QString> MissingDisplayReason();

// Runs the program and returns its exit status, in this order:
//  1. steps.initialize_runtime();
//  2. without a display: one line "<program>: no display found: <reason>" on
//     stderr and status 217, as for any failure before the application
//     exists (also when the platform plugin fails to connect);
//  3. creates the TApplication, then the main window, shows it and runs the
//     event loop; 0 when the main window is closed.
// A failure that nothing catches on the way: before the application exists,
// status 217 without a dialog; after it, the error dialog, then 217 after OK
// (0 after Abort, which ends the program from within the dialog).
int RunApplication(int& argc, char** argv, const StartUpSteps& steps);
