#include "handsave.h"

#include "common/number.h"
#include "common/sql.h"
#include "common/stocksteps.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace handsave {
namespace {

bool postgres(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL");
}

// The connection's prepared statements by text.
QSqlQuery& prepared(const QSqlDatabase& db, const QString& text) {
    static QHash<QString, std::shared_ptr<QSqlQuery>> cache;
    const QString key = db.connectionName() + QChar(0) + text;
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto q = std::make_shared<QSqlQuery>(db);
        if (!q->prepare(text))
            throw sql::Error(q->lastError().text());
        it = cache.insert(key, q);
    }
    return **it;
}

QSqlQuery& run(const QSqlDatabase& db, const QString& text, const QVariantList& values) {
    QSqlQuery& q = prepared(db, text);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw sql::Error(q.lastError().text());
    return q;
}

void plain(const QSqlDatabase& db, const QString& text) {
    QSqlQuery q(db);
    if (!q.exec(text))
        throw sql::Error(q.lastError().text());
}

void begin(const QSqlDatabase& db) {
    plain(db, postgres(db) ? "BEGIN" : "BEGIN IMMEDIATE");
    if (postgres(db))
        run(db, "SELECT pg_advisory_xact_lock(?)", {qlonglong(0x4b4f5256)});
}

struct StockRow {
    QVariant key;
    stock::Row row;
};

StockRow readStock(const QSqlDatabase& db, const QString& warehouse, const QString& bm) {
    QSqlQuery& q =
        run(db, "SELECT seq, sl, je, pjdj FROM 库存信息表 WHERE ckmc=? AND bm=? ORDER BY seq LIMIT 1", {warehouse, bm});
    StockRow r;
    if (q.next())
        r = {q.value(0), {true, q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()}};
    q.finish();
    return r;
}

void writeStock(const QSqlDatabase& db, const StockRow& before, const stock::Row& after, const QString& warehouse,
                const QString& bm, const QString& jm, const QString& dw) {
    if (before.row.exists)
        run(db, "UPDATE 库存信息表 SET sl=?, je=?, pjdj=? WHERE seq=?", {after.sl, after.je, after.pjdj, before.key});
    else
        run(db, "INSERT INTO 库存信息表 (ckmc, bm, jm, xh, gg, dw, sl, je, pjdj) VALUES (?, ?, ?, '', '', ?, ?, ?, ?)",
            {warehouse, bm, jm, dw, after.sl, after.je, after.pjdj});
}

} // namespace

void saveGoodsIn(const QSqlDatabase& db, const documents::Draft& d, const QString& mask) {
    begin(db);
    try {
        QSqlQuery& taken = run(db, "SELECT count(*) FROM 入库信息表 WHERE djbh=?", {d.number});
        const bool exists = taken.next() && taken.value(0).toInt() > 0;
        taken.finish();
        if (exists)
            throw sql::Error("number taken");
        const stock::Precision p = stock::Precision::amounts(mask);
        double quantity = 0, amount = 0;
        for (const documents::DraftLine& l : d.lines) {
            const double je = num::roundAmount(l.je, mask);
            run(db,
                "INSERT INTO 入库信息详表 (djbh, dwjc, ckmc, czy, rdrq, jsr, zy, shbz, jm, bm, xh, gg, dw, sl, jhdj, je, "
                "hw, rkbz) VALUES (?, ?, ?, ?, ?, ?, ?, '已审核', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {d.number, d.partner, d.warehouse, d.operatorName, d.date, d.handler, d.summary, l.jm, l.bm, l.xh,
                 l.gg, l.dw, l.sl, l.price, je, l.hw, l.remark});
            const StockRow before = readStock(db, d.warehouse, l.bm);
            writeStock(db, before, stock::receipt(before.row, l.sl, je, p), d.warehouse, l.bm, l.jm, l.dw);
            quantity += l.sl;
            amount += l.je;
        }
        run(db,
            "INSERT INTO 入库信息表 (djbh, bh, dwjc, ckmc, czy, rdrq, jsr, zy, hjsl, hjje, shbz) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '已审核')",
            {d.number, d.serial, d.partner, d.warehouse, d.operatorName, d.date, d.handler, d.summary, quantity,
             num::roundAmount(amount, mask)});
        plain(db, "COMMIT");
    } catch (...) {
        plain(db, "ROLLBACK");
        throw;
    }
}

int postGoodsOut(const QSqlDatabase& db, const QStringList& numbers) {
    int posted = 0;
    begin(db);
    try {
        for (const QString& number : numbers) {
            plain(db, "SAVEPOINT doc");
            QSqlQuery& pending = run(db, "SELECT count(*) FROM 单据审核表 WHERE djbh=? AND shbz='未审核'", {number});
            const bool open = pending.next() && pending.value(0).toInt() > 0;
            pending.finish();
            if (!open) {
                plain(db, "RELEASE SAVEPOINT doc");
                continue;
            }
            struct Line {
                QString ckmc, bm, jm, dw;
                double sl, je;
            };
            QList<Line> lines;
            QSqlQuery& read = run(db, "SELECT ckmc, bm, jm, dw, sl, je FROM 出库信息详表 WHERE djbh=? ORDER BY bh",
                                  {number});
            while (read.next())
                lines << Line{read.value(0).toString(), read.value(1).toString(), read.value(2).toString(),
                              read.value(3).toString(), read.value(4).toDouble(), read.value(5).toDouble()};
            read.finish();
            // Each stock row read once; a second line of the same goods goes on from the first one's result.
            QHash<QPair<QString, QString>, StockRow> current;
            QList<QPair<StockRow, stock::Row>> writes;
            bool enough = true;
            for (const Line& l : lines) {
                const QPair<QString, QString> key{l.ckmc.toLower(), l.bm.toLower()};
                const StockRow r = current.contains(key) ? current.value(key) : readStock(db, l.ckmc, l.bm);
                if (!r.row.exists || r.row.sl < l.sl) {
                    enough = false;
                    break;
                }
                const stock::Row after = stock::issue(r.row, l.sl, l.je, stock::Precision::full());
                writes << qMakePair(r, after);
                current.insert(key, StockRow{r.key, after});
            }
            if (!enough) {
                plain(db, "ROLLBACK TO SAVEPOINT doc");
                plain(db, "RELEASE SAVEPOINT doc");
                continue;
            }
            for (int i = 0; i < writes.size(); ++i)
                writeStock(db, writes.at(i).first, writes.at(i).second, lines.at(i).ckmc, lines.at(i).bm,
                           lines.at(i).jm, lines.at(i).dw);
            run(db, "UPDATE 单据审核表 SET shbz='已审核' WHERE djbh=?", {number});
            run(db, "UPDATE 出库信息表 SET shbz='已审核' WHERE djbh=?", {number});
            run(db, "UPDATE 出库信息详表 SET shbz='已审核' WHERE djbh=?", {number});
            plain(db, "RELEASE SAVEPOINT doc");
            ++posted;
        }
        plain(db, "COMMIT");
    } catch (...) {
        plain(db, "ROLLBACK");
        throw;
    }
    return posted;
}

} // namespace handsave
