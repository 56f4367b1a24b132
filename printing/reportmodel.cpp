#include "reportmodel.h"

#include "common/number.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace reports {

namespace {

constexpr double kMarginSide = 0.5;
constexpr double kMarginTop = 0.5;
constexpr double kMarginBottom = 0.7;
const canvas::FontSpec kTitleFont{15, true};
const canvas::FontSpec kSubFont{9};
const canvas::FontSpec kCaptionFont{9, true};
const canvas::FontSpec kRowFont{9};
const QString kTotalLabel = QStringLiteral("合计");

std::optional<double> numberOf(const QVariant& v) {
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
        double total = 0;
        for (const ReportColumn& c : m.def.columns)
            total += c.width;
        const double room = m_canvas.printableWidth();
        // Columns wider than the paper are narrowed together; their texts are cut to fit.
        m_scale = total > room ? room / total : 1.0;
        m_left = kMarginSide + (room - total * m_scale) / 2;
    }

    canvas::Document run() {
        pageHeader();
        for (const QStringList& row : m_model.rows)
            line(row, kRowFont);
        if (!m_model.totals.isEmpty()) {
            QStringList cells = m_model.totals;
            if (!cells.isEmpty() && cells.first().isEmpty())
                cells[0] = kTotalLabel;
            line(cells, kCaptionFont);
        }
        footer();
        return m_canvas.takeDocument();
    }

private:
    void setTabs(bool shaded) {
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

    void pageHeader() {
        m_canvas.setFont(kTitleFont);
        m_canvas.printCenter(m_canvas.pageWidth() / 2, m_model.header.company + m_model.def.title);
        m_canvas.newLine();
        m_canvas.setFont(kSubFont);
        if (m_model.def.period && m_model.header.hasPeriod())
            m_canvas.printCenter(m_canvas.pageWidth() / 2,
                                 QStringLiteral("日期：%1 至 %2").arg(m_model.header.date1, m_model.header.date2));
        m_canvas.newLine();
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

    void footer() {
        const double y = m_canvas.pageHeight() - kMarginBottom + 0.15;
        m_canvas.line(kMarginSide, y, m_canvas.pageWidth() - kMarginSide, y);
        m_canvas.setFont(kSubFont);
        m_canvas.setY(y + 0.05);
        m_canvas.printLeft(kMarginSide, QStringLiteral("制表人：") + m_model.header.operatorName);
        m_canvas.printRight(m_canvas.pageWidth() - kMarginSide, QStringLiteral("第 %1 页").arg(m_canvas.pageNumber()));
    }

    void line(const QStringList& cells, const canvas::FontSpec& font) {
        m_canvas.setFont(font);
        if (m_canvas.y() + m_canvas.lineHeight() > m_canvas.bottomLimit()) {
            footer();
            m_canvas.newPage();
            pageHeader();
            m_canvas.setFont(font);
        }
        m_canvas.resetTab();
        for (qsizetype i = 0; i < m_model.def.columns.size(); ++i)
            m_canvas.printTab(i < cells.size() ? cells.at(i) : QString());
        m_canvas.newLine();
    }

    const ReportModel& m_model;
    canvas::PrintCanvas m_canvas;
    double m_scale = 1;
    double m_left = kMarginSide;
};

} // namespace

bool isNumber(const QVariant& v) {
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
    return !date1.isEmpty() && !date2.isEmpty() && date1 != none && date2 != none;
}

std::optional<QList<ReportDef>> parseProject(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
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
        const QJsonObject o = r.toObject();
        ReportDef d;
        d.name = o.value(QStringLiteral("name")).toString();
        d.title = o.value(QStringLiteral("title")).toString();
        d.connection = o.value(QStringLiteral("connection")).toString();
        d.landscape = o.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
        d.period = o.value(QStringLiteral("period")).toBool();
        for (const QJsonValue& cv : o.value(QStringLiteral("columns")).toArray()) {
            const QJsonObject co = cv.toObject();
            ReportColumn c;
            c.caption = co.value(QStringLiteral("caption")).toString();
            c.field = co.value(QStringLiteral("field")).toString();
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
    if (value.isNull() || kind == ReportColumn::Text || value.typeId() == QMetaType::QDate ||
        value.typeId() == QMetaType::QDateTime)
        return plainText(value);
    const std::optional<double> n = numberOf(value);
    if (!n)
        return value.toString(); // text that is not a number is shown as it stands
    return kind == ReportColumn::Amount ? num::formatAmount(*n, mask) : num::plainNumber(*n);
}

ReportModel buildReport(const ReportDef& def, const ReportHeader& header, const QList<QSqlRecord>& records) {
    ReportModel m;
    m.def = def;
    m.header = header;
    QList<double> sums(def.columns.size(), 0.0);
    bool anyTotal = false;
    for (const ReportColumn& c : def.columns)
        anyTotal = anyTotal || c.total;
    for (const QSqlRecord& r : records) {
        QStringList cells;
        for (qsizetype i = 0; i < def.columns.size(); ++i) {
            const ReportColumn& c = def.columns.at(i);
            const QVariant v = r.value(c.field);
            cells << cellText(v, c.kind, header.amountMask);
            if (c.total)
                sums[i] += numberOf(v).value_or(0.0);
        }
        m.rows << cells;
    }
    if (anyTotal) {
        for (qsizetype i = 0; i < def.columns.size(); ++i) {
            const ReportColumn& c = def.columns.at(i);
            m.totals << (!c.total                         ? QString()
                         : c.kind == ReportColumn::Amount ? num::formatAmount(sums.at(i), header.amountMask)
                                                          : num::plainNumber(sums.at(i)));
        }
    }
    m.document = Layout(m).run();
    return m;
}

} // namespace reports
