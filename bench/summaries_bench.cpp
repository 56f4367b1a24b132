// Sales ranking, in-out-stock period summary and goods-flow ledger on a generated account set of 1,000,000
// document lines over two years.
//   summaries_bench [--folder DIR]
#include "benchutil.h"

#include "queries/goodsflow.h"
#include "queries/periodsummary.h"
#include "queries/salesranking.h"

#include "common/dates.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace queries;

namespace {

QTextStream out(stdout);

constexpr int kGoods = 20000;
constexpr int kWarehouses = 10;
constexpr int kPartners = 300;
constexpr int kEmployees = 30;
constexpr int kLines = 1000000;
const QDate kLastDay(2026, 12, 13);

QString code(int g) {
    return QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0'));
}
QString warehouse(int w) {
    return QStringLiteral("仓库%1").arg(w + 1);
}

struct Prepared {
    Prepared(const QSqlDatabase& db, const QString& statement) : q(db) {
        if (!q.prepare(statement))
            throw sql::Error(q.lastError().text() + " " + statement);
    }
    void run(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            throw sql::Error(q.lastError().text());
    }
    QSqlQuery q;
};

struct Balance {
    double sl = 0;
    double je = 0;
};

// Goods popularity skewed: the square of a uniform number, so the busiest goods has several thousand lines.
int pickGoods(QRandomGenerator& rng) {
    const double u = rng.generateDouble();
    return std::min(kGoods - 1, int(kGoods * u * u));
}

void generate(const QSqlDatabase& db) {
    QRandomGenerator rng(20261213);
    sql::Transaction tx(db);
    QList<double> price(kGoods);
    {
        Prepared goods(db, "insert into 货品信息表(bm,jm,dw,rbdj) values (?,?,?,?)");
        for (int g = 0; g < kGoods; ++g) {
            price[g] = 1 + rng.bounded(10000) / 100.0;
            goods.run({code(g), QStringLiteral("货品%1").arg(g), QStringLiteral("个"), price[g]});
        }
        Prepared wh(db, "insert into 仓库信息表(ckmc) values (?)");
        for (int w = 0; w < kWarehouses; ++w)
            wh.run({warehouse(w)});
        Prepared partner(db, "insert into 往来单位信息表(dwjc,nsr,tel) values (?,?,?)");
        for (int p = 0; p < kPartners; ++p)
            partner.run(
                {QStringLiteral("客户%1").arg(p), QStringLiteral("联系人%1").arg(p), QStringLiteral("0%1").arg(p)});
        Prepared employee(db, "insert into 员工信息表(ygmc,ygbh,sj) values (?,?,?)");
        for (int e = 0; e < kEmployees; ++e)
            employee.run(
                {QStringLiteral("员工%1").arg(e), QStringLiteral("YG%1").arg(e), QStringLiteral("139%1").arg(e)});
    }
    Prepared in(db, "insert into 入库信息详表(djbh,rdrq,bm,jm,dw,sl,jhdj,je,ckmc,shbz,dwjc,jsr,djlx) "
                    "values (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Prepared outLine(db, "insert into 出库信息详表(djbh,rdrq,bm,jm,dw,sl,chdj,je,ckmc,shbz,dwjc,jsr,djlx) "
                         "values (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Prepared transfer(db, "insert into 调库信息详表(djbh,rdrq,bm,jm,dw,sl,jhdj,je,chck,shck,shbz,jsr,djlx) "
                          "values (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Prepared loss(db, "insert into 损耗信息详表(djbh,rdrq,bm,jm,dw,sl,jhdj,je,ckmc,shbz,jsr,djlx) "
                      "values (?,?,?,?,?,?,?,?,?,?,?,?)");
    Prepared stocktake(db, "insert into 盘点信息详表(pdhm,pdrq,bm,jm,dw,sysl,syje,ckmc) values (?,?,?,?,?,?,?,?)");
    Prepared inHead(db, "insert into 入库信息表(djbh,rdrq,hjje,djlx,dwjc,shbz,ckmc) values (?,?,?,?,?,?,?)");
    Prepared outHead(db, "insert into 出库信息表(djbh,rdrq,hjje,djlx,dwjc,shbz,ckmc) values (?,?,?,?,?,?,?)");
    Prepared transferHead(db, "insert into 调库信息表(djbh,rdrq,hjje,djlx,shbz,chck,shck) values (?,?,?,?,?,?,?)");
    Prepared lossHead(db, "insert into 损耗信息表(djbh,rdrq,hjje,djlx,shbz,ckmc) values (?,?,?,?,?,?)");
    Prepared stocktakeHead(db, "insert into 盘点信息表(pdhm,pdrq,je) values (?,?,?)");

    QHash<qint64, Balance> stock; // warehouse * kGoods + goods
    const auto move = [&](int w, int g, double sl, double je) {
        Balance& b = stock[qint64(w) * kGoods + g];
        b.sl += sl;
        b.je += je;
    };
    int written = 0;
    for (int doc = 0; written < kLines; ++doc) {
        const int lines = std::min(kLines - written, 1 + int(rng.bounded(20)));
        const int kind = rng.bounded(100); // 40 in, 40 out, 10 transfer, 5 loss, 5 stocktake
        const QString date = dates::shortDate(kLastDay.addDays(-int(rng.bounded(730))));
        const QString shbz = rng.bounded(100) < 95 ? QStringLiteral("已审核") : QStringLiteral("未审核");
        const bool audited = shbz == QStringLiteral("已审核");
        const int w = rng.bounded(kWarehouses);
        const int w2 = (w + 1 + rng.bounded(kWarehouses - 1)) % kWarehouses;
        const QString partner = QStringLiteral("客户%1").arg(rng.bounded(kPartners));
        const QString handler = QStringLiteral("员工%1").arg(rng.bounded(kEmployees));
        const QString number = QStringLiteral("D%1").arg(doc, 8, 10, QLatin1Char('0'));
        double total = 0;
        for (int l = 0; l < lines; ++l) {
            const int g = pickGoods(rng);
            const double sl = 1 + rng.bounded(20);
            const double unit = price[g] * (kind < 40 ? 1.0 : 1.3);
            const double je = std::round(sl * unit * 100) / 100;
            total += je;
            const QVariantList head{number, date, code(g), QStringLiteral("货品%1").arg(g), QStringLiteral("个"),
                                    sl,     unit, je};
            if (kind < 40) {
                in.run(head + QVariantList{warehouse(w), shbz, partner, handler, QStringLiteral("采购入库")});
                if (audited)
                    move(w, g, sl, je);
            } else if (kind < 80) {
                outLine.run(head + QVariantList{warehouse(w), shbz, partner, handler, QStringLiteral("销售出库")});
                if (audited)
                    move(w, g, -sl, -sl * price[g]);
            } else if (kind < 90) {
                transfer.run(head +
                             QVariantList{warehouse(w), warehouse(w2), shbz, handler, QStringLiteral("货品调库")});
                if (audited) {
                    move(w, g, -sl, -sl * price[g]);
                    move(w2, g, sl, sl * price[g]);
                }
            } else if (kind < 95) {
                loss.run(head + QVariantList{warehouse(w), shbz, handler, QStringLiteral("货品损耗")});
                if (audited)
                    move(w, g, -sl, -sl * price[g]);
            } else {
                const double diff = rng.bounded(2) ? sl : -sl;
                stocktake.run({number, date, code(g), QStringLiteral("货品%1").arg(g), QStringLiteral("个"), diff,
                               diff * price[g], warehouse(w)});
                move(w, g, diff, diff * price[g]);
            }
        }
        written += lines;
        if (kind < 40)
            inHead.run({number, date, total, QStringLiteral("采购入库"), partner, shbz, warehouse(w)});
        else if (kind < 80)
            outHead.run({number, date, total, QStringLiteral("销售出库"), partner, shbz, warehouse(w)});
        else if (kind < 90)
            transferHead.run({number, date, total, QStringLiteral("货品调库"), shbz, warehouse(w), warehouse(w2)});
        else if (kind < 95)
            lossHead.run({number, date, total, QStringLiteral("货品损耗"), shbz, warehouse(w)});
        else
            stocktakeHead.run({number, date, total});
    }
    Prepared stockRow(db, "insert into 库存信息表(ckmc,bm,jm,dw,sl,pjdj,je) values (?,?,?,?,?,?,?)");
    for (auto it = stock.cbegin(); it != stock.cend(); ++it) {
        const int w = int(it.key() / kGoods);
        const int g = int(it.key() % kGoods);
        const double sl = it->sl;
        stockRow.run({warehouse(w), code(g), QStringLiteral("货品%1").arg(g), QStringLiteral("个"), sl,
                      sl != 0 ? it->je / sl : price[g], it->je});
    }
    tx.commit();
    sql::exec(db, "analyze");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString path = bench::setPath(app.arguments(), temp, QStringLiteral("summaries_bench.mdb"));
    try {
        QFile::remove(path);
        SqliteFile set = SqliteFile::create(path);
        const QSqlDatabase db = set.db();
        datagen::createSchema(db, schema::Database::AccountSet);
        QElapsedTimer t;
        t.start();
        generate(db);
        const QVariant busiest =
            sql::scalar(db, "select bm from 出库信息详表 group by bm order by count(*) desc limit 1");
        const int busiestLines = sql::scalar(db,
                                             "select (select count(*) from 入库信息详表 where bm=?)"
                                             "+(select count(*) from 出库信息详表 where bm=?)"
                                             "+(select count(*) from 调库信息详表 where bm=?)"
                                             "+(select count(*) from 损耗信息详表 where bm=?)",
                                             {busiest, busiest, busiest, busiest})
                                     .toInt();
        out << QStringLiteral("generated %1 goods, %2 lines in %3 s; busiest goods %4 with %5 lines; file %6 MB; "
                              "%7 cores\n")
                   .arg(kGoods)
                   .arg(kLines)
                   .arg(t.elapsed() / 1000.0, 0, 'f', 1)
                   .arg(busiest.toString())
                   .arg(busiestLines)
                   .arg(QFileInfo(path).size() / 1048576.0, 0, 'f', 1)
                   .arg(QThread::idealThreadCount());
        out.flush();

        for (int days : {30, 365}) {
            PeriodSummary::Criteria c;
            c.from = kLastDay.addDays(-days);
            c.to = kLastDay;
            int rows = 0;
            const double ms = bench::medianMs(5, [&] { rows = PeriodSummary::summarize(db, c, "0.00").rowCount(); });
            out << QStringLiteral("period summary, last %1 days, all goods, audited (%2 grid rows): %3 ms\n")
                       .arg(days)
                       .arg(rows)
                       .arg(ms, 0, 'f', 1);
            out.flush();
        }

        GoodsFlowLedger::Criteria l{kLastDay.addDays(-365), kLastDay, busiest.toString(), {}, QStringLiteral("个"),
                                    QStringLiteral("1"),    {}};
        int ledger = 0;
        const double flow = bench::medianMs(5, [&] { ledger = GoodsFlowLedger::build(db, l).rowCount(); });
        out << QStringLiteral("goods-flow ledger of the busiest goods, last 365 days, written back (%1 rows): %2 ms\n")
                   .arg(ledger)
                   .arg(flow, 0, 'f', 1);
        out.flush();

        const auto ranking = [&](SalesRanking::Mode mode, int days, const char* what) {
            SalesRanking::Criteria c;
            c.from = kLastDay.addDays(-days);
            c.to = kLastDay;
            c.topN = QStringLiteral("全部");
            int rows = 0;
            const double ms = bench::medianMs(5, [&] { rows = SalesRanking::rank(db, mode, c, "0.00").rowCount(); });
            out << QStringLiteral("sales ranking by %1, last %2 days (%3 grid rows): %4 ms\n")
                       .arg(QLatin1String(what))
                       .arg(days)
                       .arg(rows)
                       .arg(ms, 0, 'f', 1);
            out.flush();
        };
        ranking(SalesRanking::Mode::Goods, 30, "goods");
        ranking(SalesRanking::Mode::Customers, 365, "customer");
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
