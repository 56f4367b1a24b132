#include "salesranking.h"

#include "codegroups.h"
#include "summarytext.h"

#include "common/dates.h"
#include "common/driver.h"
#include "common/exactsum.h"
#include "common/sql.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace queries {

using summary::codeKey;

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

// The period, audit and criteria condition of the goods-out lines; `date` is how it names the date column.
Bound lineCondition(const SalesRanking::Criteria& c, const QString& date) {
    Bound b{QStringLiteral(" where %1>=? and %1<=?").arg(date), {dates::shortDate(c.from), dates::shortDate(c.to)}};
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

// The current average stock cost (of the chosen warehouse) of a goods from its stock rows: Σje/Σsl, else
// Σpjdj/count, else 0.
struct StockCost {
    qint64 rows = 0;
    num::ExactSum qty, amount, price;
    double cost() const {
        if (const double q = qty.value(); q != 0)
            return amount.value() / q;
        return rows != 0 ? price.value() / double(rows) : 0;
    }
};

// One ranked key's sums as the database groups keys: quantity, amount and what the goods sold cost (by goods the
// unit cost, which the quantity shown is valued at; by customer or salesman the cost of everything sold).
struct KeySums {
    QString key;
    double qty = 0, amount = 0, cost = 0;
    int group = 0; // in the reader's CodeKeys
};

// The keys' sums in key order, and which code each key's group is.
struct Keyed {
    QList<KeySums> sums;
    std::unique_ptr<CodeKeys> keys;
};

// By customer or salesman, one read row's key and goods (their groups) and its quantity.
struct Sold {
    int key, goods;
    double qty;
};

// The rows ordered by key and, within a key, by the goods' place: two stable counting passes, the goods' first, so
// that each pair's rows come together and a key's goods in the given order, without comparing one row with another.
void sortByKeyAndPlace(std::vector<Sold>& rows, const std::vector<int>& place, int keys) {
    std::vector<Sold> by(rows.size());
    const auto pass = [](const std::vector<Sold>& from, std::vector<Sold>& to, size_t buckets, const auto& bucketOf) {
        std::vector<size_t> start(buckets + 1, 0);
        for (const Sold& r : from)
            ++start[size_t(bucketOf(r)) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (const Sold& r : from)
            to[start[size_t(bucketOf(r))]++] = r;
    };
    pass(rows, by, place.size(), [&](const Sold& r) { return place[size_t(r.goods)]; });
    pass(by, rows, size_t(keys), [](const Sold& r) { return r.key; });
}

// The period's lines summed per goods (and by customer or salesman per key and goods) as the set compares codes;
// the costs of the goods sold from the stock rows summed per goods.
Keyed readSummed(const QSqlDatabase& db, SalesRanking::Mode mode, const SalesRanking::Criteria& c) {
    const sql::Driver& driver = sql::Driver::of(db);
    const bool goods = mode == SalesRanking::Mode::Goods;
    const QString date = driver.dateTerm(db, QStringLiteral("出库信息详表"), QStringLiteral("rdrq"), c.from, c.to);
    const Bound where = lineCondition(c, date);
    // Columns: code, the key by customer or salesman, then quantity and amount.
    const int keyCount = goods ? 1 : 2;
    const Bound lines{driver.summedRows(goods ? QStringLiteral("bm") : QStringLiteral("bm,") + keyColumn(mode),
                                        keyCount, {QStringLiteral("sl"), QStringLiteral("je")},
                                        QStringLiteral(" from 出库信息详表") + where.text),
                      where.values};

    // Quantities and amounts add up exactly, whatever order the lines come in.
    struct Sums {
        num::ExactSum qty, amount;
    };
    GroupedSums<Sums> byGoods, byKey;
    std::vector<Sold> sold; // by customer or salesman: each row's pair, summed once sorted
    byGoods.read(db, lines, 0, [&](Sums& gs, int g, const sql::RowStream& q) {
        const double quantity = q.real(keyCount), amount = q.real(keyCount + 1);
        gs.qty.add(quantity);
        gs.amount.add(amount);
        if (goods)
            return;
        const int k = byKey.group(q.utf8(1));
        Sums& ks = byKey[k];
        ks.qty.add(quantity);
        ks.amount.add(amount);
        sold.push_back({k, g, quantity});
    });

    // Each goods' unit cost, worked out once.
    std::vector<double> unitCost(size_t(byGoods.size()), 0);
    if (!byGoods.empty()) {
        std::vector<StockCost> costs(size_t(byGoods.size()));
        Bound where{QStringLiteral(" from 库存信息表 where 1=1"), {}};
        summary::addEquals(where, QStringLiteral("ckmc"), c.warehouse);
        summary::addEquals(where, QStringLiteral("bm"), c.code);
        const QString stock = driver.summedRows(
            QStringLiteral("bm"), 1,
            {QStringLiteral("1"), QStringLiteral("sl"), QStringLiteral("je"), QStringLiteral("pjdj")}, where.text);
        for (sql::RowStream q(db, stock, where.values); q.next();) {
            const int g = byGoods.find(q.utf8(0));
            if (g < 0)
                continue;
            StockCost& s = costs[size_t(g)];
            s.rows += q.integer(1);
            s.qty.add(q.real(2));
            s.amount.add(q.real(3));
            s.price.add(q.real(4));
        }
        for (size_t g = 0; g < costs.size(); ++g)
            unitCost[g] = costs[g].cost();
    }

    // Keys in code order; by customer or salesman each key's goods in code order too, each pair's quantity summed
    // exactly before it is costed.
    GroupedSums<Sums>& keys = goods ? byGoods : byKey;
    std::vector<double> spent(goods ? 0 : size_t(byKey.size()), 0);
    if (!goods) {
        std::vector<int> place(size_t(byGoods.size()));
        const std::vector<int> goodsOrder = byGoods.inCodeOrder();
        for (size_t i = 0; i < goodsOrder.size(); ++i)
            place[size_t(goodsOrder[i])] = int(i);
        sortByKeyAndPlace(sold, place, byKey.size());
        for (size_t i = 0; i < sold.size();) {
            const Sold& first = sold[i];
            num::ExactSum qty;
            for (; i < sold.size() && sold[i].key == first.key && sold[i].goods == first.goods; ++i)
                qty.add(sold[i].qty);
            spent[size_t(first.key)] += qty.value() * unitCost[size_t(first.goods)];
        }
    }
    Keyed out;
    const std::vector<int> order = keys.inCodeOrder();
    out.sums.reserve(qsizetype(order.size()));
    for (int k : order) {
        const Sums& s = keys[k];
        out.sums.append(
            KeySums{keys.codes().text(k), s.qty.value(), s.amount.value(), goods ? unitCost[size_t(k)] : spent[size_t(k)], k});
    }
    out.keys = std::make_unique<CodeKeys>(keys.takeCodes());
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
    const int decimals = num::maskDecimals(mask);
    const bool goods = mode == Mode::Goods;
    const Keyed keyed = readSummed(db, mode, c);

    // Enrichment: the master's two columns, from its first row of each key.
    struct Master {
        bool found = false;
        QString second, third;
    };
    std::vector<Master> master(size_t(keyed.keys->size()));
    for (sql::RowStream m(db, masterStatement(mode)); m.next();) {
        const int key = keyed.keys->find(m.utf8(0));
        if (key >= 0 && !master[size_t(key)].found)
            master[size_t(key)] = {true, m.text(1), m.text(2)};
    }

    // A row without its description (no key, no master row, or an empty field there) is not ranked. Figures are
    // those the grid shows: the quantity as written, amount and profit rounded to the mask.
    QList<Ranked> ranked;
    ranked.reserve(keyed.sums.size());
    for (const KeySums& k : keyed.sums) {
        if (k.key.isEmpty())
            continue;
        const Master& found = master[size_t(keyed.keys->of(k.group))];
        if (!found.found || found.second.isEmpty())
            continue;
        Ranked r{k.key, found.second, found.third, num::plainNumber(k.qty)};
        r.quantity = summary::asQuantity(k.qty);
        r.amount = num::roundAmount(k.amount, decimals);
        const double spent = goods ? r.quantity * k.cost : k.cost;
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
            insert.run(r.key, r.second, r.third, r.quantity, r.amount, sql::null, r.profit, sql::null);
        tx.commit();
    }

    TextGrid grid(captions(mode));
    if (shown == 0)
        return grid;
    num::ExactSum quantity, amount, profit;
    for (qsizetype i = 0; i < shown; ++i) {
        const Ranked& r = ranked.at(order.at(i));
        quantity.add(r.quantity);
        amount.add(r.amount);
        profit.add(r.profit);
    }
    const QString amountText = amount.fixed(decimals), profitText = profit.fixed(decimals);
    const double totalAmount = amountText.toDouble();
    const double totalProfit = profitText.toDouble();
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
    const int total = grid.appendRow(
        {QString(), QStringLiteral("合计"), QString(), QString(), quantity.plain(), amountText, QString(), profitText});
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
