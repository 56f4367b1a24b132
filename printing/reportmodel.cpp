/*
 * Turns report definitions read from JSON, together with database records, into a rendered
 * document. parseProject yields ReportDef values. buildReport formats each record into cell text
 * with cellText and computes grand totals with totalsOf. When the definition has a header block,
 * documentsOf splits the records into documents with their own header fields and totals. Layout
 * then reads the finished model and draws A4 pages on a canvas: title, optional period, header
 * block, captions, rows and totals, with a footer on each page.
 */
#include "reportmodel.h"

#include "common/exactsum.h"
#include "common/number.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace reports {

namespace {

// Page margins in the canvas's units. The footer is drawn inside the bottom margin, 0.15 below
// where it starts.
constexpr double kMarginSide = 0.5;
constexpr double kMarginTop = 0.5;
constexpr double kMarginBottom = 0.7;
const canvas::FontSpec kTitleFont{.pointSize = 15, .bold = true};
const canvas::FontSpec kSubFont{.pointSize = 9};
const canvas::FontSpec kCaptionFont{.pointSize = 9, .bold = true};
const canvas::FontSpec kRowFont{.pointSize = 9};
const QString kTotalLabel = QStringLiteral("合计");

std::optional<double> numberOf(const QVariant& v) {
    // Returns nothing for NULL and for text that does not parse as a number after trimming.
    // Callers skip such values or show them as they stand.
    if (v.isNull())
        return std::nullopt;
    if (isNumber(v))
        return v.toDouble();
    return num::parseNumber(v.toString().trimmed());
}

canvas::Align alignOf(ReportColumn::Kind k) {
    return k == ReportColumn::Text ? canvas::Align::Left : canvas::Align::Right;
}

// Lays the model's rows out on A4 pages: captions repeated on every page, the footer with the operator and the
// page number.
class Layout {
public:
    Layout(const ReportModel& m) : m_model(m), m_canvas(m.def.landscape) {
        m_canvas.setTitle(m.header.company + m.def.title);
        m_canvas.setMargins(kMarginSide, kMarginTop, kMarginSide, kMarginBottom);
        // Widths are summed and scaled as one. For example, columns totalling 30 on a printable
        // width of 18 get a scale of 0.6. Columns totalling 10 keep a scale of 1 and are centred,
        // so m_left becomes 0.5 + (18 − 10) / 2 = 4.5.
        double total = 0;
        for (const ReportColumn& c : m.def.columns)
            total += c.width;
        const double room = m_canvas.printableWidth();
        // Columns wider than the paper are narrowed together; their texts are cut to fit.
        m_scale = total > room ? room / total : 1.0;
        m_tableWidth = total * m_scale;
        m_left = kMarginSide + (room - m_tableWidth) / 2;
    }

    canvas::Document run() {
        // A plain report prints one header, every row and the grand totals. A document report
        // skips the grand totals and prints only each document's own totals.
        if (m_model.documents.isEmpty()) {
            pageHeader(nullptr);
            for (const QStringList& row : m_model.rows)
                line(row, kRowFont, nullptr);
            if (!m_model.totals.isEmpty())
                line(totalRow(m_model.totals), kCaptionFont, nullptr);
        }
        // A document report: each document from a new page, its header above its lines, its totals below.
        for (qsizetype i = 0; i < m_model.documents.size(); ++i) {
            const ReportDocument& doc = m_model.documents.at(i);
            // The footer must be drawn before newPage, because it is placed on the current page by
            // absolute position.
            if (i > 0) {
                footer();
                m_canvas.newPage();
            }
            pageHeader(&doc);
            for (qsizetype r = doc.firstRow; r < doc.firstRow + doc.rowCount; ++r)
                line(m_model.rows.at(r), kRowFont, &doc);
            if (!doc.totals.isEmpty())
                line(totalRow(doc.totals), kCaptionFont, &doc);
        }
        // The note follows the last document, so a page break before it repeats that document's
        // header.
        if (!m_model.note.isEmpty())
            noteLine(m_model.documents.isEmpty() ? nullptr : &m_model.documents.last());
        footer();
        return m_canvas.takeDocument();
    }

private:
    void setTabs(bool shaded) {
        // Caption and data rows use different tab sets, so this is called again after the captions
        // to restore the data borders and alignment.
        m_canvas.clearTabs();
        m_canvas.setTabsLeft(m_left);
        // Each cell draws its left and bottom border, the last one its right, the caption row its top: no line
        // is drawn twice.
        const qsizetype last = m_model.def.columns.size() - 1;
        for (qsizetype i = 0; i <= last; ++i) {
            const ReportColumn& c = m_model.def.columns.at(i);
            int borders = canvas::BorderLeft | canvas::BorderBottom;
            if (i == last)
                borders |= canvas::BorderRight;
            if (shaded)
                borders |= canvas::BorderTop;
            m_canvas.addTab(
                {c.width * m_scale, shaded ? canvas::Align::Center : alignOf(c.kind), borders, shaded ? 12 : 0});
        }
    }

