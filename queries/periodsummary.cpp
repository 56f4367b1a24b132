#include "periodsummary.h"

#include "codegroups.h"
#include "summarytext.h"

#include "common/dates.h"
#include "common/driver.h"
#include "common/exactsum.h"
#include "common/sql.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace queries {

using summary::codeKey;

namespace {

enum Col { Code = 0, Name, OpenQty, OpenAmt, InQty, InAmt, OutQty, OutAmt, StockQty, StockAmt, Count };

struct Row {
    QString code;
    int key = -1;            // the first group of the code (CodeKeys)
    double cell[Count] = {}; // OpenQty … StockAmt
};

// The grid's figures are kept as the numbers their texts would read back as: a quantity as its shortest text of
// 15 significant digits, an amount rounded to the set's format each time a cell takes one. Lines add up as ExactSum
// does, so that no figure depends on the order the rows came in. The texts are made once at the end.

using summary::asQuantity;

// Where the movements come from, in the order they merge into the grid.
enum Source { In = 0, Out, Loss, TransferOut, TransferIn, Stocktake, Stock, Sources };

struct SourceTable {
    const char* table;
    const char* date;     // empty for the stock rows
    const char* quantity; // the summed columns
    const char* amount;
    const char* warehouse; // the column the warehouse criterion compares
    bool audited;          // lines carrying an audit state
    int column;            // the grid's quantity column the source adds to
};

const SourceTable kSources[Sources] = {
    {"入库信息详表", "rdrq", "sl", "je", "ckmc", true, InQty},
    {"出库信息详表", "rdrq", "sl", "je", "ckmc", true, OutQty},
    {"损耗信息详表", "rdrq", "sl", "je", "ckmc", true, OutQty},
    {"调库信息详表", "rdrq", "sl", "je", "chck", true, OutQty},
    {"调库信息详表", "rdrq", "sl", "je", "shck", true, InQty},
    {"盘点信息详表", "pdrq", "sysl", "syje", "ckmc", false, InQty},
    {"库存信息表", "", "sl", "je", "ckmc", false, StockQty},
};

// The sum of a few figures, as the lines' sums add.
double sumOf(std::initializer_list<double> values) {
    num::ExactSum s;
    for (double v : values)
        s.add(v);
    return s.value();
}

// One group's quantity and amount sums of one source (NULLs add nothing).
struct Sums {
    num::ExactSum qty, amt;
    void add(double q, double a) {
        qty.add(q);
        amt.add(a);
    }
};

// One source's sums of the two passes: since the start date (audited lines and the stock rows) and the period
// (lines of the chosen audit state). Side by side in one cache line, so that a line read touches one.
struct alignas(64) Passes {
    Sums since, period;
};

// The sums of one code as the database groups codes, per source of lines. The stock rows' sums are kept apart
// (Gathered::stock): their read visits the codes at random, and a small array of them keeps that in the cache.
struct Group {
    Passes source[Stock];
};

// Which passes of which sources a group has lines in: bit `source` since the start date, bit 8 + `source` in the
// period. Apart from the sums, so that a few small words hold them all.
using Present = std::uint16_t;
constexpr Present sincePresent(int source) {
    return Present(1u << source);
}
constexpr Present periodPresent(int source) {
    return Present(1u << (8 + source));
}

// What is read: the groups and their codes, which row each belongs to, and per pass and source the groups it has,
// in the database's order of codes.
struct Gathered {
    Blocks<Group> groups;
    std::vector<Sums> stock; // the stock rows' sums, by group
    std::vector<QString> codes;
    std::unique_ptr<CodeKeys> rows; // the first group of each group's row
    std::vector<int> since[Sources], period[Sources];
};

// Each source summed per code as the set compares codes, the transfers read once for both directions: the lines
// since the start date (through the date index when they are few), then the stock rows.
Gathered readSummed(const QSqlDatabase& db, const PeriodSummary::Criteria& c) {
    const sql::Driver& driver = sql::Driver::of(db);
    const QString from = dates::shortDate(c.from);
    const QString to = dates::shortDate(c.to);
    GroupedSums<Group> groups;
    std::vector<Sums> stock;
    std::vector<Present> present;
    const auto mark = [&](int group, Present bits) {
        if (size_t(group) >= present.size())
            present.resize(size_t(group) + 1);
        present[size_t(group)] |= bits;
    };
    for (int s : {In, Out, Loss, TransferOut, Stocktake}) {
        const SourceTable& t = kSources[s];
        const QString table = QString::fromUtf8(t.table);
        const QString date = QString::fromLatin1(t.date);
        const bool transfer = s == TransferOut;
        // The columns the sums are kept apart by: code, in the period (date and audit state), audited (for the first
        // pass), and for a transfer its two warehouses against the criterion.
        Bound keys{QStringLiteral("bm,%1<=?").arg(date), {to}};
        if (t.audited && c.audit != AuditFilter::Audited) {
            const Bound audit = summary::auditCondition(c.audit);
            keys.text += audit.text + QStringLiteral(",shbz=?");
            keys.values += audit.values;
            keys.values << QStringLiteral("已审核");
        } else {
            keys.text += QStringLiteral(",1");
        }
        if (transfer) {
            if (c.warehouse.isEmpty()) {
                keys.text += QStringLiteral(",1,1");
            } else {
                keys.text += QStringLiteral(",chck=?,shck=?");
                keys.values << c.warehouse << c.warehouse;
            }
        }
        const int keyCount = transfer ? 5 : 3;
        Bound rest{QStringLiteral(" from %1 where %2>=?").arg(table, driver.dateTerm(db, table, date, c.from, QDate())),
                   {from}};
        if (t.audited && c.audit == AuditFilter::Audited) {
            rest.text += QStringLiteral(" and shbz=?");
            rest.values << QStringLiteral("已审核");
        }
        summary::addEquals(rest, QStringLiteral("bm"), c.code);
        if (transfer && !c.warehouse.isEmpty()) {
            rest.text += QStringLiteral(" and (chck=? or shck=?)");
            rest.values << c.warehouse << c.warehouse;
        } else {
            summary::addEquals(rest, QString::fromLatin1(t.warehouse), c.warehouse);
        }
        const Bound b{
            driver.summedRows(keys.text, keyCount, {QLatin1String(t.quantity), QLatin1String(t.amount)}, rest.text),
            keys.values + rest.values};
        groups.read(db, b, 0, [&](Group& g, int group, const sql::RowStream& q) {
            const bool inPeriod = q.integer(1) != 0;
            const bool audited = q.integer(2) != 0;
            const double qty = q.real(keyCount), amt = q.real(keyCount + 1);
            Present bits = 0;
            for (int d = 0; d < (transfer ? 2 : 1); ++d) {
                if (transfer && q.integer(3 + d) == 0)
                    continue;
                const int source = transfer ? TransferOut + d : s;
                Passes& p = g.source[source];
                if (audited) {
                    p.since.add(qty, amt);
                    bits |= sincePresent(source);
                }
                if (inPeriod) {
                    p.period.add(qty, amt);
                    bits |= periodPresent(source);
                }
            }
            mark(group, bits);
        });
    }
    {
        Bound rest{QStringLiteral(" from 库存信息表 where bm<>'00000000000'"), {}};
        summary::addEquals(rest, QStringLiteral("bm"), c.code);
        summary::addEquals(rest, QStringLiteral("ckmc"), c.warehouse);
        const Bound b{
            driver.summedRows(QStringLiteral("bm"), 1, {QStringLiteral("sl"), QStringLiteral("je")}, rest.text),
            rest.values};
        groups.read(db, b, 0, [&](Group&, int group, const sql::RowStream& q) {
            if (size_t(group) >= stock.size())
                stock.resize(std::max(size_t(group) + 1, stock.size() * 2));
            stock[size_t(group)].add(q.real(1), q.real(2));
            mark(group, sincePresent(Stock));
        });
    }

    Gathered out;
    out.stock = std::move(stock);
    const std::vector<int> all = groups.inCodeOrder();
    out.codes.reserve(size_t(groups.size()));
    for (int g = 0; g < groups.size(); ++g)
        out.codes.push_back(groups.codes().text(g));
    out.groups = groups.takeSums();
    out.rows = std::make_unique<CodeKeys>(groups.takeCodes());
    present.resize(out.groups.size());
    for (int g : all)
        for (int s = 0; s < Sources; ++s) {
            if (present[size_t(g)] & sincePresent(s))
                out.since[s].push_back(g);
            if (present[size_t(g)] & periodPresent(s))
                out.period[s].push_back(g);
        }
    return out;
}

// The rows being built, in the order their codes first came.
class Builder {
public:
    Builder(const Gathered& gathered, int decimals)
        : m_gathered(gathered), m_rowOf(gathered.groups.size(), kUnknown), m_decimals(decimals) {
        rows.reserve(qsizetype(gathered.groups.size()));
    }

