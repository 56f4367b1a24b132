// Sales ranking, in-out-stock period summary and goods-flow ledger on a generated account set of 1,000,000
// document lines over two years (--quick: 200,000 lines of 5,000 goods), each summary beside a hand-written
// statement of the same work whose figures it must match.
//   summaries_bench [--quick] [--folder DIR] [--reuse]   (--reuse: a set left in DIR by an earlier run is used again)
#include "benchutil.h"

#include "queries/goodsflow.h"
#include "queries/periodsummary.h"
#include "queries/salesranking.h"

#include "common/dates.h"
#include "common/number.h"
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
#include <iterator>

using namespace queries;

namespace {

QTextStream out(stdout);

int kGoods = 20000;
constexpr int kWarehouses = 10;
constexpr int kPartners = 300;
constexpr int kEmployees = 30;
int kLines = 1000000;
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

// ---- hand-written baselines ----

struct Figures {
    double openQty = 0, inQty = 0, inAmt = 0, outQty = 0, outAmt = 0, closeQty = 0;
};

// The period summary's sums by hand (audited lines), in one statement: every movement and stock row read once,
// grouped by goods, with the period as a condition inside the sums. `perSource` keeps each source's sums apart, as
// figures identical to the cent need (each source's amount is rounded as it is added); otherwise only the
// direction counts, which is the least a statement can do for these figures.
QHash<QString, Figures> handPeriod(const QSqlDatabase& db, const QDate& from, const QDate& to, bool perSource) {
    struct Source {
        const char* select;
        int direction; // 0 stock, 1 in, 2 out
    };
    const Source sources[] = {
        {"select bm,%1 k,sl q,je m,rdrq<=:to p from 入库信息详表 where rdrq>=:from and shbz='已审核'", 1},
        {"select bm,%1 k,sl q,je m,rdrq<=:to p from 出库信息详表 where rdrq>=:from and shbz='已审核'", 2},
        {"select bm,%1 k,sl q,je m,rdrq<=:to p from 损耗信息详表 where rdrq>=:from and shbz='已审核'", 2},
        {"select bm,%1 k,sl q,je m,rdrq<=:to p from 调库信息详表 where rdrq>=:from and shbz='已审核'", 2},
        {"select bm,%1 k,sl q,je m,rdrq<=:to p from 调库信息详表 where rdrq>=:from and shbz='已审核'", 1},
        {"select bm,%1 k,sysl q,syje m,pdrq<=:to p from 盘点信息详表 where pdrq>=:from", 1},
        {"select bm,%1 k,sl q,je m,0 p from 库存信息表 where bm<>'00000000000'", 0},
    };
    const int count = int(std::size(sources));
    QStringList parts, sums;
    for (int s = 0; s < count; ++s) {
        const int key = perSource ? s : sources[s].direction;
        parts << QString::fromUtf8(sources[s].select).arg(key);
    }
    const int keys = perSource ? count : 3;
    for (int k = 0; k < keys; ++k)
        sums << QStringLiteral("sum(case when k=%1 then q end),sum(case when k=%1 and p then q end),"
                               "sum(case when k=%1 and p then m end)")
                    .arg(k);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select bm,") + sums.join(',') + QStringLiteral(" from (") +
              parts.join(QStringLiteral(" union all ")) + QStringLiteral(") group by bm"));
    q.bindValue(":from", dates::shortDate(from));
    q.bindValue(":to", dates::shortDate(to));
    if (!q.exec())
        throw sql::Error(q.lastError().text());
    QHash<QString, Figures> out;
    while (q.next()) {
        double since[3] = {}, inQty = 0, inAmt = 0, outQty = 0, outAmt = 0;
        for (int k = 0; k < keys; ++k) {
            const int direction = perSource ? sources[k].direction : k;
            since[direction] += q.value(1 + 3 * k).toDouble();
            (direction == 2 ? outQty : inQty) += direction ? q.value(2 + 3 * k).toDouble() : 0;
            (direction == 2 ? outAmt : inAmt) += direction ? q.value(3 + 3 * k).toDouble() : 0;
        }
        Figures g;
        g.openQty = since[0] - since[1] + since[2];
        g.inQty = inQty;
        g.inAmt = inAmt;
        g.outQty = outQty;
        g.outAmt = outAmt;
        g.closeQty = g.openQty + g.inQty - g.outQty;
        out.insert(q.value(0).toString().toLower(), g);
    }
    return out;
}

bool near(double a, double b, double tolerance) {
    return std::abs(a - b) <= tolerance;
}

// The grid's rows (totals left out) against the hand figures: the same goods, quantities and amounts.
QString comparePeriod(const TextGrid& g, const QHash<QString, Figures>& hand) {
    int rows = 0;
    for (int r = 0; r < g.rowCount(); ++r) {
        const QString code = g.cell(r, 0);
        if (code.isEmpty() || code == QStringLiteral("合计"))
            continue;
        ++rows;
        const auto number = [&](int c) { return num::parseNumber(g.cell(r, c)).value_or(0); };
        const auto h = hand.constFind(code.toLower());
        if (h == hand.constEnd())
            return QStringLiteral("goods %1 is not in the hand figures").arg(code);
        if (!near(number(2), h->openQty, 1e-6) || !near(number(4), h->inQty, 1e-6) ||
            !near(number(6), h->outQty, 1e-6) || !near(number(8), h->closeQty, 1e-6) ||
            !near(number(5), h->inAmt, 0.015) || !near(number(7), h->outAmt, 0.015))
            return QStringLiteral("goods %1 differs: %2").arg(code, g.row(r).join(' '));
    }
    if (rows != hand.size())
        return QStringLiteral("%1 grid rows against %2 hand rows").arg(rows).arg(hand.size());
    return {};
}

struct RankedFigures {
    double qty = 0, amt = 0, profit = 0;
};

// The ranking by goods in one statement: the period's sums joined to the goods and to their average stock cost.
QList<QPair<QString, RankedFigures>> handRanking(const QSqlDatabase& db, const QDate& from, const QDate& to) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare("select o.bm,o.q,o.m,o.m-o.q*coalesce(c.cost,0) from "
              "(select bm,sum(sl) q,sum(je) m from 出库信息详表 where rdrq>=? and rdrq<=? and shbz='已审核' "
              "group by bm) o join 货品信息表 g on g.bm=o.bm and g.jm<>'' left join "
              "(select bm,case when sum(sl)<>0 then sum(je)/sum(sl) else sum(pjdj)/count(*) end cost "
              "from 库存信息表 group by bm) c on c.bm=o.bm order by o.m desc");
    q.addBindValue(dates::shortDate(from));
    q.addBindValue(dates::shortDate(to));
    if (!q.exec())
        throw sql::Error(q.lastError().text());
    QList<QPair<QString, RankedFigures>> out;
    while (q.next())
        out.append({q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()}});
    return out;
}

