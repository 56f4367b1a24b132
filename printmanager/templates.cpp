/*
 * Reads and writes print templates through the database handle m_db, binding the template name as
 * a query parameter. Settings live in 打印设置表 and printed widths in 打印设置表1; a designed header lives
 * in colrow_num (size), print_colrow (texts, one row per header row), col_num (widths) and row_num
 * (heights). Single-row reads take the row with the lowest seq for a name, and save, remove and
 * saveHeader each run all their statements inside one sql::Transaction committed at the end.
 */
#include "templates.h"

#include "common/number.h"
#include "common/sql.h"

#include <QSqlField>
#include <QSqlRecord>

namespace qxprinter {
namespace {

constexpr int kHeaderColumns = 50; // numbered columns of the width and header tables

// Column names are plain numbers and so need quotes: numbered(1, 3) gives "1", "2", "3" joined by
// commas.
QString numbered(int from, int to) {
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << QStringLiteral("\"%1\"").arg(i);
    return names.join(QStringLiteral(", "));
}

// Takes the first row by seq for the name and reads it by position in select order; NULL columns
// become -1, and a name with no row gives nothing.
std::optional<QList<int>> numberRow(const QSqlDatabase& db, const QString& table, const QString& name) {
    const QList<QSqlRecord> rows = sql::rows(
        db,
        QStringLiteral("SELECT %1 FROM %2 WHERE ytmc = ? ORDER BY seq LIMIT 1").arg(numbered(1, kHeaderColumns), table),
        {name});
    if (rows.isEmpty())
        return std::nullopt;
    QList<int> out;
    for (int i = 0; i < kHeaderColumns; ++i) {
        const QVariant v = rows.first().value(i);
        out << (v.isNull() ? -1 : v.toInt());
    }
    return out;
}

} // namespace

QStringList PrintTemplates::names() const {
    QStringList out;
    for (const QSqlRecord& r : sql::rows(m_db, QStringLiteral("SELECT ytmc FROM 打印设置表 ORDER BY seq")))
        out << r.value(0).toString();
    return out;
}

QStringList PrintTemplates::notes(const QString& column) const {
    // The column name is spliced into the SQL text, so only these two are accepted; any other
    // throws before a query runs.
    if (column != QLatin1String("ywmc") && column != QLatin1String("ywbz"))
        throw sql::Error(QStringLiteral("unknown note column ") + column);
    QStringList out;
    // The <> '' test drops NULL values as well as empty ones, since a comparison with NULL is
    // never true.
    for (const QSqlRecord& r :
         sql::rows(m_db, QStringLiteral("SELECT DISTINCT %1 FROM 打印设置表 WHERE %1 <> '' ORDER BY %1").arg(column)))
        out << r.value(0).toString();
    return out;
}

std::optional<QVariantMap> PrintTemplates::find(const QString& name) const {
    const QList<QSqlRecord> rows =
        sql::rows(m_db, QStringLiteral("SELECT * FROM 打印设置表 WHERE ytmc = ? ORDER BY seq LIMIT 1"), {name});
    if (rows.isEmpty())
        return std::nullopt;
    QVariantMap out;
    const QSqlRecord& r = rows.first();
    // Keys are the table's own column names, so the map holds every column of the row, ytmc and
    // seq included.
    for (int i = 0; i < r.count(); ++i)
        out.insert(r.fieldName(i), r.value(i));
    return out;
}

QStringList PrintTemplates::widths(const QString& name) const {
    const QList<QSqlRecord> rows =
        sql::rows(m_db,
                  QStringLiteral("SELECT %1 FROM 打印设置表1 WHERE ytmc = ? ORDER BY seq LIMIT 1")
                      .arg(numbered(1, kHeaderColumns)),
                  {name});
    QStringList out;
    // A NULL width reads as an empty text; without a row the list is empty, not 50 blanks.
    if (!rows.isEmpty())
        for (int i = 0; i < kHeaderColumns; ++i)
            out << rows.first().value(i).toString();
    return out;
}

void PrintTemplates::save(const QString& name, const QVariantMap& settings, const QList<int>& widths) const {
    QVariantMap row = settings;
    // The given name replaces any ytmc already in the settings map.
    row.insert(QStringLiteral("ytmc"), name);
    QVariantMap widthRow;
    // Widths are stored as text, entry 0 under column "1"; entries past the 50th are dropped.
    for (int c = 0; c < widths.size() && c < kHeaderColumns; ++c)
        widthRow.insert(QString::number(c + 1), QString::number(widths[c]));
    sql::Transaction tx(m_db);
    // Update first and insert only when no row matched; when rows match, every one of them is
    // updated.
    if (sql::updateWhere(m_db, QStringLiteral("打印设置表"), row, {{"ytmc", name}}) == 0)
        sql::insertRow(m_db, QStringLiteral("打印设置表"), row);
    if (sql::updateWhere(m_db, QStringLiteral("打印设置表1"), widthRow, {{"ytmc", name}}) == 0) {
        // ytmc is added only for the insert, since the update already selects rows by it.
        widthRow.insert(QStringLiteral("ytmc"), name);
        sql::insertRow(m_db, QStringLiteral("打印设置表1"), widthRow);
    }
    tx.commit();
}

void PrintTemplates::remove(const QString& name) const {
    sql::Transaction tx(m_db);
    sql::run(m_db, QStringLiteral("DELETE FROM 打印设置表 WHERE ytmc = ?"), {name});
    sql::run(m_db, QStringLiteral("DELETE FROM 打印设置表1 WHERE ytmc = ?"), {name});
    tx.commit();
}

HeaderLayout PrintTemplates::loadHeader(const QString& name) const {
    HeaderLayout h;
    const QList<QSqlRecord> size =
        sql::rows(m_db, QStringLiteral("SELECT col, row FROM colrow_num WHERE ytmc = ? ORDER BY seq LIMIT 1"), {name});
    if (!size.isEmpty())
        h.size = std::make_pair(size.first().value(0).toInt(), size.first().value(1).toInt());
    h.widths = numberRow(m_db, QStringLiteral("col_num"), name);
    h.heights = numberRow(m_db, QStringLiteral("row_num"), name);
    for (const QSqlRecord& r : sql::rows(
             m_db,
             QStringLiteral("SELECT %1 FROM print_colrow WHERE ytmc = ? ORDER BY seq").arg(numbered(1, kHeaderColumns)),
             {name})) {
        QStringList cells;
        for (int i = 0; i < kHeaderColumns; ++i)
            cells << r.value(i).toString();
        h.rows << cells;
    }
    return h;
}

void PrintTemplates::saveHeader(const QString& name, int columns, const QList<QStringList>& rows,
                                const QList<int>& widths, const QList<int>& heights, const QString& font,
                                const QString& size, const QString& align) const {
    sql::Transaction tx(m_db);
    // Replaces by delete-then-insert: every earlier row of the name leaves all four layout tables
    // first.
    for (const char* table : {"colrow_num", "print_colrow", "row_num", "col_num"})
        sql::run(m_db, QStringLiteral("DELETE FROM %1 WHERE ytmc = ?").arg(QLatin1String(table)), {name});
    sql::insertRow(m_db, QStringLiteral("colrow_num"),
                   {{"ytmc", name}, {"col", columns}, {"row", int(rows.size()) + 1}});
    for (const QStringList& cells : rows) {
        QVariantMap row{{"ytmc", name}};
        // Cells past the 50th are dropped, and a short row leaves its later columns unset.
        for (int i = 0; i < cells.size() && i < kHeaderColumns; ++i)
            row.insert(QString::number(i + 1), cells[i]);
        sql::insertRow(m_db, QStringLiteral("print_colrow"), row);
    }
    QVariantMap w{{"ytmc", name}}, hgt{{"ytmc", name}};
    for (int i = 0; i < widths.size() && i < kHeaderColumns; ++i)
        w.insert(QString::number(i + 1), widths[i]);
    for (int i = 0; i < heights.size() && i < kHeaderColumns; ++i)
        hgt.insert(QString::number(i + 1), heights[i]);
    sql::insertRow(m_db, QStringLiteral("col_num"), w);
    sql::insertRow(m_db, QStringLiteral("row_num"), hgt);
    // Only an existing settings row gets the font, size and alignment; none is inserted.
    sql::updateWhere(m_db, QStringLiteral("打印设置表"), {{"bt_zt", font}, {"bt_ztdx", size}, {"bt_ztwz", align}},
                     {{"ytmc", name}});
    tx.commit();
}

std::optional<bool> PrintTemplates::flag(const QVariant& value) {
    const QString text = value.toString();
    // Exact lower-case text only: "TRUE" or "1" gives nothing.
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

int PrintTemplates::colour(const QVariant& value) {
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    // Example: 255 is kept, while -1, 0x1000000 or a non-number gives 0.
    return ok && v >= 0 && v <= 0xFFFFFF ? int(v) : 0;
}

} // namespace qxprinter
