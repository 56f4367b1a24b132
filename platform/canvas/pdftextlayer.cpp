/*
 * Puts characters beyond the BMP back into a PDF's ToUnicode maps, for fonts that draw such
 * characters through alias code points in the surrogate range. faceAliases reads a font's format
 * 12 cmap subtable and pairs each alias with the character that maps to the same glyph.
 * restoreTextLayer splits the PDF into objects through its classic cross-reference table, finds
 * each font dictionary's BaseFont and ToUnicode object, inflates and parses that map, and renames
 * glyphs whose single-unit name is an alias to the surrogate pair. Changed maps are written back
 * uncompressed and the cross-reference table is rebuilt for the new offsets; a PDF it cannot parse
 * comes back unchanged.
 */
#include "pdftextlayer.h"

#include "printfont.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace canvas {

namespace {

// D800 up to but not including E000 is the surrogate range, which is never a character on its own,
// so a name there cannot be a real BMP character.
constexpr char16_t kAliasFirst = 0xD800;
constexpr char16_t kAliasEnd = 0xE000;

// Big-endian reads that give 0 past the end, so truncated font data reads as zero counts rather
// than out of range.
quint16 u16(const QByteArray& b, qsizetype at) {
    return at + 2 <= b.size() ? qFromBigEndian<quint16>(b.constData() + at) : 0;
}

quint32 u32(const QByteArray& b, qsizetype at) {
    return at + 4 <= b.size() ? qFromBigEndian<quint32>(b.constData() + at) : 0;
}

// The font's 'cmap' table, or nothing.
QByteArray cmapTable(const QByteArray& font) {
    // The table directory starts at byte 12 with 16-byte records (tag, checksum, offset, length)
    // and its count at byte 4: the third record is at 12 + 32 = 44, its offset at 52 and its
    // length at 56.
    const int tables = u16(font, 4);
    for (int i = 0; i < tables; ++i) {
        const qsizetype record = 12 + 16 * qsizetype(i);
        if (font.mid(record, 4) != "cmap")
            continue;
        const quint32 offset = u32(font, record + 8), length = u32(font, record + 12);
        // A table that runs past the end of the font gives nothing.
        if (qsizetype(offset) + qsizetype(length) > font.size())
            return {};
        return font.mid(offset, length);
    }
    return {};
}

// One PDF object as written: its bytes from "N 0 obj" to after "endobj".
struct PdfObject {
    // The object number from the cross-reference entry; the generation is taken as 0 by the header
    // check.
    int number = 0;
    // Byte position in the file, set to the new position when the file is rebuilt.
    qsizetype offset = 0;
    QByteArray bytes;
};

// The objects of a PDF written with one classic cross-reference table, in the order they stand; nothing when the
// file is not such a PDF.
std::optional<QList<PdfObject>> objectsOf(const QByteArray& pdf, qsizetype* xrefAt) {
    // The last startxref, so only the newest cross-reference table is read.
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return std::nullopt;
    bool ok = false;
    // The number on the line after the keyword: "startxref\n1234\n%%EOF" gives 1234.
    const qsizetype xref = pdf.mid(start + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= pdf.size() || !pdf.mid(xref).startsWith("xref"))
        return std::nullopt;
    const qsizetype trailer = pdf.indexOf("trailer", xref);
    if (trailer < 0)
        return std::nullopt;
    QList<PdfObject> objects;
    int number = 0, left = 0;
    for (const QByteArray& raw : pdf.mid(xref + 4, trailer - xref - 4).split('\n')) {
        const QList<QByteArray> words = raw.simplified().split(' ');
        // Example: "0 6" starts a subsection at object 0 with 6 entries; each following entry is
        // object 0, 1, ... in turn, and free ("f") entries only advance the number.
        if (words.size() == 2) { // a subsection: first number and count
            number = words[0].toInt();
            left = words[1].toInt();
        } else if (words.size() == 3 && left > 0) {
            if (words[2] == "n")
                objects.append({number, words[0].toLongLong(), {}});
            ++number;
            --left;
        }
    }
    // Sorted by offset so each object ends where the next begins, and the last ends at the table.
    std::sort(objects.begin(), objects.end(),
              [](const PdfObject& a, const PdfObject& b) { return a.offset < b.offset; });
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const qsizetype end = i + 1 < objects.size() ? objects[i + 1].offset : xref;
        // An offset of 0, two entries at one offset, or bytes not starting with the object's own
        // header make the whole file unreadable here.
        if (objects[i].offset <= 0 || end <= objects[i].offset)
            return std::nullopt;
        objects[i].bytes = pdf.mid(objects[i].offset, end - objects[i].offset);
        if (!objects[i].bytes.startsWith(QByteArray::number(objects[i].number) + " 0 obj"))
            return std::nullopt;
    }
    *xrefAt = xref;
    return objects;
}

