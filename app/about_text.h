// The text of the About box, which the grid's context menu opens.
#pragma once

#include <QString>

// The program's name and version, what it is for, its licence and the Qt it
// runs on:
//   Restart Reader 1.0.0
//
//   Shows and edits the restart files of the soil-vegetation model, ...
//
//   Free software under the GNU General Public License, version 3 or later ...
//
//   Qt 6.4.2
QString AboutText();
