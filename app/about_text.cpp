#include "app/about_text.h"

#include <QtGlobal>

QString AboutText() {
  return QStringLiteral("Restart Reader " RESTART_VERSION
                        "\n\nShows and edits the restart files of the soil-vegetation model, "
                        "never changing a value you did not change. restart-tool, beside it, "
                        "does the same from scripts.\n\nQt ") +
         QString::fromLatin1(qVersion());
}
