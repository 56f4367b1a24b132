/*
 * Builds and resets the benchmarks' account set. masterData inserts warehouses, 50 suppliers and
 * goods in one transaction. makeDraft and stockEveryGoods build goods-in drafts from the shared
 * header and goodsLine helpers, whose codes, names and prices match the inserted master rows.
 * addCounts, dropCounts and hasCounts switch the set between the counted and uncounted states the
 * benchmarks compare.
 */
#include "benchset.h"

#include "documents/numbering.h"

#include "common/dates.h"
#include "common/driver.h"
#include "common/setupgrade.h"
#include "common/sql.h"
#include "handnumber.h"

using namespace documents;

namespace benchset {
namespace {

DraftLine goodsLine(QRandomGenerator& rng, int g) {
    DraftLine l;
    // The code is zero-padded to five digits, for example g=42 gives "G00042", the same as the
    // master row's bm.
    l.bm = QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0'));
    l.jm = QStringLiteral("货品%1").arg(g);
    l.dw = "个";
    l.sl = rng.bounded(1, 100);
    // This is the same price as the master row's rbdj, for example g=100 gives 1.0 + 3 = 4.0.
    l.price = 1.0 + g % 97;
    l.je = hand::roundAmount(l.sl * l.price, 2);
    return l;
}

Draft header(const QSqlDatabase& db, QRandomGenerator& rng, const QDate& day, int warehouse) {
    // The number comes from the database for each header built, so both makeDraft and every
    // 100-line chunk of stockEveryGoods draw one.
    const DocumentNumber n = DocumentNumbering::next(db, kind(Kind::GoodsIn), day);
    Draft d;
    d.number = n.number;
    d.serial = n.serial;
    // The upper bound of bounded is exclusive, so this picks suppliers 1 to 50, the ones
    // masterData inserts.
    d.partner = QStringLiteral("供应商%1").arg(rng.bounded(1, 51));
    d.warehouse = QStringLiteral("仓库%1").arg(warehouse);
    d.date = dates::shortDate(day);
    d.operatorName = "超级管理员";
    return d;
}

} // namespace

void masterData(const QSqlDatabase& db) {
    sql::Transaction tx(db);
    for (int w = 1; w <= kWarehouses; ++w)
        sql::insertRow(db, "仓库信息表", {{"ckmc", QStringLiteral("仓库%1").arg(w)}});
    for (int p = 1; p <= 50; ++p)
        sql::insertRow(db, "往来单位信息表",
                       {{"bs", "GYS"},
                        {"bh", p},
                        {"dwbh", QStringLiteral("GYS%1").arg(p, 4, 10, QLatin1Char('0'))},
                        {"dwjc", QStringLiteral("供应商%1").arg(p)}});
    for (int g = 1; g <= kGoods; ++g)
        sql::insertRow(db, "货品信息表",
                       {{"bm", QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0'))},
                        {"jm", QStringLiteral("货品%1").arg(g)},
                        {"dw", "个"},
                        {"rbdj", 1.0 + g % 97}});
    tx.commit();
}

Draft makeDraft(const QSqlDatabase& db, QRandomGenerator& rng, const QDate& day, int lineCount, bool distinctFrom1) {
    // The upper bound is exclusive, so this picks warehouses 1 to kWarehouses.
    Draft d = header(db, rng, day, rng.bounded(1, kWarehouses + 1));
    for (int i = 0; i < lineCount; ++i)
        d.lines << goodsLine(rng, distinctFrom1 ? i + 1 : rng.bounded(1, kGoods + 1));
    return d;
}

void stockEveryGoods(const QSqlDatabase& db, QRandomGenerator& rng, const QDate& day, int goods) {
    for (int w = 1; w <= kWarehouses; ++w)
        for (int first = 1; first <= goods; first += 100) {
            Draft d = header(db, rng, day, w);
            for (int g = first; g < first + 100 && g <= goods; ++g)
                d.lines << goodsLine(rng, g);
            const SaveOutcome o = DocumentSave::saveNew(db, kind(Kind::GoodsIn), d, {SaveMode::Direct, "0.00", true});
            if (o.status != SaveOutcome::Saved)
                throw sql::Error("save failed: " + o.text);
        }
}

namespace {

void dropFileTriggers(const QSqlDatabase& db) {
    for (const QVariantList& trigger :
         sql::rowValues(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                           "'%1\\_%' ESCAPE '\\'")
                                .arg(sql::kChangeCounts)))
        sql::exec(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(trigger.value(0).toString()));
}

} // namespace

void addCounts(const QSqlDatabase& db, bool tableOnly) {
    setupgrade::addChangeCounts(db);
    // tableOnly has no effect on a server set, whose triggers stay.
    if (tableOnly && !sql::isPostgres(db)) {
        sql::Transaction tx(db);
        dropFileTriggers(db);
        tx.commit();
    }
}

void dropCounts(const QSqlDatabase& db) {
    sql::Transaction tx(db);
    if (sql::isPostgres(db)) {
        sql::exec(db, QStringLiteral("SET LOCAL client_min_messages = warning")); // nothing to drop is no news
        // The triggers hang on the function.
        sql::exec(db, QStringLiteral("DROP FUNCTION IF EXISTS %1_count() CASCADE").arg(sql::kChangeCounts));
    } else {
        dropFileTriggers(db);
    }
    // IF EXISTS lets this run on a set that was never counted.
    sql::exec(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(sql::kChangeCounts));
    tx.commit();
}

bool hasCounts(const QSqlDatabase& db) {
    // to_regclass gives null for a missing table, while on a file the table is looked up in
    // sqlite_master.
    return sql::isPostgres(db)
               ? sql::scalar(db, QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {sql::kChangeCounts}).toBool()
               : sql::scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                             {sql::kChangeCounts})
                         .toInt() > 0;
}

} // namespace benchset
