// Sales ranking, in-out-stock period summary and goods-flow ledger on a generated account set of 1,000,000
// document lines over two years, 20,000 goods and their stock rows (--quick: 200,000 lines of 5,000 goods), each
// summary timed in turn with the fastest hand-written version of the same work (the sqlite3 library on a
// connection of its own, each source read once and summed per code in a hash, its figures worked out with its own
// arithmetic, bench/handnumber.h), whose every cell it must match: a difference ends the run with DIFFERENT and exit
// code 2. Quantities come in whole units and tenths, amounts of two places and of three (the stock rows' at full
// precision), so that a figure a cent off shows in a cell. Then the first 30-day period summary of a fresh process
// against the hand's first, with the file in the page cache and with its pages dropped (the window's grid filled and
// painted after it is timed apart); each side's first against its own second is printed, with no RATIO line, as the
// disk's share.
//   summaries_bench [--quick] [--lines N] [--folder DIR] [--reuse]   (--lines: N document lines of the 20,000 goods, as
//   5000000 for years more of them; --reuse: a set left in DIR by an earlier run of the same size is used again)
#include "benchutil.h"
#include "handcells.h"
#include "handsqlite.h"

#include "queries/goodsflow.h"
#include "queries/periodsummary.h"
#include "queries/salesranking.h"
#include "queries/summarywindow.h"

#include "common/dates.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <numeric>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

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
            // Whole units or tenths; amounts of two places, or of three as a set that kept three places wrote them
            // (a half cent at every tenth), so that an amount rounded or summed a cent otherwise shows in a cell.
            const double sl = rng.bounded(2) ? 1 + rng.bounded(20) : (1 + rng.bounded(200)) / 10.0;
            const double unit = price[g] * (kind < 40 ? 1.0 : 1.3);
            const double je =
                rng.bounded(10) < 3 ? std::round(sl * unit * 1000) / 1000 : std::round(sl * unit * 100) / 100;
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

// ---- hand-written baselines: the sqlite3 library on a connection of their own, each source read once ----

std::string utf8(const QString& s) {
    return s.toStdString();
}

double rounded(double v, int decimals) {
    return hand::roundAmount(v, decimals);
}

bool zeroText(const QString& t) {
    return TextGrid::isZeroText(t);
}

// Period summary: per code the opening, in, out and closing figures, rows in the order the project lists them.
struct HandPeriodRow {
    std::string code, name;
    double cell[8] = {}; // opening qty, amount, in qty, amount, out qty, amount, closing qty, amount
};

enum { OpenQ = 0, OpenA, InQ, InA, OutQ, OutA, StockQ, StockA };