QString compareRanking(const TextGrid& g, const QList<QPair<QString, RankedFigures>>& hand) {
    QHash<QString, RankedFigures> byCode;
    for (const auto& h : hand)
        byCode.insert(h.first, h.second);
    int rows = 0;
    for (int r = 0; r < g.rowCount(); ++r) {
        if (g.cell(r, 0).isEmpty())
            continue;
        ++rows;
        const auto number = [&](int c) { return num::parseNumber(g.cell(r, c)).value_or(0); };
        const auto h = byCode.constFind(g.cell(r, 1));
        if (h == byCode.constEnd())
            return QStringLiteral("goods %1 is not in the hand ranking").arg(g.cell(r, 1));
        if (!near(number(4), h->qty, 1e-6) || !near(number(5), h->amt, 0.005) || !near(number(7), h->profit, 0.005))
            return QStringLiteral("goods %1 differs: %2").arg(g.cell(r, 1), g.row(r).join(' '));
        if (r > 0 && number(5) > num::parseNumber(g.cell(r - 1, 5)).value_or(0))
            return QStringLiteral("row %1 is out of order").arg(r + 1);
    }
    if (rows != hand.size())
        return QStringLiteral("%1 ranked rows against %2 hand rows").arg(rows).arg(hand.size());
    return {};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const bool quick = bench::quick(app.arguments());
    if (quick) {
        kGoods = 5000;
        kLines = 200000;
    }
    const QString path = bench::setPath(app.arguments(), temp,
                                        quick ? QStringLiteral("summaries_bench_quick.mdb")
                                              : QStringLiteral("summaries_bench.mdb"));
    const bool reuse = app.arguments().contains(QStringLiteral("--reuse")) && QFile::exists(path);
    const int runs = quick ? 3 : 5;
    QString ratios;
    try {
        if (!reuse)
            QFile::remove(path);
        SqliteFile set = reuse ? SqliteFile::open(path) : SqliteFile::create(path);
        const QSqlDatabase db = set.db();
        QElapsedTimer t;
        t.start();
        if (!reuse) {
            datagen::createSchema(db, schema::Database::AccountSet);
            generate(db);
        }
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
            TextGrid grid;
            QHash<QString, Figures> hand, net;
            const bench::PairMs paired =
                bench::pairedMedianMs(runs, [&] { grid = PeriodSummary::summarize(db, c, "0.00"); },
                                      [&] { hand = handPeriod(db, c.from, c.to, true); });
            const double ms = paired.project, handMs = paired.baseline;
            const double netMs = bench::medianMs(runs, [&] { net = handPeriod(db, c.from, c.to, false); });
            QString differs = comparePeriod(grid, hand);
            if (differs.isEmpty())
                differs = comparePeriod(grid, net);
            out << QStringLiteral("period summary, last %1 days, all goods, audited (%2 grid rows): %3 ms; "
                                  "hand statement per source %4 ms, by direction only %5 ms; figures %6\n")
                       .arg(days)
                       .arg(grid.rowCount())
                       .arg(ms, 0, 'f', 1)
                       .arg(handMs, 0, 'f', 1)
                       .arg(netMs, 0, 'f', 1)
                       .arg(differs.isEmpty() ? QStringLiteral("agree") : differs);
            out.flush();
            if (!differs.isEmpty())
                return 1;
            ratios += bench::ratioLine(QStringLiteral("period_summary_%1d").arg(days), ms, handMs);
        }

        GoodsFlowLedger::Criteria l{kLastDay.addDays(-365), kLastDay, busiest.toString(), {}, QStringLiteral("个"),
                                    QStringLiteral("1"),    {}};
        int ledger = 0;
        const double flow = bench::medianMs(runs, [&] { ledger = GoodsFlowLedger::build(db, l).rowCount(); });
        out << QStringLiteral("goods-flow ledger of the busiest goods, last 365 days, written back (%1 rows): %2 ms\n")
                   .arg(ledger)
                   .arg(flow, 0, 'f', 1);
        out.flush();

        const auto ranking = [&](SalesRanking::Mode mode, int days, const char* what) {
            SalesRanking::Criteria c;
            c.from = kLastDay.addDays(-days);
            c.to = kLastDay;
            c.topN = QStringLiteral("全部");
            TextGrid grid;
            const auto project = [&] { grid = SalesRanking::rank(db, mode, c, "0.00"); };
            QList<QPair<QString, RankedFigures>> hand;
            const bool goods = mode == SalesRanking::Mode::Goods;
            const bench::PairMs paired =
                goods ? bench::pairedMedianMs(runs, project, [&] { hand = handRanking(db, c.from, c.to); })
                      : bench::PairMs{bench::medianMs(runs, project), 0};
            const double ms = paired.project;
            out << QStringLiteral("sales ranking by %1, last %2 days (%3 grid rows): %4 ms")
                       .arg(QLatin1String(what))
                       .arg(days)
                       .arg(grid.rowCount())
                       .arg(ms, 0, 'f', 1);
            if (goods) {
                const double handMs = paired.baseline;
                const QString differs = compareRanking(grid, hand);
                out << QStringLiteral("; hand statement %1 ms; figures %2")
                           .arg(handMs, 0, 'f', 1)
                           .arg(differs.isEmpty() ? QStringLiteral("agree") : differs);
                if (!differs.isEmpty())
                    throw sql::Error(differs);
                ratios += bench::ratioLine(QStringLiteral("sales_ranking_goods_%1d").arg(days), ms, handMs);
            }
            out << "\n";
            out.flush();
        };
        ranking(SalesRanking::Mode::Goods, 30, "goods");
        ranking(SalesRanking::Mode::Customers, 365, "customer");
        out << ratios;
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