    static QStringList totalRow(QStringList cells) {
        // The label fills the first cell only when that column has no total of its own. A totalled
        // first column keeps its sum.
        if (!cells.isEmpty() && cells.first().isEmpty())
            cells[0] = kTotalLabel;
        return cells;
    }

    void pageHeader(const ReportDocument* doc) {
        m_canvas.setFont(kTitleFont);
        m_canvas.printCenter(m_canvas.pageWidth() / 2, m_model.header.company + m_model.def.title);
        m_canvas.newLine();
        m_canvas.setFont(kSubFont);
        // The period line is printed only when the definition asks for it and both dates are set.
        // The newline is kept either way, so the captions start at the same height.
        if (m_model.def.period && m_model.header.hasPeriod())
            m_canvas.printCenter(m_canvas.pageWidth() / 2,
                                 QStringLiteral("日期：%1 至 %2").arg(m_model.header.date1, m_model.header.date2));
        m_canvas.newLine();
        // A document's header block is drawn again on every page of that document, because line
        // passes the document along when it breaks the page.
        if (doc)
            headerBlock(*doc);
        QStringList captions;
        for (const ReportColumn& c : m_model.def.columns)
            captions << c.caption;
        m_canvas.setFont(kCaptionFont);
        setTabs(true);
        for (const QString& c : captions)
            m_canvas.printTab(c);
        m_canvas.newLine();
        setTabs(false);
    }

    // The document's header over the width of the table, three fields to a line; a wide field has a line of its
    // own. Each field is its caption and, beside it, its value.
    void headerBlock(const ReportDocument& doc) {
        constexpr int kPerLine = 3;
        const double width = m_tableWidth / kPerLine;
        // For example, fields A, B, W (wide), C lay out as follows: A and B share the first line,
        // W ends that line and takes a line of its own, and C starts the next line. The last
        // endLine closes C's line.
        int column = 0;
        const auto endLine = [&] {
            if (column > 0)
                m_canvas.newLine();
            column = 0;
        };
        for (const DocumentField& f : doc.fields) {
            if (f.wide)
                endLine();
            const double x = m_left + column * width;
            // Narrow fields leave 0.1 free so neighbouring values do not touch. A wide field uses
            // the whole table width.
            const double room = f.wide ? m_tableWidth : width - 0.1;
            m_canvas.setFont(kCaptionFont);
            const QString label = f.caption + QStringLiteral("：");
            // The caption takes only its own width, capped at the room, and the value gets what is
            // left.
            const double labelWidth = std::min(m_canvas.textWidth(label), room);
            m_canvas.printIn(x, labelWidth, label, canvas::Align::Left);
            m_canvas.setFont(kSubFont);
            m_canvas.printIn(x + labelWidth, room - labelWidth, f.value, canvas::Align::Left);
            column = f.wide ? kPerLine : column + 1;
            if (column == kPerLine)
                endLine();
        }
        endLine();
        // Leaves half a line of space between the header block and the captions.
        m_canvas.setY(m_canvas.y() + m_canvas.lineHeight() / 2);
    }

    void footer() {
        // Placed from the page bottom, not from the current line, so it lands in the same spot
        // whether the page is full or not.
        const double y = m_canvas.pageHeight() - kMarginBottom + 0.15;
        m_canvas.line(kMarginSide, y, m_canvas.pageWidth() - kMarginSide, y);
        m_canvas.setFont(kSubFont);
        m_canvas.setY(y + 0.05);
        m_canvas.printLeft(kMarginSide, QStringLiteral("制表人：") + m_model.header.operatorName);
        m_canvas.printRight(m_canvas.pageWidth() - kMarginSide, QStringLiteral("第 %1 页").arg(m_canvas.pageNumber()));
    }

    void line(const QStringList& cells, const canvas::FontSpec& font, const ReportDocument* doc) {
        m_canvas.setFont(font);
        // Breaks the page before a line that would cross the bottom limit. The font is set again
        // afterwards because pageHeader leaves a different one active.
        if (m_canvas.y() + m_canvas.lineHeight() > m_canvas.bottomLimit()) {
            footer();
            m_canvas.newPage();
            pageHeader(doc);
            m_canvas.setFont(font);
        }
        m_canvas.resetTab();
        // Always prints one cell per defined column: missing cells print empty and extra cells are
        // ignored.
        for (qsizetype i = 0; i < m_model.def.columns.size(); ++i)
            m_canvas.printTab(i < cells.size() ? cells.at(i) : QString());
        m_canvas.newLine();
    }