// The audited lines since `from` of every source and the stock rows, each read once and summed per code in a hash;
// the period's part counted beside. `scan` reads the lines in file order instead of through the date index.
std::vector<HandPeriodRow> handPeriod(hand::Connection& c, const std::string& from, const std::string& to, bool scan,
                                      int decimals) {
    constexpr int kSources = 7; // in, out, loss, transfer out, transfer in, stocktake, stock
    constexpr int kStock = 6;
    const int column[kSources] = {InQ, OutQ, OutQ, OutQ, InQ, InQ, StockQ};
    struct Pass {
        hand::Sum q, a;
    };
    // A line's four sums side by side, so that adding it touches one cache line.
    struct alignas(64) Source {
        Pass since, period;
    };
    struct Group {
        Source source[kStock];
        unsigned since = 0, period = 0; // bit per source
        int goods = -1;                 // the code's first goods row
        std::string code;
    };
    // The stock rows' sums apart, so that their pass walks a small array.
    struct Stock {
        hand::Sum q;
        hand::DecimalSum a; // kept at full precision: seldom whole millionths
    };
    hand::Keys keys;
    std::vector<Group> groups;
    groups.reserve(size_t(kGoods));
    const auto index = [&](std::string_view code) {
        const auto [i, added] = keys.add(code);
        if (added)
            groups.emplace_back().code = code;
        return size_t(i);
    };
    const auto group = [&](std::string_view code) -> Group& { return groups[index(code)]; };
    std::vector<Stock> stock;
    // A figure's millionths found once for both passes.
    struct Figure {
        double v;
        long long n = 0;
        bool whole;
        explicit Figure(double value) : v(value), whole(hand::wholeMillionths(value, n)) {}
        void to(hand::Sum& s) const { whole ? s.addMillionths(n) : s.add(v); }
    };
    const auto add = [](Group& g, int s, const Figure& q, const Figure& a, bool inPeriod) {
        Source& source = g.source[s];
        g.since |= 1u << s;
        q.to(source.since.q);
        a.to(source.since.a);
        if (inPeriod) {
            g.period |= 1u << s;
            q.to(source.period.q);
            a.to(source.period.a);
        }
    };
    const std::string date = scan ? "+rdrq" : "rdrq";
    const struct {
        const char* table;
        int source;
    } lines[] = {{"入库信息详表", 0}, {"出库信息详表", 1}, {"损耗信息详表", 2}, {"调库信息详表", 3}};
    for (const auto& l : lines) {
        const std::string text =
            "SELECT bm,sl,je,rdrq<=?1 FROM " + std::string(l.table) + " WHERE " + date + ">=?2 AND shbz='已审核'";
        hand::Statement st(c.get(), text.c_str());
        st.bind(1, to).bind(2, from);
        while (st.step()) {
            Group& g = group(st.text(0));
            const Figure q(st.real(1)), a(st.real(2));
            const bool p = st.integer(3) != 0;
            add(g, l.source, q, a, p);
            if (l.source == 3)
                add(g, 4, q, a, p); // a transfer without a warehouse counts out and in
        }
    }
    {
        const std::string text =
            "SELECT bm,sysl,syje,pdrq<=?1 FROM 盘点信息详表 WHERE " + std::string(scan ? "+pdrq" : "pdrq") + ">=?2";
        hand::Statement st(c.get(), text.c_str());
        st.bind(1, to).bind(2, from);
        while (st.step())
            add(group(st.text(0)), 5, Figure(st.real(1)), Figure(st.real(2)), st.integer(3) != 0);
    }
    {
        hand::Statement st(c.get(), "SELECT bm,sl,je FROM 库存信息表 WHERE bm<>'00000000000'");
        std::vector<bool> stocked;
        while (st.step()) {
            const size_t i = index(st.text(0));
            if (i >= stock.size()) {
                stock.resize(groups.capacity());
                stocked.resize(groups.capacity());
            }
            stock[i].q.add(st.real(1));
            stock[i].a.add(st.real(2));
            stocked[i] = true;
        }
        stocked.resize(groups.size());
        for (size_t i = 0; i < groups.size(); ++i)
            if (stocked[i])
                groups[i].since |= 1u << kStock;
    }
    // Names and in prices, the first row of a code; only codes that have a row are looked for.
    std::vector<std::pair<std::string, double>> goods;
    {
        hand::Statement st(c.get(), "SELECT bm,jm,rbdj FROM 货品信息表 ORDER BY seq");
        while (st.step())
            if (const int i = keys.find(st.text(0)); i >= 0 && groups[size_t(i)].goods < 0) {
                groups[size_t(i)].goods = int(goods.size());
                goods.emplace_back(std::string(st.text(1)), st.real(2));
            }
    }

    // Rows in the order codes first come: source by source, each source's codes in code order.
    std::vector<int> rowOf(groups.size(), -1);
    std::vector<int> order;
    std::vector<int> present;
    for (int s = 0; s < kSources; ++s) {
        present.clear();
        for (size_t i = 0; i < groups.size(); ++i)
            if ((groups[i].since >> s & 1) && rowOf[i] < 0)
                present.push_back(int(i));
        std::sort(present.begin(), present.end(),
                  [&](int a, int b) { return hand::codeLess(groups[size_t(a)].code, groups[size_t(b)].code); });
        for (int i : present) {
            rowOf[size_t(i)] = int(order.size());
            order.push_back(i);
        }
    }
    std::vector<HandPeriodRow> rows;
    rows.reserve(order.size());
    for (int gi : order) {
        const Group& g = groups[size_t(gi)];
        HandPeriodRow r;
        r.code = g.code;
        double* v = r.cell;
        for (int s = 0; s < kStock; ++s)
            if (g.since >> s & 1) {
                const Pass& p = g.source[s].since;
                v[column[s]] = hand::quantity(hand::sum({v[column[s]], hand::quantity(p.q.value())}));
                v[column[s] + 1] = rounded(v[column[s] + 1] + p.a.value(), decimals);
            }
        if (g.since >> kStock & 1) {
            v[StockQ] = hand::quantity(stock[size_t(gi)].q.value());
            v[StockA] = rounded(stock[size_t(gi)].a.value(), decimals);
        }
        const int found = g.goods;
        const double stockQty = v[StockQ], outQty = v[OutQ];
        v[OpenQ] = hand::quantity(hand::sum({stockQty, outQty, -v[InQ]}));
        double opening;
        if (stockQty != 0)
            opening = (outQty + stockQty) * v[StockA] / stockQty - v[InA];
        else if (found >= 0)
            opening = v[OpenQ] * goods[size_t(found)].second;
        else
            opening = v[StockA] + v[OutA] - v[InA];
        v[OpenA] = rounded(opening, decimals);
        for (int col = InQ; col <= OutA; ++col)
            v[col] = 0;
        for (int s = 0; s < kStock; ++s)
            if (g.period >> s & 1) {
                const Pass& p = g.source[s].period;
                v[column[s]] = hand::quantity(hand::sum({v[column[s]], hand::quantity(p.q.value())}));
                v[column[s] + 1] = rounded(v[column[s] + 1] + p.a.value(), decimals);
            }
        const double unitCost = stockQty != 0 ? v[StockA] / stockQty : 0;
        const double closing = hand::quantity(hand::sum({v[OpenQ], v[InQ], -v[OutQ]}));
        v[StockQ] = closing;
        v[StockA] = rounded(closing != 0 ? (v[InQ] + v[OpenQ]) * unitCost - v[OutA] : 0, decimals);
        if (r.code.empty() || zeroText(QString::fromStdString(r.code)))
            continue;
        if (found >= 0)
            r.name = goods[size_t(found)].first;
        rows.push_back(std::move(r));
    }
    return rows;
}