    double amount(double value) const { return num::roundAmount(value, m_decimals); }

    // Adds one source of one pass: every group it has, in order, into its row (made when `create`).
    void add(const std::vector<int>& groups, int source, bool period, bool create) {
        const int col = kSources[source].column;
        for (int g : groups) {
            Row* r = rowOf(g, create);
            if (!r)
                continue;
            const Passes& p = m_gathered.groups[size_t(g)].source[source];
            const Sums& s = period ? p.period : p.since;
            r->cell[col] = asQuantity(sumOf({r->cell[col], asQuantity(s.qty.value())}));
            r->cell[col + 1] = amount(r->cell[col + 1] + s.amt.value());
        }
    }
    // The stock rows' sums written over a row's stock columns.
    void write(const std::vector<int>& groups) {
        for (int g : groups) {
            const Sums& s = m_gathered.stock[size_t(g)];
            Row* r = rowOf(g, true);
            r->cell[StockQty] = asQuantity(s.qty.value());
            r->cell[StockAmt] = amount(s.amt.value());
        }
    }

    // Keeps the rows the test passes, in their order (no row is made after).
    template <class Test> void keepRows(Test keep) {
        rows.removeIf([&](const Row& r) { return !keep(r); });
        std::fill(m_rowOf.begin(), m_rowOf.end(), kUnknown);
    }

