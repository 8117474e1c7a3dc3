/*
 * Builds the About box's text from the compiled-in version, a fixed description and the version of
 * Qt found at run time.
 */
#include "app/about_text.h"

#include <QtGlobal>

QString AboutText() {
  // RESTART_VERSION must expand to a string literal, joined with its neighbours at compile time.
  return QStringLiteral("Restart Reader " RESTART_VERSION
                        "\n\nShows and edits the restart files of the soil-vegetation model, "
                        "never changing a value you did not change. restart-tool, beside it, "
                        "does the same from scripts.\n\nFree software under the GNU General "
                        "Public License, version 3 or later (GPL-3.0-or-later): you may pass it "
                        "on and change it under its terms. It comes with no warranty.\n\nQt ") +
         QString::fromLatin1(qVersion());
}