// The grid the hand figures make, cell by cell as the project words them.
QList<QStringList> periodTexts(const std::vector<HandPeriodRow>& rows, int decimals) {
    const auto text = [&](int col, double v) {
        return col % 2 == 0 ? hand::plain(v) : hand::formatAmount(v, decimals);
    };
    QList<QStringList> out;
    hand::DecimalSum sums[8];
    hand::Sum quantities[8];
    for (const HandPeriodRow& r : rows) {
        QStringList cells{QString::fromStdString(r.code), QString::fromStdString(r.name)};
        for (int col = 0; col < 8; ++col) {
            if (col % 2 == 0)
                quantities[col].add(r.cell[col]);
            else
                sums[col].add(r.cell[col]);
            cells << (col <= OutA && r.cell[col] == 0 ? QString() : text(col, r.cell[col]));
        }
        out << cells;
    }
    out << QStringList(10);
    QStringList total{QStringLiteral("合计"), QString()};
    // An amount's total is its exact sum rounded once to the column's places, never through a double.
    for (int col = 0; col < 8; ++col)
        total << (col % 2 == 0 ? text(col, quantities[col].value()) : QString::fromStdString(sums[col].fixed(decimals)));
    out << total;
    for (QStringList& r : out)
        for (int col = 1; col <= 7; ++col)
            if (zeroText(r[col]))
                r[col].clear();
    return out;
}

// Sales ranking: a ranked key with its master's two texts and its figures as the grid shows them.
struct HandRanked {
    std::string key, second, third;
    double qty = 0, amount = 0, profit = 0;
};

