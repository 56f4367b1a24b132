#include "salesranking.h"

#include "summarytext.h"

#include "common/dates.h"
#include "common/sql.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <numeric>

namespace queries {

using summary::codeKey;
using summary::number;

namespace {

constexpr int kColumns = 9;

QString keyColumn(SalesRanking::Mode mode) {
    switch (mode) {
    case SalesRanking::Mode::Customers:
        return QStringLiteral("dwjc");
    case SalesRanking::Mode::Salesmen:
        return QStringLiteral("jsr");
    case SalesRanking::Mode::Goods:
        break;
    }
    return QStringLiteral("bm");
}

// The master read of the enrichment: key, column 2, column 3 in the order written.
QString masterStatement(SalesRanking::Mode mode) {
    switch (mode) {
    case SalesRanking::Mode::Customers:
        return QStringLiteral("select dwjc, nsr, tel from 往来单位信息表 order by seq");
    case SalesRanking::Mode::Salesmen:
        return QStringLiteral("select ygmc, ygbh, sj from 员工信息表 order by seq");
    case SalesRanking::Mode::Goods:
        break;
    }
    return QStringLiteral("select bm, jm, dw from 货品信息表 order by seq");
}

// The period, audit and criteria condition of the goods-out lines.
Bound lineCondition(const SalesRanking::Criteria& c) {
    Bound b{QStringLiteral(" where rdrq>=? and rdrq<=?"), {dates::shortDate(c.from), dates::shortDate(c.to)}};
    const Bound audit = summary::auditCondition(c.audit);
    b.text += audit.text;
    b.values += audit.values;
    summary::addEquals(b, QStringLiteral("djbh"), c.number);
    summary::addEquals(b, QStringLiteral("dwjc"), c.customer);
    summary::addEquals(b, QStringLiteral("jsr"), c.handler);
    summary::addEquals(b, QStringLiteral("ckmc"), c.warehouse);
    summary::addEquals(b, QStringLiteral("bm"), c.code);
    return b;
}

// The current average stock cost (of the chosen warehouse) of every goods the lines sell: Σje/Σsl, else
// Σpjdj/count, else 0.
QHash<QString, double> unitCosts(const QSqlDatabase& db, const QString& warehouse, const Bound& lines) {
    // SQLite would look every sold goods up through the code index; "+" makes it scan the stock rows once and sort
    // the groups, which is several times faster here.
    const QString bm = sql::isPostgres(db) ? QStringLiteral("bm") : QStringLiteral("+bm");
    Bound b{QStringLiteral("select bm, count(*), sum(sl), sum(je), sum(pjdj) from 库存信息表 where %1 in "
                           "(select bm from 出库信息详表")
                    .arg(bm) +
                lines.text + QStringLiteral(")"),
            lines.values};
    summary::addEquals(b, QStringLiteral("ckmc"), warehouse);
    b.text += QStringLiteral(" group by ") + bm;
    QHash<QString, double> out;
    QSqlQuery q = sql::exec(db, b.text, b.values);
    while (q.next()) {
        const double count = q.value(1).toDouble();
        const double sl = q.value(2).toDouble();
        double cost = 0;
        if (sl != 0)
            cost = q.value(3).toDouble() / sl;
        else if (count != 0)
            cost = q.value(4).toDouble() / count;
        out.insert(codeKey(q.value(0).toString()), cost);
    }
    return out;
}

// A ranked row as bxb holds it: xm1 … xm3 texts, xm4 quantity, xm5 amount, xm7 profit (xm6 and xm8 stay empty).
struct Ranked {
    QString key, second, third;
    QString quantityText; // the quantity as written, which `quantity` reads as
    double quantity = 0, amount = 0, profit = 0;
};

double sortValue(const Ranked& r, SalesRanking::Sort sort) {
    switch (sort) {
    case SalesRanking::Sort::Profit:
        return r.profit;
    case SalesRanking::Sort::Quantity:
        return r.quantity;
    case SalesRanking::Sort::Amount:
        break;
    }
    return r.amount;
}

} // namespace

SalesRanking::Mode SalesRanking::modeOf(const QString& caption) {
    if (caption.contains(QStringLiteral("客户")))
        return Mode::Customers;
    if (caption.contains(QStringLiteral("业务员")))
        return Mode::Salesmen;
    return Mode::Goods;
}

QStringList SalesRanking::captions(Mode mode) {
    QStringList key{QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("单位")};
    if (mode == Mode::Customers)
        key = {QStringLiteral("客户名称"), QStringLiteral("联系人"), QStringLiteral("电话")};
    else if (mode == Mode::Salesmen)
        key = {QStringLiteral("业务员名称"), QStringLiteral("员工编号"), QStringLiteral("手机")};
    return QStringList{QStringLiteral("排名")} + key +
           QStringList{QStringLiteral("出库数量"), QStringLiteral("出库金额"), QStringLiteral("出库比例(%)"),
                       QStringLiteral("出库利润"), QStringLiteral("利润比例(%)")};
}

QList<int> SalesRanking::widths(Mode mode) {
    const bool goods = mode == Mode::Goods;
    return {30, goods ? 80 : 100, goods ? 140 : 80, goods ? 50 : 100, 70, 70, 70, 70, 70};
}

SalesRanking::Sort SalesRanking::sortOf(const QString& text) {
    if (text == QStringLiteral("利润"))
        return Sort::Profit;
    if (text == QStringLiteral("数量"))
        return Sort::Quantity;
    return Sort::Amount;
}

int SalesRanking::sortColumn(Sort sort) {
    return sort == Sort::Quantity ? 4 : sort == Sort::Profit ? 7 : 5;
}

TextGrid SalesRanking::rank(const QSqlDatabase& db, Mode mode, const Criteria& c, const QString& mask) {
    const QString key = keyColumn(mode);
    const Bound where = lineCondition(c);
    const int decimals = num::maskDecimals(mask);
    const bool goods = mode == Mode::Goods;

    // Sums per key in one grouped statement; by goods, each goods' unit cost is looked up in the same statement
    // through the stock's code index, for the goods sold only.
    Bound sums{QStringLiteral("select %1, sum(sl), sum(je)").arg(key), {}};
    if (goods) {
        sums.text += QStringLiteral(
            ", (select case when sum(s.sl)<>0 then 1.0*sum(s.je)/sum(s.sl) when count(*)<>0 "
            "then 1.0*sum(s.pjdj)/count(*) else 0 end from 库存信息表 s where s.bm=o.bm");
        if (!c.warehouse.isEmpty()) {
            sums.text += QStringLiteral(" and s.ckmc=?");
            sums.values << c.warehouse;
        }
        sums.text += QStringLiteral(")");
    }
    sums.text += QStringLiteral(" from 出库信息详表 o") + where.text + QStringLiteral(" group by %1 order by %1").arg(key);
    sums.values += where.values;

    // Enrichment: the master's two columns, and for customers and salesmen the cost of each key's goods.
    QHash<QString, QPair<QString, QString>> master;
    for (QSqlQuery m = sql::exec(db, masterStatement(mode)); m.next();) {
        const QString k = codeKey(m.value(0).toString());
        if (!master.contains(k))
            master.insert(k, {m.value(1).toString(), m.value(2).toString()});
    }
    QHash<QString, double> keyCost; // Σ quantity × cost over the goods of each key
    if (!goods) {
        const QHash<QString, double> cost = unitCosts(db, c.warehouse, where);
        QSqlQuery g = sql::exec(db,
                                QStringLiteral("select %1, bm, sum(sl) from 出库信息详表").arg(key) + where.text +
                                    QStringLiteral(" group by %1, bm order by %1, bm").arg(key),
                                where.values);
        while (g.next())
            keyCost[codeKey(g.value(0).toString())] +=
                g.value(2).toDouble() * cost.value(codeKey(g.value(1).toString()));
    }

    // A row without its description (no key, no master row, or an empty field there) is not ranked. Figures are
    // those the grid shows: the quantity as written, amount and profit rounded to the mask.
    QList<Ranked> ranked;
    for (QSqlQuery q = sql::exec(db, sums.text, sums.values); q.next();) {
        const QString k = q.value(0).toString();
        if (k.isEmpty())
            continue;
        const auto found = master.constFind(codeKey(k));
        if (found == master.constEnd() || found->first.isEmpty())
            continue;
        Ranked r{k, found->first, found->second, num::plainNumber(q.value(1))};
        r.quantity = number(r.quantityText);
        r.amount = num::roundAmount(q.value(2).toDouble(), decimals);
        const double spent = goods ? r.quantity * q.value(3).toDouble() : keyCost.value(codeKey(k));
        r.profit = num::roundAmount(r.amount - spent, decimals);
        ranked.append(std::move(r));
    }

    // Sorted here, ties keeping the order written; bxb keeps the rows of this ranking in that order.
    QList<int> order(ranked.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const double x = sortValue(ranked.at(a), c.sort);
        const double y = sortValue(ranked.at(b), c.sort);
        return c.descending ? y < x : x < y;
    });
    bool ok = false;
    const int limit = c.topN.trimmed().toInt(&ok);
    const qsizetype shown = ok && limit >= 1 ? std::min<qsizetype>(limit, order.size()) : order.size();

