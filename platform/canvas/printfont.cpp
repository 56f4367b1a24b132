#include "printfont.h"

#include "printcanvas.h"

#include <QFontDatabase>
#include <QHash>
#include <QSet>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <vector>

// The PDF writer names each drawn glyph's character by looking the glyph up in the font's character map, taking
// the lowest character that maps to it; a glyph that only a layout substitution reaches gets no character at all.
// The CJK fonts draw an ideograph and its Kangxi radical (入 and ⼊) with one glyph, and the layout substitutions
// of their Latin digits lead to glyphs no character maps to, so text drawn in them reads back wrong ("RKD-      -",
// "⼊库"). The print face is the same font with a character map that keeps, for a glyph shared by several
// characters, only the ordinary one, and without the layout substitutions: every glyph it draws is the glyph of
// one character. The characters it leaves out are drawn in the CJK family itself, which the fonts fall back to.
namespace canvas {

namespace {

quint16 be16(const QByteArray& b, qsizetype at) {
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(b.constData()) + at);
}

quint32 be32(const QByteArray& b, qsizetype at) {
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(b.constData()) + at);
}

void put16(QByteArray& b, quint16 v) {
    uchar d[2];
    qToBigEndian(v, d);
    b.append(reinterpret_cast<const char*>(d), 2);
}

void put32(QByteArray& b, quint32 v) {
    uchar d[4];
    qToBigEndian(v, d);
    b.append(reinterpret_cast<const char*>(d), 4);
}

using Mapping = std::vector<std::pair<quint32, quint32>>; // character, glyph; by character

// The full-repertoire Unicode subtable (platform 3, encoding 10, format 12) of a character map.
bool readCharacterMap(const QByteArray& cmap, Mapping& out) {
    if (cmap.size() < 4)
        return false;
    const quint16 count = be16(cmap, 2);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype rec = 4 + qsizetype(i) * 8;
        if (rec + 8 > cmap.size())
            return false;
        const quint32 offset = be32(cmap, rec + 4);
        if (be16(cmap, rec) != 3 || be16(cmap, rec + 2) != 10 || offset + 16 > quint32(cmap.size()))
            continue;
        if (be16(cmap, offset) != 12)
            continue;
        const quint32 groups = be32(cmap, offset + 12);
        if (offset + 16 + quint64(groups) * 12 > quint64(cmap.size()))
            return false;
        for (quint32 g = 0; g < groups; ++g) {
            const qsizetype at = offset + 16 + qsizetype(g) * 12;
            const quint32 first = be32(cmap, at), last = be32(cmap, at + 4), glyph = be32(cmap, at + 8);
            if (last < first || last > 0x10FFFF)
                return false;
            for (quint32 c = first; c <= last; ++c)
                out.emplace_back(c, glyph + (c - first));
        }
        std::sort(out.begin(), out.end());
        return !out.empty();
    }
    return false;
}

// A character standing in for another: a radical (whose ideograph shares its glyph) or a compatibility form.
bool isStandIn(quint32 c) {
    if (c >= 0x2E80 && c <= 0x2FDF)
        return true;
    const QString s = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    return s.normalized(QString::NormalizationForm_KC) != s;
}

// Leaves out the stand-ins whose glyph an ordinary character also reaches.
Mapping ordinaryCharacters(const Mapping& all) {
    QHash<quint32, int> users;
    for (const auto& [c, g] : all)
        ++users[g];
    QHash<quint32, bool> standIn; // of the characters sharing a glyph
    QSet<quint32> ordinaryGlyphs;
    for (const auto& [c, g] : all)
        if (users.value(g) > 1 && !standIn.insert(c, isStandIn(c)).value())
            ordinaryGlyphs.insert(g);
    Mapping kept;
    kept.reserve(all.size());
    for (const auto& [c, g] : all)
        if (!standIn.value(c) || !ordinaryGlyphs.contains(g))
            kept.emplace_back(c, g);
    return kept;
}

