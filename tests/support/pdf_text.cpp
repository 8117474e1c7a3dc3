/*
 * Reads back the text items and page sizes of a PDF without a PDF library. PdfObjects indexes each
 * in-use object's byte offset from the cross-reference table that "startxref" points at, and from
 * that serves an object's dictionary, its stream (inflated when FlateDecode), the object a key
 * refers to, and the root's list of pages. PdfTextItems walks each page's content stream for BT,
 * Tf and hex Tj tokens, turning glyph codes into characters through each font's ToUnicode CMap,
 * which ReadCMap parses and which is kept per font number across pages. PdfPageSizes reads each
 * page's own MediaBox. A PdfObjects keeps a reference to the bytes it was given, so those bytes
 * must outlive it.
 */
#include "tests/support/pdf_text.h"

#include <QRegularExpression>
#include <QString>
#include <QtEndian>

#include <map>

namespace restart::testing {

namespace {

// The objects of a PDF by number, found through its cross-reference table.
class PdfObjects {
 public:
  // Any failure along the way (no "startxref", no number within 40 bytes of it, no "xref" at that
  // offset) returns with offsets_ empty, so every later lookup yields an empty result and the
  // readers return nothing.
  explicit PdfObjects(const QByteArray& pdf) : pdf_(pdf) {
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0) return;
    static const QRegularExpression number(QStringLiteral("^startxref\\s+(\\d+)"));
    const auto found = number.match(QString::fromLatin1(pdf.mid(start, 40)));
    if (!found.hasMatch()) return;
    qsizetype at = found.captured(1).toLongLong();
    if (!pdf.mid(at).startsWith("xref")) return;
    at += 4;
    // Subsections "<first> <count>", each entry 20 bytes: offset, generation, n or f.
    static const QRegularExpression subsection(QStringLiteral("^\\s*(\\d+) (\\d+)\\s*?\\r?\\n"));
    // A subsection header such as "0 6" is followed by six entries for objects 0 to 5; a line that
    // is not such a header, like "trailer", ends the loop.
    for (;;) {
      const auto head = subsection.match(QString::fromLatin1(pdf.mid(at, 40)));
      if (!head.hasMatch()) break;
      const int first = head.captured(1).toInt();
      const int count = head.captured(2).toInt();
      at += head.capturedLength(0);
      // The bound on pdf.size() stops a table whose count runs past the end of the data.
      for (int i = 0; i < count && at + 20 <= pdf.size(); ++i, at += 20) {
        const QByteArray entry = pdf.mid(at, 20);
        // An entry is 10 offset digits, a space, 5 generation digits and a space, so byte 17 is
        // the 'n' or 'f'; free entries are skipped. For example "0000000015 00000 n" gives offset
        // 15.
        if (entry.at(17) == 'n') offsets_[first + i] = entry.left(10).toLongLong();
      }
    }
  }

  // The object's dictionary (or value), without its stream.
  QByteArray Dictionary(int id) const {
    // Everything before the first "stream" keyword in the body counts as the dictionary.
    const QByteArray body = Body(id);
    const qsizetype stream = body.indexOf("stream");
    return stream < 0 ? body : body.left(stream);
  }

  // The object's stream, inflated where it is compressed.
  QByteArray Stream(int id) const {
    const auto offset = offsets_.find(id);
    if (offset == offsets_.end()) return {};
    const QByteArray dictionary = Dictionary(id);
    static const QRegularExpression length(QStringLiteral("/Length\\s+(\\d+)(\\s+\\d+\\s+R)?"));
    const auto found = length.match(QString::fromLatin1(dictionary));
    if (!found.hasMatch()) return {};
    qsizetype size = found.captured(1).toLongLong();
    // "/Length 12 0 R" matches group 2, so 12 is an object number and the length is read from that
    // object's body instead.
    if (found.capturedLength(2) > 0) size = Dictionary(static_cast<int>(size)).trimmed().toLongLong();
    // Body begins just after "obj", so the offset plus the dictionary's size falls no later than
    // the keyword itself.
    qsizetype from = pdf_.indexOf("stream", offset->second + dictionary.size());
    if (from < 0) return {};
    from += 6;
    // The data starts after the end-of-line that follows the keyword, CR LF or LF.
    if (pdf_.mid(from, 2) == "\r\n") {
      from += 2;
    } else if (pdf_.mid(from, 1) == "\n") {
      from += 1;
    }
    QByteArray data = pdf_.mid(from, size);
    // Streams with any other filter, or none, are returned as stored.
    if (!dictionary.contains("/FlateDecode")) return data;
    // qUncompress wants zlib data after a size hint; it grows past a short one.
    QByteArray hinted(4, '\0');
    // For example, 1000 compressed bytes carry a hint of 4000.
    qToBigEndian<quint32>(static_cast<quint32>(data.size() * 4), hinted.data());
    return qUncompress(hinted + data);
  }