// The period's audited goods-out lines read once, summed per goods (and per customer and goods when `byCustomer`);
// each sold goods' cost from one read of the stock rows; ranked by amount, written to bxb in one transaction.
std::vector<HandRanked> handRanking(hand::Connection& c, const std::string& from, const std::string& to,
                                    bool byCustomer, bool scan, int decimals) {
    struct Sold {
        std::string code;
        hand::Sum qty, amount;
        int stockRows = 0;
        // Exact: a stock that nets to nothing has no quantity to divide by. The figures of full precision apart.
        hand::Sum stockQ;
        hand::DecimalSum stockA, stockP;
        double cost = 0; // worked out once the stock rows are read
    };
    struct Customer {
        std::string name;
        hand::Sum qty, amount;
    };
    hand::Keys goodsKeys, customerKeys;
    std::vector<Sold> sold;
    std::vector<Customer> customers;
    sold.reserve(size_t(kGoods));
    // Each line's customer, goods and quantity, summed per pair once sorted: no table per pair to fill at random.
    struct Bought {
        int customer, goods;
        double qty;
    };
    std::vector<Bought> bought;
    {
        const std::string text = std::string("SELECT bm,sl,je") + (byCustomer ? ",dwjc" : "") +
                                 " FROM 出库信息详表 WHERE " + (scan ? "+rdrq" : "rdrq") +
                                 ">=?1 AND rdrq<=?2 AND shbz='已审核'";
        hand::Statement st(c.get(), text.c_str());
        st.bind(1, from).bind(2, to);
        while (st.step()) {
            const auto [g, newGoods] = goodsKeys.add(st.text(0));
            if (newGoods)
                sold.emplace_back().code = st.text(0);
            const double q = st.real(1), a = st.real(2);
            if (!byCustomer) {
                sold[size_t(g)].qty.add(q);
                sold[size_t(g)].amount.add(a);
                continue;
            }
            const auto [k, newCustomer] = customerKeys.add(st.text(3));
            if (newCustomer)
                customers.emplace_back().name = st.text(3);
            Customer& cu = customers[size_t(k)];
            cu.qty.add(q);
            cu.amount.add(a);
            bought.push_back({k, g, q});
        }
    }
    {
        hand::Statement st(c.get(), "SELECT bm,sl,je,pjdj FROM 库存信息表");
        while (st.step()) {
            const int g = goodsKeys.find(st.text(0));
            if (g < 0)
                continue;
            Sold& s = sold[size_t(g)];
            ++s.stockRows;
            s.stockQ.add(st.real(1));
            s.stockA.add(st.real(2));
            s.stockP.add(st.real(3));
        }
        for (Sold& s : sold)
            if (const double q = s.stockQ.value(); q != 0)
                s.cost = s.stockA.value() / q;
            else
                s.cost = s.stockRows != 0 ? s.stockP.value() / s.stockRows : 0;
    }
    // The master's texts, the first row of a key.
    hand::Keys masterKeys;
    std::vector<std::pair<std::string, std::string>> master;
    {
        hand::Statement st(c.get(), byCustomer ? "SELECT dwjc,nsr,tel FROM 往来单位信息表 ORDER BY seq"
                                               : "SELECT bm,jm,dw FROM 货品信息表 ORDER BY seq");
        while (st.step())
            if (masterKeys.add(st.text(0)).second)
                master.emplace_back(std::string(st.text(1)), std::string(st.text(2)));
    }
    // Keys in code order (as bxb keeps them); a key without its master's first text is not ranked.
    std::vector<HandRanked> ranked;
    const auto rank = [&](const std::string& key, double qtySum, double amountSum, const auto& spent) {
        if (key.empty())
            return;
        const int m = masterKeys.find(key);
        if (m < 0 || master[size_t(m)].first.empty())
            return;
        HandRanked r;
        r.key = key;
        r.second = master[size_t(m)].first;
        r.third = master[size_t(m)].second;
        r.qty = hand::quantity(qtySum);
        r.amount = rounded(amountSum, decimals);
        r.profit = rounded(r.amount - spent(r.qty), decimals);
        ranked.push_back(std::move(r));
    };
    if (!byCustomer) {
        std::vector<int> order(sold.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return hand::codeLess(sold[size_t(a)].code, sold[size_t(b)].code); });
        for (int g : order) {
            const Sold& s = sold[size_t(g)];
            rank(s.code, s.qty.value(), s.amount.value(), [&](double q) { return q * s.cost; });
        }
    } else {
        // Each goods' place in code order, so that a customer's goods sort by a number.
        std::vector<int> place(sold.size());
        {
            std::vector<int> order(sold.size());
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(),
                      [&](int a, int b) { return hand::codeLess(sold[size_t(a)].code, sold[size_t(b)].code); });
            for (size_t i = 0; i < order.size(); ++i)
                place[size_t(order[i])] = int(i);
        }
        std::vector<int> order(customers.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return hand::codeLess(customers[size_t(a)].name, customers[size_t(b)].name); });
        // A customer's goods in code order, each goods' quantity summed exactly before it is costed: the lines put
        // in goods order and then, keeping it, in customer order, each by counting (no line compared with another).
        {
            std::vector<Bought> byGoods(bought.size());
            std::vector<size_t> at(sold.size() + 1, 0);
            for (const Bought& b : bought)
                ++at[size_t(place[size_t(b.goods)]) + 1];
            for (size_t i = 1; i < at.size(); ++i)
                at[i] += at[i - 1];
            for (const Bought& b : bought)
                byGoods[at[size_t(place[size_t(b.goods)])]++] = b;
            at.assign(customers.size() + 1, 0);
            for (const Bought& b : byGoods)
                ++at[size_t(b.customer) + 1];
            for (size_t i = 1; i < at.size(); ++i)
                at[i] += at[i - 1];
            for (const Bought& b : byGoods)
                bought[at[size_t(b.customer)]++] = b;
        }
        std::vector<double> spent(customers.size());
        for (size_t i = 0; i < bought.size();) {
            const Bought& first = bought[i];
            hand::Sum qty;
            for (; i < bought.size() && bought[i].customer == first.customer && bought[i].goods == first.goods; ++i)
                qty.add(bought[i].qty);
            spent[size_t(first.customer)] += qty.value() * sold[size_t(first.goods)].cost;
        }
        for (int k : order) {
            const Customer& cu = customers[size_t(k)];
            rank(cu.name, cu.qty.value(), cu.amount.value(), [&](double) { return spent[size_t(k)]; });
        }
    }
    c.exec("BEGIN IMMEDIATE");
    try {
        c.exec("DELETE FROM bxb");
        c.exec("UPDATE 货品信息表 SET bm='0000000' WHERE bm=''");
        hand::Statement insert(c.get(), "INSERT INTO bxb(xm1,xm2,xm3,xm4,xm5,xm6,xm7,xm8) VALUES(?,?,?,?,?,?,?,?)");
        for (const HandRanked& r : ranked) {
            insert.bind(1, r.key).bind(2, r.second).bind(3, r.third).bind(4, r.qty).bind(5, r.amount);
            insert.bindNull(6).bind(7, r.profit).bindNull(8);
            insert.run();
        }
        c.exec("COMMIT");
    } catch (...) {
        c.exec("ROLLBACK");
        throw;
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const HandRanked& a, const HandRanked& b) { return b.amount < a.amount; });

    return ranked;
}