QByteArray characterMap(const Mapping& m) {
    QByteArray groups;
    quint32 count = 0;
    for (size_t i = 0; i < m.size();) {
        size_t j = i + 1;
        while (j < m.size() && m[j].first == m[j - 1].first + 1 && m[j].second == m[j - 1].second + 1)
            ++j;
        put32(groups, m[i].first);
        put32(groups, m[j - 1].first);
        put32(groups, m[i].second);
        ++count;
        i = j;
    }
    // One subtable under the Unicode platform and the Windows full repertoire: a CFF font without a Unicode platform
    // or Windows BMP entry gets a character map made up from its glyph names by the font loader.
    QByteArray t;
    put16(t, 0); // version
    put16(t, 2);
    put16(t, 0);
    put16(t, 4);
    put32(t, 20);
    put16(t, 3);
    put16(t, 10);
    put32(t, 20);
    put16(t, 12); // format
    put16(t, 0);
    put32(t, 16 + groups.size());
    put32(t, 0); // language
    put32(t, count);
    return t + groups;
}

QByteArray nameTable(const QString& family, const QString& style) {
    const QString postscript = QString(family).remove(QLatin1Char(' ')) + QLatin1Char('-') + style;
    const QList<std::pair<quint16, QString>> names{
        {1, family}, {2, style}, {4, family + QLatin1Char(' ') + style}, {6, postscript}};
    QByteArray strings;
    QByteArray t;
    put16(t, 0);
    put16(t, quint16(names.size()));
    put16(t, quint16(6 + names.size() * 12));
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (QChar ch : text)
            put16(utf16, ch.unicode());
        put16(t, 3);
        put16(t, 1);
        put16(t, 0x409);
        put16(t, id);
        put16(t, quint16(utf16.size()));
        put16(t, quint16(strings.size()));
        strings += utf16;
    }
    return t + strings;
}

quint32 checksum(const QByteArray& table) {
    QByteArray padded = table;
    padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
    quint32 sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += be32(padded, i);
    return sum;
}

QByteArray fontFile(const std::map<QByteArray, QByteArray>& tables, bool cff) {
    const quint16 n = quint16(tables.size());
    quint16 power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray head;
    put32(head, cff ? 0x4F54544F : 0x00010000);
    put16(head, n);
    put16(head, power * 16);
    put16(head, log2);
    put16(head, n * 16 - power * 16);
    QByteArray body;
    quint32 offset = 12 + 16 * n;
    for (const auto& [tag, data] : tables) { // std::map keeps the tags sorted, as the directory wants them
        head.append(tag);
        put32(head, checksum(data));
        put32(head, offset);
        put32(head, quint32(data.size()));
        body += data;
        body.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
        offset = 12 + 16 * n + quint32(body.size());
    }
    return head + body;
}

// The print face of one weight of the CJK family, registered under `family`; false when the font cannot be read.
bool registerFace(const QString& family, bool bold) {
    QFont source(cjkFamily());
    source.setBold(bold);
    const QRawFont raw = QRawFont::fromFont(source);
    if (!raw.isValid() || raw.familyName() != cjkFamily())
        return false;
    Mapping all;
    if (!readCharacterMap(raw.fontTable("cmap"), all))
        return false;
    std::map<QByteArray, QByteArray> tables;
    // Everything that draws and measures the glyphs; the layout substitutions are left out on purpose.
    for (const char* tag : {"CFF ", "CFF2", "glyf", "loca", "cvt ", "fpgm", "prep", "gasp", "head", "hhea", "hmtx",
                            "maxp", "OS/2", "post", "vhea", "vmtx", "VORG", "GDEF", "GPOS", "BASE"}) {
        const QByteArray data = raw.fontTable(tag);
        if (!data.isEmpty())
            tables[QByteArray(tag)] = data;
    }
    const bool cff = tables.count("CFF ") || tables.count("CFF2");
    if (!tables.count("head") || !tables.count("maxp") || !tables.count("hmtx") || !(cff || tables.count("glyf")))
        return false;
    tables["cmap"] = characterMap(ordinaryCharacters(all));
    tables["name"] = nameTable(family, bold ? QStringLiteral("Bold") : QStringLiteral("Regular"));
    const int id = QFontDatabase::addApplicationFontFromData(fontFile(tables, cff));
    return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family);
}

} // namespace

QString printFamily(bool bold) {
    // Each weight is made when first asked for: reading a face takes a good part of a second.
    static const QString family = [] {
        const QString name = cjkFamily() + QStringLiteral(" Print");
        return registerFace(name, false) ? name : cjkFamily();
    }();
    if (bold && family != cjkFamily()) {
        // Without it the bold text is emboldened from the regular face.
        static const bool boldFace = registerFace(family, true);
        Q_UNUSED(boldFace);
    }
    return family;
}

} // namespace canvas