  // The number of the object that `key` refers to in the dictionary of `id`,
  // or -1.
  int Reference(int id, const char* key) const {
    // The key is escaped so that it matches literally; "/Contents 7 0 R" gives 7, and only the
    // first match counts.
    const QRegularExpression reference(QRegularExpression::escape(QString::fromLatin1(key)) +
                                       QStringLiteral("\\s+(\\d+)\\s+\\d+\\s+R"));
    const auto found = reference.match(QString::fromLatin1(Dictionary(id)));
    return found.hasMatch() ? found.captured(1).toInt() : -1;
  }

  // The pages in order, from the page tree's root.
  QList<int> Pages() const {
    QList<int> pages;
    // The root is a /Pages dictionary with no /Parent, and its /Kids are taken as the pages, one
    // level deep, in the order listed.
    for (const auto& [id, offset] : offsets_) {
      static const QRegularExpression root(QStringLiteral("/Type\\s*/Pages\\b"));
      const QString dictionary = QString::fromLatin1(Dictionary(id));
      if (!root.match(dictionary).hasMatch() || dictionary.contains(QStringLiteral("/Parent"))) {
        continue;
      }
      static const QRegularExpression kids(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
      static const QRegularExpression kid(QStringLiteral("(\\d+)\\s+\\d+\\s+R"));
      const QString list = kids.match(dictionary).captured(1);
      for (auto it = kid.globalMatch(list); it.hasNext();) pages << it.next().captured(1).toInt();
      break;
    }
    return pages;
  }

 private:
  // Returns the text between "obj" and the next "endobj" after the object's offset, leaving out
  // "obj" itself.
  QByteArray Body(int id) const {
    const auto offset = offsets_.find(id);
    if (offset == offsets_.end()) return {};
    const qsizetype from = pdf_.indexOf("obj", offset->second);
    const qsizetype end = pdf_.indexOf("endobj", from);
    if (from < 0 || end < 0) return {};
    return pdf_.mid(from + 3, end - from - 3);
  }

  // A reference, not a copy, of the bytes handed to the constructor.
  const QByteArray& pdf_;
  // Object number to byte offset of its "N G obj", for in-use entries only.
  std::map<int, qsizetype> offsets_;
};

// UTF-16BE code units in hex, as a CMap writes a character.
QString Utf16FromHex(const QString& hex) {
  QString text;
  // Four hex digits make one UTF-16 unit, so "00660069" gives "fi"; a trailing group of fewer than
  // four digits is dropped, and a surrogate pair stays as its two units.
  for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
    text += QChar(static_cast<char16_t>(hex.mid(i, 4).toUInt(nullptr, 16)));
  }
  return text;
}

// A ToUnicode CMap: glyph code to its characters.
std::map<uint, QString> ReadCMap(const QString& cmap) {
  // Codes that appear again in a later section or entry overwrite the earlier character.
  std::map<uint, QString> characters;
  static const QRegularExpression section(
      QStringLiteral("begin(bfrange|bfchar)(.*?)end\\1"),
      QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression range(QStringLiteral(
      "<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
  static const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
  static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
  for (auto sections = section.globalMatch(cmap); sections.hasNext();) {
    const auto part = sections.next();
    if (part.captured(1) == QStringLiteral("bfchar")) {
      for (auto it = single.globalMatch(part.captured(2)); it.hasNext();) {
        const auto entry = it.next();
        characters[entry.captured(1).toUInt(nullptr, 16)] = Utf16FromHex(entry.captured(2));
      }
      continue;
    }
    for (auto it = range.globalMatch(part.captured(2)); it.hasNext();) {
      const auto entry = it.next();
      const uint first = entry.captured(1).toUInt(nullptr, 16);
      const uint last = entry.captured(2).toUInt(nullptr, 16);
      // Reversed ranges, and ranges of more than 65536 codes, are skipped whole.
      if (last < first || last - first > 0xffff) continue;
      if (!entry.captured(3).isEmpty()) {
        // Consecutive codes, consecutive characters: the last unit counts up.
        QString text = Utf16FromHex(entry.captured(3));
        // For example, <0003> <0005> <0041> maps 3 to "A", 4 to "B" and 5 to "C".
        for (uint code = first; code <= last && !text.isEmpty(); ++code) {
          characters[code] = text;
          text.back() = QChar(static_cast<char16_t>(text.back().unicode() + 1));
        }
      } else {
        // The array form gives one destination per code in order, stopping when either the codes
        // or the array run out.
        uint code = first;
        for (auto each = hex.globalMatch(entry.captured(4)); each.hasNext() && code <= last; ++code) {
          characters[code] = Utf16FromHex(each.next().captured(1));
        }
      }
    }
  }
  return characters;
}

}  // namespace

// Fonts are parsed only the first time their number appears, so a font used on many pages is read
// once.
QStringList PdfTextItems(const QByteArray& pdf) {
  const PdfObjects objects(pdf);
  std::map<int, std::map<uint, QString>> fonts;
  QStringList items;
  // A text object begins, a font is chosen, glyphs are shown.
  static const QRegularExpression token(
      QStringLiteral("\\bBT\\b|/F(\\d+)\\s+[-+.\\d]+\\s+Tf\\b|<([0-9A-Fa-f]*)>\\s*Tj\\b"));
  for (const int page : objects.Pages()) {
    const QString content = QString::fromLatin1(objects.Stream(objects.Reference(page, "/Contents")));
    // Until a Tf is seen on the page, every glyph becomes U+FFFD.
    const std::map<uint, QString>* font = nullptr;
    QString item;
    const auto end_item = [&items, &item] {
      // A ligature's glyph maps to its ligature character, and a space's to
      // whichever white space shares its glyph (a tab, in DejaVu Sans).
      item = item.normalized(QString::NormalizationForm_KC).simplified();
      if (!item.isEmpty()) items << item;
      item.clear();
    };
    for (auto it = token.globalMatch(content); it.hasNext();) {
      const auto found = it.next();
      // Each BT closes the item collected so far, so one text object makes one item.
      if (found.captured(0) == QStringLiteral("BT")) {
        end_item();
      } else if (!found.captured(1).isEmpty()) {
        const int id = found.captured(1).toInt();
        // The number after /F is looked up directly as the font's object number.
        if (fonts.count(id) == 0) {
          fonts[id] = ReadCMap(QString::fromLatin1(objects.Stream(objects.Reference(id, "/ToUnicode"))));
        }
        font = &fonts[id];
      } else {
        const QString glyphs = found.captured(2);
        // Glyph codes are read as four hex digits each; leftover digits are ignored, and a code
        // missing from the map becomes U+FFFD.
        for (qsizetype i = 0; i + 4 <= glyphs.size(); i += 4) {
          QString character(QChar(0xfffd));
          if (font) {
            const auto mapped = font->find(glyphs.mid(i, 4).toUInt(nullptr, 16));
            if (mapped != font->end()) character = mapped->second;
          }
          item += character;
        }
      }
    }
    // The item is flushed at the end of each page, so no item spans two pages.
    end_item();
  }
  return items;
}

// Only the page's own dictionary is searched; a page without a MediaBox gets a default, invalid
// QSizeF. For example, [0 0 595 842] gives 595 by 842.
std::vector<QSizeF> PdfPageSizes(const QByteArray& pdf) {
  const PdfObjects objects(pdf);
  std::vector<QSizeF> sizes;
  static const QRegularExpression box(QStringLiteral(
      "/MediaBox\\s*\\[\\s*([-+.\\d]+)\\s+([-+.\\d]+)\\s+([-+.\\d]+)\\s+([-+.\\d]+)\\s*\\]"));
  for (const int page : objects.Pages()) {
    const auto found = box.match(QString::fromLatin1(objects.Dictionary(page)));
    if (!found.hasMatch()) {
      sizes.emplace_back();
      continue;
    }
    sizes.emplace_back(found.captured(3).toDouble() - found.captured(1).toDouble(),
                       found.captured(4).toDouble() - found.captured(2).toDouble());
  }
  return sizes;
}

}  // namespace restart::testing
