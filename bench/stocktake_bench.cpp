// Stocktaking on a generated account set whose every goods is stocked in every warehouse (200,000 stock rows;
// --quick: 50,000): showing the window, 临时存盘 after changing 100 rows, and 结束盘点 with posting, each beside
// the same reads or writes written by hand.
//   stocktake_bench [--quick] [--folder DIR]   (a set left in DIR by an earlier run is used again)
#include "benchutil.h"

#include "benchset.h"
#include "documents/stocktakemodel.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

using namespace documents;

namespace {

QTextStream out(stdout);

// A stock row as a hand-written listing keeps it: texts and numbers.
struct HandRow {
    QString ckmc, jm, bm, xh, gg, dw, pdrq;
    double sl = 0, pjdj = 0, je = 0, sjsl = 0, sjdj = 0, sjje = 0, sysl = 0, syje = 0;
};

QSqlQuery prepare(const QSqlDatabase& db, const QString& statement) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        throw sql::Error(q.lastError().text());
    return q;
}

void exec(QSqlQuery& q) {
    if (!q.exec())
        throw sql::Error(q.lastError().text());
}

// The listing select: every stock row in the order written, read once.
QList<HandRow> handList(const QSqlDatabase& db) {
    QSqlQuery q = prepare(db, "SELECT ckmc, jm, bm, xh, gg, dw, sl, pjdj, je, sjsl, sjdj, sjje, sysl, syje, pdrq "
                              "FROM 库存信息表 ORDER BY seq");
    exec(q);
    QList<HandRow> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toString(), q.value(14).toString(), q.value(6).toDouble(),
                     q.value(7).toDouble(), q.value(8).toDouble(), q.value(9).toDouble(), q.value(10).toDouble(),
                     q.value(11).toDouble(), q.value(12).toDouble(), q.value(13).toDouble()});
    return rows;
}

// The working figures of the rows at `changed`, in one transaction.
void handSave(const QSqlDatabase& db, const QList<HandRow>& rows, const QList<int>& changed) {
    sql::Transaction tx(db);
    QSqlQuery q = prepare(db, "UPDATE 库存信息表 SET sjsl=?, sjdj=?, sjje=?, sysl=?, syje=?, pdrq=? "
                              "WHERE ckmc=? AND bm=?");
    for (int i : changed) {
        const HandRow& r = rows.at(i);
        for (const QVariant& v : QVariantList{r.sjsl, r.sjdj, r.sjje, r.sysl, r.syje, r.pdrq, r.ckmc, r.bm})
            q.addBindValue(v);
        exec(q);
    }
    tx.commit();
}

