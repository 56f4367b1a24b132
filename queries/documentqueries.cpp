/*
 * Builds and runs the statements behind the document query windows. A guarded or unguarded
 * condition becomes a WHERE clause for a count-with-sums statement and a list statement over the
 * same bound values. Document and line deletes each read and write inside one transaction. A line
 * delete either removes the whole header or lowers its totals by the line's values first.
 */
#include "documentqueries.h"

#include "common/exactsum.h"
#include "common/schema.h"
#include "common/sql.h"

#include <QSqlRecord>

namespace queries {

namespace {
QString quoted(const QString& table) {
    return schema::quoteIdentifier(table);
}
} // namespace

// The condition's text is appended with no separator, so it must start with its own connective.
// Example: guard "djbh", value "0000000000", condition " AND jsr=?" bound to x gives "djbh<>? AND
// jsr=?" with values [0000000000, x], the guard value first to match placeholder order.
Bound conditionOf(const QueryScope& scope, const Bound& condition, bool guarded) {
    Bound out;
    QString text = guarded ? scope.guardColumn + QStringLiteral("<>?") : QStringLiteral("1=1");
    if (guarded)
        out.values << scope.guardValue;
    out.text = text + condition.text;
    out.values += condition.values;
    return out;
}

Bound whereClause(const QueryScope& scope, const Bound& condition, bool guarded) {
    Bound out = conditionOf(scope, condition, guarded);
    out.text.prepend(QStringLiteral(" WHERE "));
    return out;
}

// Column 0 is the count and column i+1 the sum of sums[i]; an empty result leaves the Totals as
// default-constructed.
Totals countWithSums(const QSqlDatabase& db, const QString& table, const QStringList& sums, const Bound& where) {
    QString select = QStringLiteral("SELECT count(*)");
    // The sums a clerk reads: the decimal sums of the amounts as stored.
    for (const QString& c : sums)
        select += QLatin1Char(',') + sql::exactSum(db, c);
    // A window runs the same few texts again and again: the connection's prepared statement serves each.
    const QList<QVariantList> rows =
        sql::rowValues(db, select + QStringLiteral(" FROM ") + quoted(table) + where.text, where.values);
    Totals t;
    if (!rows.isEmpty()) {
        const QVariantList& r = rows.first();
        t.count = r.value(0).toLongLong();
        for (int i = 0; i < sums.size(); ++i)
            t.sums[sums.at(i)].add(r.value(i + 1));
    }
    return t;
}

Bound listStatement(const QString& table, const Bound& where, const QString& orderColumn, bool descending) {
    // The order column is inserted as given, unquoted, unlike the table name.
    QString text = QStringLiteral("SELECT * FROM ") + quoted(table) + where.text;
    if (!orderColumn.isEmpty())
        text += QStringLiteral(" ORDER BY ") + orderColumn + (descending ? QStringLiteral(" DESC") : QString());
    return {text, where.values};
}

sql::List listOf(const QString& table, const Bound& condition, const QStringList& sums, const QString& orderColumn,
                 bool descending) {
    sql::List list;
    list.table = table;
    list.where = condition.text;
    list.values = condition.values;
    if (!orderColumn.isEmpty())
        list.order = orderColumn + (descending ? QStringLiteral(" DESC") : QString());
    list.sums = sums;
    return list;
}

// Sums pair up by position; whichever side is longer has its extra entries dropped.
Totals totalsOf(const sql::List& list, const sql::ListTotals& totals) {
    Totals t;
    t.count = totals.count;
    for (int i = 0; i < list.sums.size() && size_t(i) < totals.sums.size(); ++i)
        t.sums.insert(list.sums.at(i), totals.sums[size_t(i)]);
    return t;
}

DocumentDelete deleteDocument(const QSqlDatabase& db, const DocumentTables& t, const QString& number) {
    // Both early returns below happen before any write, so leaving without commit changes nothing.
    sql::Transaction tx(db);
    const QString byKey = QStringLiteral(" WHERE %1=?").arg(t.key);
    // The key is selected only to prove the header exists when no audit state is checked; any
    // header row not 未审核 refuses the whole delete.
    const QList<QSqlRecord> headers = sql::rows(
        db,
        QStringLiteral("SELECT %1 FROM %2").arg(t.checkState ? QStringLiteral("shbz") : t.key, quoted(t.header)) +
            byKey,
        {number});
    if (headers.isEmpty())
        return DocumentDelete::Missing;
    if (t.checkState)
        for (const QSqlRecord& h : headers)
            if (h.value(0).toString() != QStringLiteral("未审核"))
                return DocumentDelete::AlreadyAudited;
    // Lines go first, then the queue row, then the header.
    sql::run(db, QStringLiteral("DELETE FROM ") + quoted(t.lines) + byKey, {number});
    if (t.withQueue)
        sql::run(db, QStringLiteral("DELETE FROM 单据审核表 WHERE djbh=?"), {number});
    sql::run(db, QStringLiteral("DELETE FROM ") + quoted(t.header) + byKey, {number});
    tx.commit();
    return DocumentDelete::Deleted;
}

LineInfo lineInfo(const QSqlDatabase& db, const LineTables& t, qint64 bh) {
    LineInfo info;
    // An invalid value means no line has this bh, and `found` stays false.
    const QVariant doc =
        sql::scalar(db, QStringLiteral("SELECT %1 FROM %2 WHERE bh=?").arg(t.key, quoted(t.lines)), {bh});
    if (!doc.isValid())
        return info;
    info.found = true;
    info.document = doc.toString();
    // This count includes the line itself, so 1 means it is the document's last line.
    info.documentLines =
        sql::scalar(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2=?").arg(quoted(t.lines), t.key), {doc})
            .toInt();
    return info;
}

LineDelete deleteLine(const QSqlDatabase& db, const LineTables& t, qint64 bh, bool removeDocument) {
    sql::Transaction tx(db);
    QStringList lineColumns{t.key};
    // coalesce turns a null line value into 0, so the header is lowered by nothing rather than set
    // to null.
    for (const auto& [header, line] : t.totals)
        lineColumns << QStringLiteral("coalesce(%1,0)").arg(line);
    const QList<QSqlRecord> found =
        sql::rows(db, QStringLiteral("SELECT %1 FROM %2 WHERE bh=?").arg(lineColumns.join(','), quoted(t.lines)), {bh});
    if (found.isEmpty())
        return LineDelete::LineGone;
    const QSqlRecord& line = found.first();
    const QString document = line.value(0).toString();
    if (removeDocument) {
        // The whole header goes, so its totals are not adjusted.
        sql::run(db, QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(quoted(t.header), t.key), {document});
        if (t.queueOnLast)
            sql::run(db, QStringLiteral("DELETE FROM 单据审核表 WHERE djbh=?"), {document});
    } else {
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < t.totals.size(); ++i) {
            // Example: a line with sl 3 and je 12.5 sets hjsl to hjsl-3 and hjje to hjje-12.5,
            // each null header total counted as 0.
            sets << QStringLiteral("%1=coalesce(%1,0)-?").arg(t.totals.at(i).first);
            values << line.value(i + 1).toDouble();
        }
        values << document;
        // If no header row was updated, the line is left in place and HeaderMissing is returned.
        if (sql::run(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(quoted(t.header), sets.join(','), t.key),
                     values) <= 0)
            return LineDelete::HeaderMissing;
    }
    // The line itself is deleted last, after the header has been removed or lowered.
    sql::run(db, QStringLiteral("DELETE FROM %1 WHERE bh=?").arg(quoted(t.lines)), {bh});
    tx.commit();
    return LineDelete::Deleted;
}

} // namespace queries