    // The note in red over the width of the table, under the rows and their totals.
    void noteLine(const ReportDocument* doc) {
        m_canvas.setFont(kSubFont);
        if (m_canvas.y() + m_canvas.lineHeight() > m_canvas.bottomLimit()) {
            footer();
            m_canvas.newPage();
            pageHeader(doc);
            m_canvas.setFont(kSubFont);
        }
        // The colour is reset right after, so later text, including the footer, prints in black.
        m_canvas.setTextColour(Qt::red);
        m_canvas.printIn(m_left, m_tableWidth, m_model.note, canvas::Align::Left);
        m_canvas.setTextColour(Qt::black);
        m_canvas.newLine();
    }

    const ReportModel& m_model;
    canvas::PrintCanvas m_canvas;
    double m_scale = 1;
    double m_tableWidth = 0;
    double m_left = kMarginSide;
};

} // namespace

bool isNumber(const QVariant& v) {
    // Only integer and floating types count. A number held as text is not counted here; numberOf
    // parses it.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString plainText(const QVariant& value) {
    // NULL gives an empty string. Dates use ISO format, date-times add the time, numbers become
    // plain numbers, and anything else uses its own text.
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return isNumber(value) ? num::plainNumber(value.toDouble()) : value.toString();
}

bool ReportHeader::hasPeriod() const {
    const QString none = QStringLiteral("0000-00-00");
    // Both dates must be non-empty, and neither may be the all-zero date text.
    return !date1.isEmpty() && !date2.isEmpty() && date1 != none && date2 != none;
}

std::optional<QList<ReportDef>> parseProject(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // The error text is optional. The first bad report ends parsing with no definitions returned
    // at all.
    const auto fail = [&](const QString& why) -> std::optional<QList<ReportDef>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (doc.isNull())
        return fail(parseError.errorString());
    if (!doc.isObject() || !doc.object().value(QStringLiteral("reports")).isArray())
        return fail(QStringLiteral("no reports"));
    QList<ReportDef> defs;
    for (const QJsonValue& r : doc.object().value(QStringLiteral("reports")).toArray()) {
        // A non-object entry reads as an empty object and then fails the name check below.
        const QJsonObject o = r.toObject();
        ReportDef d;
        d.name = o.value(QStringLiteral("name")).toString();
        d.title = o.value(QStringLiteral("title")).toString();
        d.connection = o.value(QStringLiteral("connection")).toString();
        d.landscape = o.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
        d.period = o.value(QStringLiteral("period")).toBool();
        const QJsonObject block = o.value(QStringLiteral("header")).toObject();
        d.headerBlock.key = block.value(QStringLiteral("key")).toString();
        d.headerBlock.table = block.value(QStringLiteral("table")).toString();
        for (const QJsonValue& fv : block.value(QStringLiteral("fields")).toArray()) {
            const QJsonObject fo = fv.toObject();
            HeaderField f{fo.value(QStringLiteral("caption")).toString(), fo.value(QStringLiteral("field")).toString(),
                          fo.value(QStringLiteral("wide")).toBool()};
            if (f.field.isEmpty())
                return fail(QStringLiteral("report %1: a header field without field").arg(d.name));
            d.headerBlock.fields << f;
        }
        // A header block that is not empty needs a key, because documentsOf groups lines by that
        // key.
        if (!d.headerBlock.isEmpty() && d.headerBlock.key.isEmpty())
            return fail(QStringLiteral("report %1: a header block without key").arg(d.name));
        for (const QJsonValue& cv : o.value(QStringLiteral("columns")).toArray()) {
            const QJsonObject co = cv.toObject();
            ReportColumn c;
            c.caption = co.value(QStringLiteral("caption")).toString();
            c.field = co.value(QStringLiteral("field")).toString();
            // A missing width defaults to 1.0. An unknown or missing kind is treated as text.
            c.width = co.value(QStringLiteral("width")).toDouble(1.0);
            const QString kind = co.value(QStringLiteral("kind")).toString();
            c.kind = kind == QLatin1String("amount")     ? ReportColumn::Amount
                     : kind == QLatin1String("quantity") ? ReportColumn::Quantity
                     : kind == QLatin1String("price")    ? ReportColumn::Price
                                                         : ReportColumn::Text;
            c.total = co.value(QStringLiteral("total")).toBool();
            if (c.field.isEmpty() || c.width <= 0)
                return fail(QStringLiteral("report %1: a column without field or width").arg(d.name));
            d.columns << c;
        }
        if (d.name.isEmpty() || d.columns.isEmpty())
            return fail(QStringLiteral("a report without name or columns"));
        defs << d;
    }
    return defs;
}