// The stream of an object, inflated; nothing when it has none or cannot be read.
std::optional<QByteArray> streamOf(const QByteArray& object) {
    qsizetype begin = object.indexOf("stream");
    const qsizetype end = object.lastIndexOf("endstream");
    if (begin < 0 || end < begin)
        return std::nullopt;
    const QByteArray dictionary = object.left(begin);
    // Skips the keyword and the one end-of-line, CRLF or LF, before the data.
    begin += 6;
    if (object.mid(begin, 2) == "\r\n")
        begin += 2;
    else if (object.at(begin) == '\n')
        ++begin;
    QByteArray data = object.mid(begin, end - begin);
    if (!dictionary.contains("/Filter"))
        return data;
    // Only Flate data without decode parameters is inflated; any other filter gives nothing.
    if (!dictionary.contains("/FlateDecode") || dictionary.contains("/DecodeParms"))
        return std::nullopt;
    // qUncompress expects a 4-byte big-endian size before the zlib data; four times the compressed
    // size is given there, and an empty result means the data did not inflate.
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(quint32(data.size() * 4), sized.data());
    const QByteArray inflated = qUncompress(sized + data);
    if (inflated.isEmpty())
        return std::nullopt;
    return inflated;
}

// Upper-case hex, at least four digits: 0x3A gives "003A", while values above 0xFFFF keep all
// their digits.
QByteArray hex16(quint32 v) {
    return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

// The names a ToUnicode map gives, glyph by glyph (as UTF-16 code units); nothing when it uses forms Qt does not
// write.
std::optional<QMap<quint32, QList<char16_t>>> namesOf(const QByteArray& cmap) {
    QMap<quint32, QList<char16_t>> names;
    // Four hex digits per unit; trailing digits short of four are dropped.
    const auto units = [](const QByteArray& hex) {
        QList<char16_t> out;
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
            out << char16_t(hex.mid(i, 4).toUInt(nullptr, 16));
        return out;
    };
    // Non-greedy, so each bfchar or bfrange block is matched on its own.
    static const QRegularExpression section(QStringLiteral("begin(bfrange|bfchar)(.*?)end\\1"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
    static const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression item(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const QString text = QString::fromLatin1(cmap);
    for (auto s = section.globalMatch(text); s.hasNext();) {
        const QRegularExpressionMatch m = s.next();
        if (m.captured(1) == QLatin1String("bfchar")) {
            for (auto e = single.globalMatch(m.captured(2)); e.hasNext();) {
                const QRegularExpressionMatch c = e.next();
                // A later entry for a glyph replaces an earlier one.
                names[c.captured(1).toUInt(nullptr, 16)] = units(c.captured(2).toLatin1());
            }
            continue;
        }
        for (auto e = range.globalMatch(m.captured(2)); e.hasNext();) {
            const QRegularExpressionMatch r = e.next();
            const quint32 first = r.captured(1).toUInt(nullptr, 16), last = r.captured(2).toUInt(nullptr, 16);
            // A reversed range, or one of more than 65536 glyphs, gives nothing for the whole map.
            if (last < first || last - first > 0xFFFF)
                return std::nullopt;
            if (!r.captured(3).isEmpty()) {
                QList<char16_t> name = units(r.captured(3).toLatin1());
                // Example: <0010> <0012> <0041> names glyphs 0x10, 0x11 and 0x12 as 0041, 0042 and
                // 0043, the last unit raised by one per glyph.
                for (quint32 g = first; g <= last && !name.isEmpty(); ++g) {
                    names[g] = name;
                    ++name.last();
                }
            } else {
                // Array form: each listed name goes to the next glyph, stopping at last or when
                // the list runs out.
                quint32 g = first;
                for (auto i = item.globalMatch(r.captured(4)); i.hasNext() && g <= last; ++g)
                    names[g] = units(i.next().captured(1).toLatin1());
            }
        }
    }
    return names;
}

// A ToUnicode map of the names, one glyph a line.
QByteArray toUnicodeMap(const QMap<quint32, QList<char16_t>>& names) {
    // A fixed header with a two-byte code space, 0000 to FFFF, matching the four-digit glyph codes
    // written below.
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<QByteArray> lines;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        QByteArray name;
        for (const char16_t u : it.value())
            name += hex16(u);
        lines << "<" + hex16(it.key()) + "> <" + name + ">\n";
    }
    // Blocks of at most 100 entries, the CMap limit for one bfchar block: 250 names give blocks of
    // 100, 100 and 50.
    for (qsizetype i = 0; i < lines.size(); i += 100) {
        const qsizetype n = std::min<qsizetype>(100, lines.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype j = i; j < i + n; ++j)
            out += lines[j];
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

} // namespace

QHash<char16_t, char32_t> faceAliases(const QByteArray& font) {
    const QByteArray cmap = cmapTable(font);
    QHash<quint32, char32_t> beyond; // glyph to its character beyond the BMP
    QHash<char16_t, quint32> alias;  // alias to its glyph
    const int subtables = u16(cmap, 2);
    for (int i = 0; i < subtables; ++i) {
        // Encoding records are 8 bytes each from byte 4, with the subtable's 4-byte offset at +4
        // in each.
        const qsizetype offset = u32(cmap, 4 + 8 * qsizetype(i) + 4);
        if (u16(cmap, offset) != 12)
            continue;
        // Format 12 keeps its group count at +12 and 12-byte groups from +16: first character,
        // last character, first glyph.
        const quint32 groups = u32(cmap, offset + 12);
        for (quint32 g = 0; g < groups; ++g) {
            const qsizetype at = offset + 16 + 12 * qsizetype(g);
            if (at + 12 > cmap.size())
                break;
            const quint32 first = u32(cmap, at), last = u32(cmap, at + 4), glyph = u32(cmap, at + 8);
            // Glyphs run up with the characters: a group 1F600 to 1F602 starting at glyph 500 puts
            // 1F601 on glyph 501. The 10FFFF bound also ends the loop when last is the largest
            // value.
            for (quint32 c = first; c <= last && c <= 0x10FFFF; ++c) {
                if (c > 0xFFFF)
                    beyond.insert(glyph + (c - first), c);
                else if (c >= kAliasFirst && c < kAliasEnd)
                    alias.insert(char16_t(c), glyph + (c - first));
            }
        }
        // Only the first format 12 subtable is read; other formats are skipped.
        break;
    }
    QHash<char16_t, char32_t> out;
    // An alias whose glyph has no character beyond the BMP is left out.
    for (auto it = alias.cbegin(); it != alias.cend(); ++it)
        if (const auto c = beyond.constFind(it.value()); c != beyond.cend())
            out.insert(it.key(), *c);
    return out;
}

QByteArray restoreTextLayer(const QByteArray& pdf,
                            const std::function<QHash<char16_t, char32_t>(const QString&)>& aliasesOf) {
    // A PDF with no ToUnicode anywhere returns unchanged without being parsed.
    if (!pdf.contains("/ToUnicode"))
        return pdf;
    qsizetype xref = 0;
    std::optional<QList<PdfObject>> objects = objectsOf(pdf, &xref);
    if (!objects)
        return pdf;
    QHash<int, qsizetype> byNumber;
    for (qsizetype i = 0; i < objects->size(); ++i)
        byNumber.insert(objects->at(i).number, i);

    // BaseFont without a six-capital subset prefix such as ABCDEF+, then the first ToUnicode
    // reference after it.
    static const QRegularExpression fontDict(
        QStringLiteral("/BaseFont\\s*/(?:[A-Z]{6}\\+)?([^\\s/<>\\[\\]()]+).*?/ToUnicode\\s+(\\d+)\\s+0\\s+R"),
        QRegularExpression::DotMatchesEverythingOption);
    bool changed = false;
    for (const PdfObject& font : std::as_const(*objects)) {
        if (!font.bytes.contains("/ToUnicode"))
            continue;
        const QRegularExpressionMatch m = fontDict.match(QString::fromLatin1(font.bytes));
        if (!m.hasMatch())
            continue;
        const QHash<char16_t, char32_t> aliases = aliasesOf(m.captured(1));
        const auto target = byNumber.constFind(m.captured(2).toInt());
        if (aliases.isEmpty() || target == byNumber.cend())
            continue;
        PdfObject& map = (*objects)[*target];
        const std::optional<QByteArray> stream = streamOf(map.bytes);
        if (!stream)
            continue;
        std::optional<QMap<quint32, QList<char16_t>>> names = namesOf(*stream);
        if (!names)
            continue;
        bool renamed = false;
        for (QList<char16_t>& name : *names) {
            // Only single-unit names that are aliases are renamed; a glyph named by several units
            // is kept.
            if (name.size() != 1 || !aliases.contains(name.first()))
                continue;
            const char32_t c = aliases.value(name.first());
            // Example: an alias for U+1F600 becomes D83D DE00.
            name = {QChar::highSurrogate(c), QChar::lowSurrogate(c)};
            renamed = true;
        }
        if (!renamed)
            continue;
        const QByteArray cmap = toUnicodeMap(*names);
        // Written uncompressed with a fresh Length, replacing the object's bytes.
        map.bytes = QByteArray::number(map.number) + " 0 obj\n<< /Length " + QByteArray::number(cmap.size()) +
                    " >>\nstream\n" + cmap + "endstream\nendobj\n";
        changed = true;
    }
    if (!changed)
        return pdf;

    // The same file with the new maps, and the cross-reference table pointing at where each object now stands.
    QByteArray out = pdf.left(objects->first().offset);
    // The bytes before the first object are kept, and objects follow in file order, each offset
    // set to its new position.
    int highest = 0;
    for (PdfObject& o : *objects) {
        o.offset = out.size();
        out += o.bytes;
        highest = std::max(highest, o.number);
    }
    // The trailer dictionary is copied as it stands; the old startxref is replaced by the new
    // table's position.
    const qsizetype trailer = pdf.indexOf("trailer", xref);
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    // Numbers without an object get free entries: objects 1, 2 and 4 give a table of 5 entries
    // with 0 and 3 free.
    QList<qsizetype> offsets(highest + 1, -1);
    for (const PdfObject& o : std::as_const(*objects))
        offsets[o.number] = o.offset;
    const qsizetype newXref = out.size();
    out += "xref\n0 " + QByteArray::number(highest + 1) + "\n";
    for (int n = 0; n <= highest; ++n)
        out += offsets[n] < 0 ? QByteArray("0000000000 65535 f \n")
                              : QByteArray::number(offsets[n]).rightJustified(10, '0') + " 00000 n \n";
    out += pdf.mid(trailer, startxref - trailer);
    out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    return out;
}

QByteArray restoreTextLayer(const QByteArray& pdf) {
    // Each face this PDF names is read once, for this PDF alone: a face file replaced meanwhile is read as it is now.
    QHash<QString, QHash<char16_t, char32_t>> read; // by the face's file
    // Each face is read from printFaceFolder() as the PostScript name plus ".otf"; a face that
    // cannot be opened gives no aliases, and its font's map is left as written.
    const QString folder = printFaceFolder();
    return restoreTextLayer(pdf, [&](const QString& postscriptName) {
        const QString path = QDir(folder).filePath(postscriptName + QStringLiteral(".otf"));
        auto it = read.find(path);
        if (it == read.end()) {
            QFile file(path);
            // A file that cannot be opened is cached too, as empty, so it is not opened again for
            // another font in the same PDF.
            it = read.insert(path, file.open(QIODevice::ReadOnly) ? faceAliases(file.readAll())
                                                                  : QHash<char16_t, char32_t>());
        }
        return *it;
    });
}

} // namespace canvas
