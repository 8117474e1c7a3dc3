// The Profiles window of the main window, opened by the grid's "Show
// profiles" (Ctrl+P): the grid's ten-layer groups drawn as profiles and the
// pools' totals as bars (app/profiles/profiles_window.h). Its drawing code
// is loaded the first time it opens, so start-up never pays for it.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class TForm1;

// Whether this build has the Profiles window: not where Qt Charts was
// missing when it was built.
bool ProfilesAvailable();

// Shows the Profiles window beside `form`, making it the first time, and
// brings it to the front when it is open already. Raises restart::Exception
// when its drawing code cannot be loaded. Returns the window.
QWidget* ShowProfiles(TForm1& form);

// The Profiles window of `form` while it is open, else null.
QWidget* OpenProfilesWindow(const TForm1& form);

// Where the drawing code is looked for before the program's own folder:
// for tests and benchmarks, which run from folders of their own.
void SetProfilesModuleFolder(const QString& folder);

// Answer the dialogs of "Add runs..." (the paths chosen, or nullopt for
// Cancel) and "Save image..." in place of showing them; an empty answerer
// shows the real dialog again. For tests. Each returns the one before.
using RunFilesAnswerer = std::function<std::optional<std::vector<std::string>>()>;
RunFilesAnswerer SetRunFilesAnswerer(RunFilesAnswerer answerer);
using ImageFileAnswerer = std::function<std::optional<std::string>()>;
ImageFileAnswerer SetImageFileAnswerer(ImageFileAnswerer answerer);