    // The scratch table and the goods-code fix-up land together or not at all, in one short write at the end.
    {
        sql::Transaction tx(db);
        sql::run(db, QStringLiteral("delete from bxb"));
        sql::run(db, QStringLiteral("update 货品信息表 set bm='0000000' where bm=''"));
        sql::Statement insert(db, QStringLiteral("insert into bxb(xm1,xm2,xm3,xm4,xm5,xm6,xm7,xm8) "
                                                 "values(?,?,?,?,?,?,?,?)"));
        for (const Ranked& r : ranked)
            insert.run({r.key, r.second, r.third, r.quantity, r.amount, QString(), r.profit, QString()});
        tx.commit();
    }

    TextGrid grid(captions(mode));
    if (shown == 0)
        return grid;
    double quantity = 0, amount = 0, profit = 0;
    for (qsizetype i = 0; i < shown; ++i) {
        const Ranked& r = ranked.at(order.at(i));
        quantity += r.quantity;
        amount += r.amount;
        profit += r.profit;
    }
    const double totalAmount = num::roundAmount(amount, decimals);
    const double totalProfit = num::roundAmount(profit, decimals);
    const auto share = [&](double part, double total) {
        return total != 0 ? num::formatAmount(part * 100 / total, decimals) : QString();
    };
    for (qsizetype i = 0; i < shown; ++i) {
        const Ranked& r = ranked.at(order.at(i));
        grid.appendRow({QString::number(i + 1), r.key, r.second, r.third, r.quantityText,
                        num::formatAmount(r.amount, decimals), share(r.amount, totalAmount),
                        num::formatAmount(r.profit, decimals), share(r.profit, totalProfit)});
    }
    grid.appendRow();
    const int total = grid.appendRow({QString(), QStringLiteral("合计"), QString(), QString(),
                                      num::plainNumber(quantity), num::formatAmount(amount, decimals), QString(),
                                      num::formatAmount(profit, decimals)});
    grid.emptyZeroTexts(1, kColumns - 1);
    grid.setCell(total, 6, QString());
    grid.setCell(total, 8, QString());
    return grid;
}

QList<QStringList> SalesRanking::stagingRows(const TextGrid& grid, const QDate& from, const QDate& to) {
    QList<QStringList> rows{grid.captions()};
    for (int r = 0; r < grid.rowCount(); ++r)
        rows << grid.row(r);
    rows << QStringList{QString(), QStringLiteral("日期从"), dates::shortDate(from),
                        QStringLiteral("   到") + dates::shortDate(to)};
    return rows;
}

} // namespace queries
