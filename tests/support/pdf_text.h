// What a PDF written by Qt's PDF engine (QPrinter, QPdfWriter) says, read
// back without a PDF library: the text it draws and the size of its pages.
// Enough for Qt's own output (an xref table, Type0 fonts with a ToUnicode
// map, one glyph per Tj); other PDFs may read as nothing.
#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QStringList>

#include <vector>

namespace restart::testing {

// The text the pages draw, one string per text item (a drawText call) in the
// order drawn: ligatures as their letters, white space as single spaces, a
// glyph that has no character as U+FFFD.
QStringList PdfTextItems(const QByteArray& pdf);

// Each page's MediaBox size in points, in page order.
std::vector<QSizeF> PdfPageSizes(const QByteArray& pdf);

}  // namespace restart::testing