// The ranking grid the hand rows make (every row shown), as the project words it.
QList<QStringList> rankingTexts(const std::vector<HandRanked>& ranked, int decimals) {
    QList<QStringList> out;
    if (ranked.empty())
        return out;
    hand::Sum quantity;
    hand::DecimalSum amounts, profits;
    for (const HandRanked& r : ranked) {
        quantity.add(r.qty);
        amounts.add(r.amount);
        profits.add(r.profit);
    }
    const double totalAmount = std::stod(amounts.fixed(decimals)), totalProfit = std::stod(profits.fixed(decimals));
    const auto share = [&](double part, double total) {
        return total != 0 ? hand::formatAmount(part * 100 / total, decimals) : QString();
    };
    int n = 0;
    for (const HandRanked& r : ranked)
        out << QStringList{QString::number(++n),
                           QString::fromStdString(r.key),
                           QString::fromStdString(r.second),
                           QString::fromStdString(r.third),
                           hand::plain(r.qty),
                           hand::formatAmount(r.amount, decimals),
                           share(r.amount, totalAmount),
                           hand::formatAmount(r.profit, decimals),
                           share(r.profit, totalProfit)};
    out << QStringList(9);
    out << QStringList{QString(),
                       QStringLiteral("合计"),
                       QString(),
                       QString(),
                       hand::plain(quantity.value()),
                       QString::fromStdString(amounts.fixed(decimals)),
                       QString(),
                       QString::fromStdString(profits.fixed(decimals)),
                       QString()};
    for (QStringList& r : out)
        for (int col = 1; col <= 8; ++col)
            if (zeroText(r[col]))
                r[col].clear();
    return out;
}

// bxb as one text, for comparing what two runs left there.
std::string bxbText(hand::Connection& c) {
    std::string out;
    hand::Statement st(c.get(), "SELECT xm1,xm2,xm3,xm4,xm5,xm6,xm7,xm8 FROM bxb ORDER BY seq");
    while (st.step()) {
        for (int i = 0; i < 8; ++i) {
            out += st.isNull(i) ? std::string_view("<null>") : st.text(i);
            out += '|';
        }
        out += '\n';
    }
    return out;
}

// ---- the first summary of a fresh process ----

// Pages the connection read from the file into its cache since the last call.
int pagesRead(sqlite3* db) {
    int now = 0, high = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &now, &high, 1);
    return now;
}

// Memory pages the process has touched for the first time so far.
long newMemoryPages() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// The 30-day period summary as the window makes it: a fresh process, the window shown with its grid empty, then the
// grid emptied, the summary and the grid filled with it and painted, twice. Prints "FIRST <sql> <grid> SECOND <sql>
// <grid>" in ms, then "PAGES <first> <second>" read into SQLite's cache and "TOUCHED <first> <second>" new memory pages
// of each summary; by hand, the figures and their texts instead of the summary and nothing for the grid.
int firstSummary(const QString& path, bool byHand, bool scan) {
    const QString mask = QStringLiteral("0.00");
    const int decimals = hand::maskDecimals(mask);
    PeriodSummary::Criteria c;
    c.from = kLastDay.addDays(-30);
    c.to = kLastDay;
    double ms[4] = {};
    long pages[2] = {}, touched[2] = {};
    if (byHand) {
        hand::Connection handDb(QFile::encodeName(path).toStdString());
        const std::string from = utf8(dates::shortDate(c.from)), to = utf8(dates::shortDate(c.to));
        pagesRead(handDb.get());
        for (int run = 0; run < 2; ++run) {
            const long before = newMemoryPages();
            QElapsedTimer t;
            t.start();
            const QList<QStringList> texts = periodTexts(handPeriod(handDb, from, to, scan, decimals), decimals);
            ms[run * 2] = t.nsecsElapsed() / 1e6;
            touched[run] = newMemoryPages() - before;
            pages[run] = pagesRead(handDb.get());
        }
    } else {
        SqliteFile set = SqliteFile::open(path);
        QWidget window;
        window.resize(900, 660);
        auto* layout = new QVBoxLayout(&window);
        auto* table = summarywin::grid(&window, int(PeriodSummary::captions().size()), "");
        layout->addWidget(table);
        summarywin::show(table, TextGrid(PeriodSummary::captions()));
        summarywin::setWidths(table, PeriodSummary::widths());
        window.show();
        // What the user waits for: the grid laid out and the rows in sight painted.
        const auto paint = [&] {
            QCoreApplication::processEvents();
            window.repaint();
        };
        paint();
        sqlite3* handle = *static_cast<sqlite3* const*>(set.db().driver()->handle().constData());
        pagesRead(handle);
        for (int run = 0; run < 2; ++run) {
            // 汇总 empties the grid before it sums.
            QElapsedTimer t;
            t.start();
            summarywin::show(table, TextGrid(PeriodSummary::captions()));
            summarywin::setWidths(table, PeriodSummary::widths());
            const double emptied = t.nsecsElapsed() / 1e6;
            const long before = newMemoryPages();
            t.restart();
            const TextGrid grid = PeriodSummary::summarize(set.db(), c, mask);
            ms[run * 2] = t.nsecsElapsed() / 1e6;
            touched[run] = newMemoryPages() - before;
            pages[run] = pagesRead(handle);
            t.restart();
            summarywin::show(table, grid);
            summarywin::setWidths(table, PeriodSummary::widths());
            paint();
            ms[run * 2 + 1] = emptied + t.nsecsElapsed() / 1e6;
        }
    }
    QTextStream(stdout) << QStringLiteral("FIRST %1 %2 SECOND %3 %4 PAGES %5 %6 TOUCHED %7 %8\n")
                               .arg(ms[0])
                               .arg(ms[1])
                               .arg(ms[2])
                               .arg(ms[3])
                               .arg(pages[0])
                               .arg(pages[1])
                               .arg(touched[0])
                               .arg(touched[1]);
    return 0;
}

