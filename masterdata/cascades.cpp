/*
 * Copies a master record's new value into every table that stored a copy of it. Each function
 * opens an sql::Transaction on the database, runs one update per table, and commits only after the
 * last update, so an sql::Error from any update leaves before the commit.
 */
#include "cascades.h"

#include "common/sql.h"

namespace cascades {

void warehouseRenamed(const QSqlDatabase& db, const QString& oldName, const QString& newName)
{
    // The transfer tables appear twice, once for the issuing column chck and once for the
    // receiving column shck. Renaming "A" to "B" sets each column from 'A' to 'B' wherever it
    // holds 'A'.
    static const QList<QPair<const char*, const char*>> copies{
        {"库存信息表", "ckmc"},   {"入库信息表", "ckmc"},   {"入库信息详表", "ckmc"}, {"出库信息表", "ckmc"},
        {"出库信息详表", "ckmc"}, {"调库信息表", "chck"},   {"调库信息详表", "chck"}, {"调库信息表", "shck"},
        {"调库信息详表", "shck"}, {"损耗信息表", "ckmc"},   {"损耗信息详表", "ckmc"}, {"盘点信息详表", "ckmc"}};
    sql::Transaction tx(db);
    for (const auto& [table, column] : copies)
        sql::updateWhere(db, QString::fromUtf8(table), {{QString::fromUtf8(column), newName}},
                         {{QString::fromUtf8(column), oldName}});
    tx.commit();
}

void partnerRenamed(const QSqlDatabase& db, const QString& oldName, const QString& newName)
{
    sql::Transaction tx(db);
    for (const char* table : {"入库信息详表", "入库信息表", "出库信息详表", "出库信息表"})
        sql::updateWhere(db, QString::fromUtf8(table), {{"dwjc", newName}}, {{"dwjc", oldName}});
    tx.commit();
}

void goodsChanged(const QSqlDatabase& db, const QString& code)
{
    // Only the first goods row for the code in seq order is copied; an unknown code changes
    // nothing.
    const auto goods = sql::rows(db, QStringLiteral("SELECT jm, xh, gg, dw FROM 货品信息表 WHERE bm=? ORDER BY seq"),
                                 {code});
    if (goods.isEmpty())
        return;
    const QSqlRecord& g = goods.first();
    const QVariantMap values{{"jm", g.value("jm")}, {"xh", g.value("xh")}, {"gg", g.value("gg")}, {"dw", g.value("dw")}};
    sql::Transaction tx(db);
    for (const char* table : {"入库信息详表", "出库信息详表", "调库信息详表", "损耗信息详表", "库存信息表", "盘点信息详表"})
        sql::updateWhere(db, QString::fromUtf8(table), values, {{"bm", code}});
    tx.commit();
}

} // namespace cascades