QString cellText(const QVariant& value, ReportColumn::Kind kind, const QString& mask) {
    // Text columns, NULLs and dates are never reformatted as numbers, even in amount columns.
    if (value.isNull() || kind == ReportColumn::Text || value.typeId() == QMetaType::QDate ||
        value.typeId() == QMetaType::QDateTime)
        return plainText(value);
    const std::optional<double> n = numberOf(value);
    if (!n)
        return value.toString(); // text that is not a number is shown as it stands
    // For example, "12.50" held as text in a price column parses to 12.5 and prints as a plain
    // number. Only amount columns use the mask.
    return kind == ReportColumn::Amount ? num::formatAmount(*n, mask) : num::plainNumber(*n);
}

namespace {

QVariant fieldOf(const QSqlRecord& r, const QString& field) {
    // A field the record lacks gives NULL, which prints as empty and is left out of totals.
    return r.indexOf(field) >= 0 ? r.value(field) : QVariant();
}

// The totals row of some records: per column, empty where the column is not totalled; empty without totals.
QStringList totalsOf(const ReportDef& def, const QString& mask, const QList<QSqlRecord>& records, qsizetype first,
                     qsizetype count) {
    bool anyTotal = false;
    for (const ReportColumn& c : def.columns)
        anyTotal = anyTotal || c.total;
    // The empty list tells the callers, and then Layout, not to print a total line.
    if (!anyTotal)
        return {};
    QStringList totals;
    for (const ReportColumn& c : def.columns) {
        // The exact sum of the column, rounded once: to the amount format's places, or as a plain number.
        num::ExactSum sum;
        // Values that do not parse are skipped. Unlike staging, this sums the raw values and
        // rounds only once at the end.
        if (c.total)
            for (qsizetype r = first; r < first + count; ++r)
                if (const std::optional<double> n = numberOf(fieldOf(records.at(r), c.field)))
                    sum.add(*n);
        totals << (!c.total                         ? QString()
                   : c.kind == ReportColumn::Amount ? sum.fixed(num::maskDecimals(mask))
                                                    : sum.totalText(-1));
    }
    return totals;
}

// The documents of a report with a header block: runs of lines with one key value.
QList<ReportDocument> documentsOf(const ReportDef& def, const QString& mask, const QList<QSqlRecord>& records,
                                  const QHash<QString, QSqlRecord>& headerRows) {
    QList<ReportDocument> documents;
    const HeaderBlock& block = def.headerBlock;
    for (qsizetype r = 0; r < records.size();) {
        const QString key = plainText(fieldOf(records.at(r), block.key));
        qsizetype end = r + 1;
        // Only neighbouring lines are grouped, so the records must arrive ordered by key. For
        // example, keys A, A, B, A make three documents: rows 0–1, row 2 and row 3.
        while (end < records.size() && plainText(fieldOf(records.at(end), block.key)) == key)
            ++end;
        ReportDocument doc;
        doc.firstRow = r;
        doc.rowCount = end - r;
        // An unknown key gives an empty record, so every field falls back to the lines below.
        const QSqlRecord headerRow = headerRows.value(key);
        for (const HeaderField& f : block.fields) {
            QString value;
            if (!fieldOf(headerRow, f.field).isNull()) {
                value = plainText(headerRow.value(f.field));
            } else {
                // Without a header value, the field lists each distinct non-empty value from the
                // document's lines, in first-seen order.
                QStringList distinct;
                for (qsizetype i = r; i < end; ++i) {
                    const QString v = plainText(fieldOf(records.at(i), f.field));
                    if (!v.isEmpty() && !distinct.contains(v))
                        distinct << v;
                }
                value = distinct.join(QStringLiteral("、"));
            }
            doc.fields.append({f.caption, value, f.wide});
        }
        doc.totals = totalsOf(def, mask, records, r, end - r);
        documents << doc;
        r = end;
    }
    return documents;
}

} // namespace

ReportModel buildReport(const ReportDef& def, const ReportHeader& header, const QList<QSqlRecord>& records,
                        const QHash<QString, QSqlRecord>& headerRows, const QString& note) {
    ReportModel m;
    m.def = def;
    m.header = header;
    m.note = note;
    // Each record gives exactly one row, so the documents' firstRow and rowCount index m.rows and
    // records alike.
    for (const QSqlRecord& r : records) {
        QStringList cells;
        for (const ReportColumn& c : def.columns)
            cells << cellText(fieldOf(r, c.field), c.kind, header.amountMask);
        m.rows << cells;
    }
    m.totals = totalsOf(def, header.amountMask, records, 0, records.size());
    if (!def.headerBlock.isEmpty())
        m.documents = documentsOf(def, header.amountMask, records, headerRows);
    // Layout runs last because it reads the rows, totals, documents and note already stored in the
    // model.
    m.document = Layout(m).run();
    return m;
}

} // namespace reports
