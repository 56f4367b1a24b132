/*
 * Picks the engine's driver from the connection and supplies the shared tablesMark, which reads
 * the per-table commit counts and joins them into one text.
 */
#include "driver.h"

#include "statements.h"

namespace sql {

const Driver& sqliteDriver();
const Driver& postgresDriver();

const Driver& Driver::of(const QSqlDatabase& db) {
    return isPostgres(db) ? postgresDriver() : sqliteDriver();
}

QString Driver::tablesMark(const QSqlDatabase& db, const QStringList& tables) const {
    QVariantList names;
    for (const QString& t : tables)
        names << t;
    QString mark;
    int counted = 0;
    Statement(db, QStringLiteral("SELECT bm, sum(cs) FROM %1 WHERE bm IN (%2) GROUP BY bm ORDER BY bm")
                      .arg(kChangeCounts, valuesRows(int(names.size()), QStringLiteral("?"))))
        .each(
            [&](const Row& r) {
                ++counted;
                mark += r.value(0).toString() + QLatin1Char(':') + r.value(1).toString() + QLatin1Char(';');
            },
            names);
    // A table missing from the counts, or one named twice (its rows form one group), leaves fewer
    // groups than names and gives the empty mark.
    return counted == int(tables.size()) ? mark : QString();
}

} // namespace sql
