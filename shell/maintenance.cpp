/*
 * Maps each stock document kind to its tables and date column, then deletes documents through that
 * map. A batch purge deletes every ticked kind over a date period, and a single purge deletes one
 * document found by its number. Each purge runs its statements inside one sql::Transaction and
 * commits only after every statement has run. Table and column names are always quoted, and only
 * the dates and the document number are bound as values.
 */
#include "maintenance.h"

#include "common/dates.h"
#include "common/schema.h"
#include "common/sql.h"

namespace maintenance {

const QList<Kind>& kinds() {
    // Built once on first call. Its order sets the order of the batch page's check boxes and the
    // order in which purgeBatch deletes.
    static const QList<Kind> k{
        {"入库单据", "入库单", "入库信息表", "入库信息详表", "rdrq"},
        {"出库单据", "出库单", "出库信息表", "出库信息详表", "rdrq"},
        {"调库单据", "调库单", "调库信息表", "调库信息详表", "rdrq"},
        {"损耗单据", "损耗单", "损耗信息表", "损耗信息详表", "rdrq"},
        {"盘点单据", "", "盘点信息表", "盘点信息详表", "pdrq"},
    };
    return k;
}

const Kind* kindOfItem(const QString& item) {
    // Without this check an empty text would match 盘点单据, whose item is empty. An empty text
    // returns nullptr instead.
    if (item.isEmpty())
        return nullptr;
    for (const Kind& k : kinds())
        if (k.item == item)
            return &k;
    return nullptr;
}

void purgeBatch(const QSqlDatabase& set, const QStringList& ticked, const QDate& from, const QDate& to) {
    // Every ticked name is checked before the transaction opens, so an unknown name throws before
    // anything is deleted.
    for (const QString& box : ticked)
        if (std::none_of(kinds().begin(), kinds().end(), [&](const Kind& k) { return k.box == box; }))
            throw sql::Error(QStringLiteral("unknown document kind: ") + box);
    // The same two bound values serve every DELETE. The column is compared with >= and <=, so rows
    // dated on either end date are included.
    const QVariantList period{dates::shortDate(from), dates::shortDate(to)};
    // If any sql::run throws, the exception leaves the function before tx.commit() is reached.
    sql::Transaction tx(set);
    for (const Kind& k : kinds()) {
        if (!ticked.contains(k.box))
            continue;
        const QString column = schema::quoteIdentifier(k.dateColumn);
        // For each kind the header table is purged first, then its line table.
        for (const QString& table : {k.header, k.lines})
            sql::run(
                set,
                QStringLiteral("DELETE FROM %1 WHERE %2 >= ? AND %2 <= ?").arg(schema::quoteIdentifier(table), column),
                period);
    }
    tx.commit();
}

bool documentExists(const QSqlDatabase& set, const Kind& kind, const QString& number) {
    // The document counts as present when the scalar query's result is valid.
    return sql::scalar(
               set, QStringLiteral("SELECT 1 FROM %1 WHERE djbh=? LIMIT 1").arg(schema::quoteIdentifier(kind.header)),
               {number})
        .isValid();
}

void purgeDocument(const QSqlDatabase& set, const Kind& kind, const QString& number) {
    sql::Transaction tx(set);
    // Besides the kind's two tables, the number's row in 单据审核表 is deleted too, all under the same
    // transaction.
    for (const QString& table : {kind.header, kind.lines, QStringLiteral("单据审核表")})
        sql::run(set, QStringLiteral("DELETE FROM %1 WHERE djbh=?").arg(schema::quoteIdentifier(table)), {number});
    tx.commit();
}

} // namespace maintenance