// The stored stocktake and its posting as the same writes by hand: header, one line per row, one update per row.
void handEnd(const QSqlDatabase& db, const QString& number, const QString& today, const QList<HandRow>& rows) {
    sql::Transaction tx(db);
    double book = 0, counted = 0, difference = 0;
    for (const HandRow& r : rows) {
        book += r.je;
        counted += r.sjje;
        difference += r.syje;
    }
    QSqlQuery h = prepare(db, "INSERT INTO 盘点信息表 (pdhm, pdrq, je, sjje, syje, zzy, bh) VALUES (?,?,?,?,?,?,?)");
    for (const QVariant& v : QVariantList{number, today, book, counted, difference, "超级管理员", 0})
        h.addBindValue(v);
    exec(h);
    QSqlQuery line = prepare(db, "INSERT INTO 盘点信息详表 (pdhm, ckmc, jm, bm, xh, gg, dw, sl, pjdj, je, sjsl, "
                                 "sjdj, sjje, sysl, syje, pdrq) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    QSqlQuery post = prepare(db, "UPDATE 库存信息表 SET sjsl=?, sjdj=?, sjje=?, sysl=?, syje=?, sl=?, pjdj=?, je=? "
                                 "WHERE ckmc=? AND bm=?");
    for (const HandRow& r : rows) {
        for (const QVariant& v : QVariantList{number, r.ckmc, r.jm, r.bm, r.xh, r.gg, r.dw, r.sl, r.pjdj, r.je,
                                              r.sjsl, r.sjdj, r.sjje, r.sysl, r.syje, r.pdrq})
            line.addBindValue(v);
        exec(line);
    }
    for (const HandRow& r : rows) {
        for (const QVariant& v :
             QVariantList{r.sjsl, r.sjdj, r.sjje, r.sysl, r.syje, r.sjsl, r.sjdj, r.sjje, r.ckmc, r.bm})
            post.addBindValue(v);
        exec(post);
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool quick = bench::quick(app.arguments());
    QTemporaryDir temp;
    const QString path =
        bench::setPath(app.arguments(), temp, quick ? "stocktake_quick.mdb" : "stocktake.mdb");
    const QString mask = "0.00";
    const QString today = "2026-03-10";
    const int runs = 3;
    QString ratios;
    try {
        const bool reuse = QFile::exists(path);
        SqliteFile set = reuse ? SqliteFile::open(path) : SqliteFile::create(path);
        const QSqlDatabase db = set.db();
        QElapsedTimer made;
        made.start();
        if (!reuse) {
            datagen::createSchema(db, schema::Database::AccountSet);
            benchset::masterData(db);
            QRandomGenerator rng(20261213);
            benchset::stockEveryGoods(db, rng, QDate(2026, 1, 5), quick ? benchset::kGoods / 4 : benchset::kGoods);
        }
        const int stockRows = sql::scalar(db, "SELECT count(*) FROM 库存信息表").toInt();
        out << QStringLiteral("account set: %1 stock rows, made in %2 s\n").arg(stockRows).arg(made.elapsed() / 1000.0);
        out.flush();

        // What showing the window does: status, listing into the grid's rows, the in-progress test and the
        // working cells of every row; against the listing select alone.
        StocktakeModel model;
        bool inProgress = false;
        double status = 0, listing = 0, test = 0, cells = 0;
        QList<HandRow> hand;
        const bench::PairMs shown = bench::pairedMedianMs(runs, [&] {
            QElapsedTimer t;
            t.start();
            Stocktake::statusText(db, {});
            status = t.nsecsElapsed() / 1e6;
            model.setRows(Stocktake::list(db, {}, mask));
            listing = t.nsecsElapsed() / 1e6 - status;
            inProgress = Stocktake::inProgress(db);
            test = t.nsecsElapsed() / 1e6 - status - listing;
            model.changeAll([&](StocktakeRow& r) { Stocktake::resetCount(r, mask, today); });
            cells = t.nsecsElapsed() / 1e6 - status - listing - test;
        }, [&] { hand = handList(db); });
        const double showing = shown.project, handListing = shown.baseline;
        if (hand.size() != model.rowCount())
            throw sql::Error("the listings differ in length");
        out << QStringLiteral("showing: %1 ms (last run: status %2, listing %3, in-progress test %4 (%5), working "
                              "cells %6); listing select by hand %7 ms\n")
                   .arg(showing, 0, 'f', 1)
                   .arg(status, 0, 'f', 1)
                   .arg(listing, 0, 'f', 1)
                   .arg(test, 0, 'f', 1)
                   .arg(inProgress ? "in progress" : "none")
                   .arg(cells, 0, 'f', 1)
                   .arg(handListing, 0, 'f', 1);
        out.flush();
        ratios += bench::ratioLine("stocktake_window", showing, handListing);

        // 新盘点 and a first 临时存盘 of every row; then 100 rows counted anew and kept again.
        model.changeAll([&](StocktakeRow& r) { Stocktake::startCount(r, mask, today); });
        Stocktake::saveTemporary(db, model.rows(), model.changedRows());
        model.clearChanged();
        QList<int> hundred;
        for (int i = 0; i < 100; ++i)
            hundred << int(qint64(i) * model.rowCount() / 100);
        int round = 0;
        const double keep = bench::medianMs(runs, [&] {
            ++round;
            for (int i : hundred) {
                StocktakeRow r = model.rows().at(i);
                r[pd::Quantity] = num::plainNumber(num::parseNumber(r[pd::BookQuantity]).value_or(0) + round);
                Stocktake::recompute(r, mask);
                for (int c : {pd::Quantity, pd::Amount, pd::DiffQuantity, pd::DiffAmount})
                    model.setCell(i, c, r[c]);
            }
            Stocktake::saveTemporary(db, model.rows(), model.changedRows());
            model.clearChanged();
        });
        const double handKeep = bench::medianMs(runs, [&] {
            ++round;
            for (int i : hundred) {
                HandRow& r = hand[i];
                r.sjsl = r.sl + round;
                r.sjdj = r.pjdj;
                r.sjje = num::roundAmount(r.sjsl * r.sjdj, mask);
                r.sysl = r.sjsl - r.sl;
                r.syje = r.sjje - r.je;
                r.pdrq = today;
            }
            handSave(db, hand, hundred);
        });
        out << QStringLiteral("临时存盘 after changing 100 of %1 rows: %2 ms; by hand %3 ms\n")
                   .arg(model.rowCount())
                   .arg(keep, 0, 'f', 1)
                   .arg(handKeep, 0, 'f', 1);
        out.flush();
        ratios += bench::ratioLine("stocktake_save_100", keep, handKeep);

        int handRun = 0;
        for (HandRow& r : hand) {
            r.sjsl = r.sl;
            r.sjdj = r.pjdj;
            r.sjje = r.je;
            r.sysl = 0;
            r.syje = 0;
            r.pdrq = today;
        }
        // In turn, so that both write into a stocktake table of the same size.
        const bench::PairMs ended = bench::pairedMedianMs(
            runs,
            [&] {
                const DocumentNumber n = Stocktake::nextNumber(db, QDate(2026, 3, 10));
                const Stocktake::EndResult r =
                    Stocktake::endAndPost(db, {n.number, n.serial, today, "超级管理员"}, model.rows(), mask, true);
                if (r.status != Stocktake::EndStatus::Ended || !r.posted)
                    throw sql::Error("not ended and posted: " + r.postError);
            },
            [&] {
                const QString number =
                    QStringLiteral("HAND-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++handRun);
                handEnd(db, number, today, hand);
            });
        const double end = ended.project, handEnded = ended.baseline;
        out << QStringLiteral("结束盘点 with posting of %1 rows: %2 ms; the same writes by hand %3 ms\n")
                   .arg(model.rowCount())
                   .arg(end, 0, 'f', 1)
                   .arg(handEnded, 0, 'f', 1);
        ratios += bench::ratioLine("stocktake_end_post", end, handEnded);
        const double after = bench::medianMs(runs, [&] { inProgress = Stocktake::inProgress(db); });
        out << QStringLiteral("in-progress test after the posting: %1 ms (%2)\n")
                   .arg(after, 0, 'f', 1)
                   .arg(inProgress ? "in progress" : "none");
        out << ratios;
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