// Drops the file's pages from the system's page cache (clean pages only; nothing needs the right to do it).
bool evict(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return ok;
}

struct FirstRun {
    double sql[2] = {}, grid[2] = {}, pages[2] = {}, touched[2] = {}; // first and second
};

// The medians of `runs` fresh processes, the file's pages dropped before each when `cold`.
FirstRun firstRuns(const QString& path, bool byHand, bool scan, bool cold, int runs) {
    QList<double> values[8];
    for (int i = 0; i < runs; ++i) {
        if (cold && !evict(path))
            throw sql::Error(QStringLiteral("cannot drop the pages of ") + path);
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--first-summary"), path, byHand ? QStringLiteral("hand") : QStringLiteral("project"),
                 scan ? QStringLiteral("scan") : QStringLiteral("index")});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            throw sql::Error(QStringLiteral("the fresh process failed: ") +
                             QString::fromUtf8(p.readAllStandardError()));
        const QStringList words = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '));
        // FIRST <sql> <grid> SECOND <sql> <grid> PAGES <first> <second> TOUCHED <first> <second>
        const auto number = [&](const char* label, int after) {
            const int at = int(words.indexOf(QLatin1String(label)));
            if (at < 0 || at + after >= words.size())
                throw sql::Error(QStringLiteral("the fresh process did not say ") + QLatin1String(label));
            return words.at(at + after).trimmed().toDouble();
        };
        values[0] << number("FIRST", 1);
        values[1] << number("FIRST", 2);
        values[2] << number("SECOND", 1);
        values[3] << number("SECOND", 2);
        for (int k = 0; k < 2; ++k) {
            values[4 + k] << number("PAGES", 1 + k);
            values[6 + k] << number("TOUCHED", 1 + k);
        }
    }
    const auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v.at(v.size() / 2) : (v.at(v.size() / 2 - 1) + v.at(v.size() / 2)) / 2;
    };
    FirstRun r;
    r.sql[0] = median(values[0]);
    r.grid[0] = median(values[1]);
    r.sql[1] = median(values[2]);
    r.grid[1] = median(values[3]);
    for (int i = 0; i < 2; ++i) {
        r.pages[i] = median(values[4 + i]);
        r.touched[i] = median(values[6 + i]);
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], "--first-summary") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        try {
            return firstSummary(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "hand") == 0,
                                qstrcmp(argv[4], "scan") == 0);
        } catch (const std::exception& e) {
            QTextStream(stderr) << e.what() << "\n";
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const bool quick = bench::quick(app.arguments());
    if (quick) {
        kGoods = 5000;
        kLines = 200000;
    }
    if (const qsizetype at = app.arguments().indexOf(QStringLiteral("--lines"));
        at > 0 && at + 1 < app.arguments().size())
        kLines = std::max(1000, app.arguments().at(at + 1).toInt());
    const QString path =
        bench::setPath(app.arguments(), temp, QStringLiteral("summaries_bench_%1_%2.mdb").arg(kGoods).arg(kLines));
    const bool reuse = app.arguments().contains(QStringLiteral("--reuse")) && QFile::exists(path);
    const int runs = quick ? 3 : 5;
    const QString mask = QStringLiteral("0.00");
    const int decimals = hand::maskDecimals(mask);
    QString ratios, firstVsWarm;
    bool agree = true;
    try {
        if (!reuse)
            QFile::remove(path);
        SqliteFile set = reuse ? SqliteFile::open(path) : SqliteFile::create(path);
        const QSqlDatabase db = set.db();
        // Both sides on the rollback journal with synchronous=FULL, as sets are kept.
        sql::exec(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        sql::exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
        QElapsedTimer t;
        t.start();
        if (!reuse) {
            datagen::createSchema(db, schema::Database::AccountSet);
            generate(db);
        }
        hand::Connection handDb(QFile::encodeName(path).toStdString());
        const QVariant busiest =
            sql::scalar(db, "select bm from 出库信息详表 group by bm order by count(*) desc limit 1");
        const int busiestLines = sql::scalar(db,
                                             "select (select count(*) from 入库信息详表 where bm=?)"
                                             "+(select count(*) from 出库信息详表 where bm=?)"
                                             "+(select count(*) from 调库信息详表 where bm=?)"
                                             "+(select count(*) from 损耗信息详表 where bm=?)",
                                             {busiest, busiest, busiest, busiest})
                                     .toInt();
        out << QStringLiteral("generated %1 goods, %2 lines in %3 s; busiest goods %4 with %5 lines; %6 stock rows; "
                              "file %7 MB; %8 cores; journal %9\n")
                   .arg(kGoods)
                   .arg(kLines)
                   .arg(t.elapsed() / 1000.0, 0, 'f', 1)
                   .arg(busiest.toString())
                   .arg(busiestLines)
                   .arg(sql::scalar(db, "select count(*) from 库存信息表").toInt())
                   .arg(QFileInfo(path).size() / 1048576.0, 0, 'f', 1)
                   .arg(QThread::idealThreadCount())
                   .arg(sql::scalar(db, "PRAGMA journal_mode").toString());
        out.flush();

        // The hand version reads the lines through the date index or in file order, whichever is faster here.
        const auto fasterByScan = [](const std::function<void(bool)>& work) {
            const double index = bench::medianMs(3, [&] { work(false); });
            const double scan = bench::medianMs(3, [&] { work(true); });
            return scan < index;
        };

        bool scan30 = false;
        for (int days : {30, 365}) {
            PeriodSummary::Criteria c;
            c.from = kLastDay.addDays(-days);
            c.to = kLastDay;
            const std::string from = utf8(dates::shortDate(c.from)), to = utf8(dates::shortDate(c.to));
            const bool scan = fasterByScan([&](bool s) { handPeriod(handDb, from, to, s, decimals); });
            if (days == 30)
                scan30 = scan;
            TextGrid grid;
            QList<QStringList> hand;
            const bench::PairMs paired = bench::pairedMedianMs(
                runs, [&] { grid = PeriodSummary::summarize(db, c, mask); },
                [&] { hand = periodTexts(handPeriod(handDb, from, to, scan, decimals), decimals); });
            const QString differs = hand::compareCells(grid, hand);
            out << QStringLiteral("period summary, last %1 days, all goods, audited (%2 grid rows): %3 ms; "
                                  "hand (lines %4) %5 ms; cells %6\n")
                       .arg(days)
                       .arg(grid.rowCount())
                       .arg(paired.project, 0, 'f', 1)
                       .arg(scan ? "in file order" : "by the date index")
                       .arg(paired.baseline, 0, 'f', 1)
                       .arg(differs.isEmpty() ? QStringLiteral("agree") : differs);
            out.flush();
            agree = agree && differs.isEmpty();
            ratios += bench::ratioLine(QStringLiteral("period_summary_%1d").arg(days), paired.project, paired.baseline);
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
            const std::string from = utf8(dates::shortDate(c.from)), to = utf8(dates::shortDate(c.to));
            const bool byCustomer = mode == SalesRanking::Mode::Customers;
            const bool scan = fasterByScan([&](bool s) { handRanking(handDb, from, to, byCustomer, s, decimals); });
            TextGrid grid;
            QList<QStringList> hand;
            const bench::PairMs paired = bench::pairedMedianMs(
                runs, [&] { grid = SalesRanking::rank(db, mode, c, mask); },
                [&] { hand = rankingTexts(handRanking(handDb, from, to, byCustomer, scan, decimals), decimals); });
            QString differs = hand::compareCells(grid, hand);
            if (differs.isEmpty()) {
                SalesRanking::rank(db, mode, c, mask);
                const std::string project = bxbText(handDb);
                handRanking(handDb, from, to, byCustomer, scan, decimals);
                const std::string byHand = bxbText(handDb);
                if (project != byHand) {
                    size_t at = 0;
                    while (at < project.size() && at < byHand.size() && project[at] == byHand[at])
                        ++at;
                    const size_t line = project.rfind('\n', at) == std::string::npos ? 0 : project.rfind('\n', at) + 1;
                    differs = QStringLiteral("bxb differs: project \"%1\", hand \"%2\"")
                                  .arg(QString::fromStdString(project.substr(line, 80)),
                                       QString::fromStdString(byHand.substr(line, 80)));
                }
            }
            out << QStringLiteral("sales ranking by %1, last %2 days, bxb written (%3 grid rows): %4 ms; hand (lines "
                                  "%5) %6 ms; cells %7\n")
                       .arg(QLatin1String(what))
                       .arg(days)
                       .arg(grid.rowCount())
                       .arg(paired.project, 0, 'f', 1)
                       .arg(scan ? "in file order" : "by the date index")
                       .arg(paired.baseline, 0, 'f', 1)
                       .arg(differs.isEmpty() ? QStringLiteral("agree") : differs);
            out.flush();
            agree = agree && differs.isEmpty();
            ratios += bench::ratioLine(QStringLiteral("sales_ranking_%1_%2d").arg(QLatin1String(what)).arg(days),
                                       paired.project, paired.baseline);
        };
        ranking(SalesRanking::Mode::Goods, 30, "goods");
        ranking(SalesRanking::Mode::Customers, 365, "customer");

        // The first 30-day summary of a fresh process against the second of it: with the file in the system's page
        // cache, and with its pages dropped before (what the disk adds). The hand version in fresh processes alike.
        for (const bool cold : {false, true}) {
            const FirstRun p = firstRuns(path, false, scan30, cold, runs);
            const FirstRun h = firstRuns(path, true, scan30, cold, runs);
            out << QStringLiteral("first period summary of a fresh process, last 30 days, file %1: summary %2 ms "
                                  "then %3 ms, grid %4 ms then %5 ms; hand %6 ms then %7 ms\n")
                       .arg(cold ? QStringLiteral("not in the page cache") : QStringLiteral("in the page cache"))
                       .arg(p.sql[0], 0, 'f', 1)
                       .arg(p.sql[1], 0, 'f', 1)
                       .arg(p.grid[0], 0, 'f', 1)
                       .arg(p.grid[1], 0, 'f', 1)
                       .arg(h.sql[0], 0, 'f', 1)
                       .arg(h.sql[1], 0, 'f', 1);
            out.flush();
            // The disk's part: what a first call adds to a warm one by hand, where only the pages are read afresh.
            out << QStringLiteral("  the first call adds: project %1 ms (summary %2, grid %3); hand %4 ms "
                                  "(first %5 times the second)\n")
                       .arg(p.sql[0] + p.grid[0] - p.sql[1] - p.grid[1], 0, 'f', 1)
                       .arg(p.sql[0] - p.sql[1], 0, 'f', 1)
                       .arg(p.grid[0] - p.grid[1], 0, 'f', 1)
                       .arg(h.sql[0] - h.sql[1], 0, 'f', 1)
                       .arg(h.sql[0] / h.sql[1], 0, 'f', 2);
            out << QStringLiteral("  pages read into SQLite's cache, first then second summary: project %1 then %2, "
                                  "hand %3 then %4; new memory pages touched: project %5 then %6, hand %7 then %8\n")
                       .arg(p.pages[0])
                       .arg(p.pages[1])
                       .arg(h.pages[0])
                       .arg(h.pages[1])
                       .arg(p.touched[0])
                       .arg(p.touched[1])
                       .arg(h.touched[0])
                       .arg(h.touched[1]);
            out.flush();
            const QString tag = cold ? QStringLiteral("_uncached") : QString();
            ratios += bench::ratioLine(QStringLiteral("period_summary_30d_first%1").arg(tag), p.sql[0], h.sql[0]);
            // The project's first against its own second has no hand: the hand's first pays the same pages and
            // memory, so this only shows the disk's share, beside the hand's own.
            firstVsWarm += QStringLiteral("first_vs_warm%1 project=%2 (first %3 ms, second %4 ms) hand=%5\n")
                               .arg(tag)
                               .arg((p.sql[0] + p.grid[0]) / (p.sql[1] + p.grid[1]), 0, 'f', 2)
                               .arg(p.sql[0] + p.grid[0], 0, 'f', 1)
                               .arg(p.sql[1] + p.grid[1], 0, 'f', 1)
                               .arg(h.sql[0] / h.sql[1], 0, 'f', 2);
        }
        if (!agree) {
            out << "DIFFERENT the project's results and the hand version's\n";
            return 2;
        }
        out << firstVsWarm << ratios;
    } catch (const sql::Error& e) {
        out << "error: " << e.text() << "\n";
        return 1;
    } catch (const hand::Failure& e) {
        out << "hand version failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