    QList<Row> rows;

private:
    static constexpr int kUnknown = -1;
    Row* rowOf(int group, bool create) {
        const int key = m_gathered.rows->of(group);
        int& row = m_rowOf[size_t(key)];
        if (row == kUnknown) {
            if (!create)
                return nullptr;
            row = int(rows.size());
            rows.append(Row{m_gathered.codes[size_t(group)], key, {}});
        }
        return &rows[row];
    }

    const Gathered& m_gathered;
    std::vector<int> m_rowOf; // by a row's first group
    int m_decimals;
};

} // namespace

QStringList PeriodSummary::captions() {
    return {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("上期数量"),
            QStringLiteral("上期金额"), QStringLiteral("入库数量"), QStringLiteral("入库金额"),
            QStringLiteral("出库数量"), QStringLiteral("出库金额"), QStringLiteral("结存数量"),
            QStringLiteral("结存金额")};
}

QList<int> PeriodSummary::widths() {
    return {100, 120, 60, 60, 60, 60, 60, 60, 60, 60};
}

TextGrid PeriodSummary::summarize(const QSqlDatabase& db, const Criteria& c, const QString& mask) {
    const Gathered gathered = readSummed(db, c);
    Builder b(gathered, num::maskDecimals(mask));
    // Since the start date, always audited lines; then the stock rows.
    for (int s = In; s <= Stocktake; ++s)
        b.add(gathered.since[s], s, false, true);
    b.write(gathered.since[Stock]);

    // The goods' names and in prices, one read: the first goods row of each row's code.
    struct Goods {
        bool found = false;
        QString name;
        double price = 0;
    };
    std::vector<Goods> goods(gathered.groups.size());
    for (sql::RowStream q(db, QStringLiteral("select bm, jm, rbdj from 货品信息表 order by seq")); q.next();) {
        const int key = gathered.rows->find(q.utf8(0));
        if (key >= 0 && !goods[size_t(key)].found)
            goods[size_t(key)] = {true, q.text(1), q.real(2)};
    }

    for (Row& r : b.rows) {
        double* v = r.cell;
        const double stockQty = v[StockQty];
        const double outQty = v[OutQty];
        v[OpenQty] = asQuantity(sumOf({stockQty, outQty, -v[InQty]}));
        double opening = 0;
        const Goods& found = goods[size_t(r.key)];
        if (stockQty != 0)
            opening = (outQty + stockQty) * v[StockAmt] / stockQty - v[InAmt];
        else if (found.found)
            opening = v[OpenQty] * found.price;
        else
            opening = v[StockAmt] + v[OutAmt] - v[InAmt];
        v[OpenAmt] = b.amount(opening);
        for (int col = InQty; col <= OutAmt; ++col)
            v[col] = 0;
    }

    // The period: goods-in only into rows there are, the other sources make theirs.
    for (int s = In; s <= Stocktake; ++s)
        b.add(gathered.period[s], s, true, s != In);

    if (c.onlyWithBusiness) {
        b.keepRows([](const Row& r) { return r.cell[InQty] != 0 || r.cell[OutQty] != 0; });
        if (b.rows.isEmpty())
            return TextGrid(captions());
    }

    for (Row& r : b.rows) {
        double* v = r.cell;
        const double stockQty = v[StockQty];
        const double unitCost = stockQty != 0 ? v[StockAmt] / stockQty : 0;
        const double closing = asQuantity(sumOf({v[OpenQty], v[InQty], -v[OutQty]}));
        v[StockQty] = closing;
        v[StockAmt] = b.amount(closing != 0 ? (v[InQty] + v[OpenQty]) * unitCost - v[OutAmt] : 0);
    }
    // A code that reads as zero is no goods.
    b.keepRows([](const Row& r) { return !r.code.isEmpty() && !TextGrid::isZeroText(r.code); });

    // The texts: a zero from 上期数量 to 出库金额 shows empty, as does a name that reads as zero.
    const int decimals = num::maskDecimals(mask);
    const auto text = [&](int col, double value) {
        return col % 2 == 0 ? num::plainNumber(value) : num::formatAmount(value, decimals);
    };
    TextGrid g(captions());
    num::ExactSum sums[Count]; // the cells' figures, each column's total rounded once
    for (const Row& r : b.rows) {
        QStringList cells;
        cells.reserve(Count);
        cells << r.code << QString();
        if (const Goods& found = goods[size_t(r.key)]; found.found && !TextGrid::isZeroText(found.name))
            cells[Name] = found.name;
        for (int col = OpenQty; col <= StockAmt; ++col) {
            sums[col].add(r.cell[col]);
            cells << (col <= OutAmt && r.cell[col] == 0 ? QString() : text(col, r.cell[col]));
        }
        g.appendRow(cells);
    }
    g.appendRow();
    QStringList total{QStringLiteral("合计"), QString()};
    for (int col = OpenQty; col <= StockAmt; ++col)
        total << (col % 2 == 0 ? sums[col].plain() : sums[col].fixed(decimals));
    g.appendRow(total);
    g.emptyZeroTexts(Name, OutAmt);
    return g;
}

QList<QStringList> PeriodSummary::stagingRows(const TextGrid& grid, int columns, const QDate& from, const QDate& to) {
    QList<QStringList> rows{grid.captions().mid(0, columns)};
    for (int r = 0; r < grid.rowCount(); ++r)
        rows << grid.row(r).mid(0, columns);
    rows << QStringList{QStringLiteral("日期从"), dates::shortDate(from),
                        QStringLiteral("   到") + dates::shortDate(to)};
    rows << QStringList{QString(), QString(), QString()};
    return rows;
}

} // namespace queries
