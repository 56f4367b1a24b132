/*
 * Splits a workbook file into its zip members, then reads four of them: the workbook for the sheet
 * name, the shared strings, the styles for each cell style's number format, and the first
 * worksheet for the cells. The strings and styles are read before the worksheet because its cells
 * hold only indexes into them.
 */
#pragma once
// A workbook read back as a spreadsheet program reads it: its sheet's name, cells and the number format of its
// numeric cells.
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <zlib.h>

namespace xlsxread {

// Reads an unsigned little-endian number of the given byte count at at, folding from the last byte
// down: the bytes 0x34 0x12 give 0x1234.
inline quint32 le(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint8(b.at(at + i));
    return v;
}

// The members of a zip file by name, read through its central directory.
inline QMap<QString, QByteArray> unzip(const QByteArray& zip) {
    QMap<QString, QByteArray> out;
    // The end-of-central-directory record is found by its signature, searched from the back; a
    // file without one yields no members.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return out;
    const int count = int(le(zip, end + 10, 2));
    qsizetype at = le(zip, end + 16, 4);
    for (int i = 0; i < count; ++i) {
        const int method = int(le(zip, at + 10, 2));
        const quint32 packed = le(zip, at + 20, 4), size = le(zip, at + 24, 4);
        const int nameLength = int(le(zip, at + 28, 2));
        const int extra = int(le(zip, at + 30, 2)), comment = int(le(zip, at + 32, 2));
        const qsizetype local = le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // Member data starts after the local header's 30 fixed bytes and its own name and extra
        // fields, whose lengths are read from the local header rather than the central entry.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        QByteArray content(qsizetype(size), '\0');
        if (method == 0) {
            content = zip.mid(data, size);
        } else {
            z_stream s{};
            // Window bits of -15 make zlib read raw deflate data with no zlib header, as zip
            // members hold it.
            inflateInit2(&s, -15);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            s.avail_in = packed;
            s.next_out = reinterpret_cast<Bytef*>(content.data());
            s.avail_out = size;
            inflate(&s, Z_FINISH);
            inflateEnd(&s);
        }
        out.insert(name, content);
        // Next central entry: 46 fixed bytes plus the name, extra and comment fields.
        at += 46 + nameLength + extra + comment;
    }
    return out;
}

struct Sheet {
    QString name;
    QMap<QString, QString> cells;   // "A1" -> text, numbers as the file holds them
    QMap<QString, QString> numbers; // the numeric cells: "C2" -> their number format ("0.00")
};

inline Sheet readXlsx(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QMap<QString, QByteArray> parts = unzip(f.readAll());
    Sheet sheet;
    QXmlStreamReader book(parts.value("xl/workbook.xml"));
    // Each sheet element overwrites the name, so the last sheet listed is the one kept.
    while (!book.atEnd())
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == QLatin1String("sheet"))
            sheet.name = book.attributes().value("name").toString();
    QStringList shared;
    QXmlStreamReader strings(parts.value("xl/sharedStrings.xml"));
    // Each t element is appended in document order, so a cell's shared-string index reads this
    // list directly.
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            shared << strings.readElementText();
    // The number format of each cell style: the file's own formats and the two built-in ones the export uses.
    QMap<int, QString> formats{{0, "General"}, {1, "0"}, {2, "0.00"}};
    QStringList styleFormats;
    QXmlStreamReader styles(parts.value("xl/styles.xml"));
    // Set only between the cellXfs start and end tags, so only its xf elements count and a style's
    // position in styleFormats equals the s index a cell carries.
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        const QXmlStreamReader::TokenType token = styles.readNext();
        if (token == QXmlStreamReader::EndElement && styles.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (styles.name() == QLatin1String("numFmt"))
            formats.insert(styles.attributes().value("numFmtId").toInt(),
                           styles.attributes().value("formatCode").toString());
        else if (styles.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (inCellXfs && styles.name() == QLatin1String("xf"))
            styleFormats << formats.value(styles.attributes().value("numFmtId").toInt());
    }
    QXmlStreamReader cells(parts.value("xl/worksheets/sheet1.xml"));
    QString ref, type;
    int style = 0;
    while (!cells.atEnd()) {
        if (cells.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (cells.name() == QLatin1String("c")) {
            ref = cells.attributes().value("r").toString();
            type = cells.attributes().value("t").toString();
            // A cell with no s attribute reads as style 0.
            style = cells.attributes().value("s").toInt();
        } else if (cells.name() == QLatin1String("v")) {
            const QString v = cells.readElementText();
            // Cells typed s hold an index into the shared strings; other cells keep the stored
            // text.
            sheet.cells.insert(ref, type == QLatin1String("s") ? shared.value(v.toInt()) : v);
            // Cells with no type or type n count as numeric; a style index beyond styleFormats
            // gives an empty format.
            if (type.isEmpty() || type == QLatin1String("n"))
                sheet.numbers.insert(ref, styleFormats.value(style));
        }
    }
    return sheet;
}

} // namespace xlsxread
