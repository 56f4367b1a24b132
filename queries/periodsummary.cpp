#include "periodsummary.h"

#include "summarytext.h"

#include "common/dates.h"
#include "common/sql.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace queries {

using summary::codeKey;

namespace {

enum Col { Code = 0, Name, OpenQty, OpenAmt, InQty, InAmt, OutQty, OutAmt, StockQty, StockAmt, Count };

// One code's quantity and amount sums of one source, as the database gave them (NULL when every value was).
struct Sums {
    QString code;
    QVariant qty, amt;
};

// The grid's figures are kept as the numbers their texts would read back as: a quantity as its shortest text of
// 15 significant digits, an amount rounded to the set's format each time a cell takes one. The texts are made once
// at the end.

// The number of num::plainNumber(value).
double asQuantity(double value) {
    if (value == 0 || !std::isfinite(value))
        return 0;
    // A whole number below 10^15 reads back as itself.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return value;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    return std::strtod(buf, nullptr);
}

struct Row {
    QString code;
    double cell[Count] = {}; // OpenQty … StockAmt
};

// The rows being built, in the order their codes first came, with the row of each code (codes compared as the
// database compares them).
class Builder {
public:
    explicit Builder(int decimals) : m_decimals(decimals) {}

    enum class Merge { Add, OnlyPresent, Write };

    double amount(double value) const { return num::roundAmount(value, m_decimals); }

    void merge(const QList<Sums>& sums, int qtyCol, Merge how) {
        for (const Sums& s : sums) {
            const double qty = s.qty.isNull() ? 0 : asQuantity(s.qty.toDouble());
            const double amt = s.amt.toDouble();
            const QString key = codeKey(s.code);
            auto found = m_index.constFind(key);
            if (found == m_index.constEnd()) {
                if (how == Merge::OnlyPresent)
                    continue;
                m_index.insert(key, int(rows.size()));
                // A new row takes the sums as they are.
                rows.append(Row{s.code, {}});
                Row& r = rows.last();
                r.cell[qtyCol] = qty;
                r.cell[qtyCol + 1] = amount(amt);
                continue;
            }
            Row& r = rows[*found];
            if (how == Merge::Write) {
                r.cell[qtyCol] = qty;
                r.cell[qtyCol + 1] = amount(amt);
            } else {
                r.cell[qtyCol] = asQuantity(r.cell[qtyCol] + qty);
                r.cell[qtyCol + 1] = amount(r.cell[qtyCol + 1] + amt);
            }
        }
    }

    // Keeps the rows the test passes, in their order.
    template <class Test> void keepRows(Test keep) {
        QList<Row> kept;
        m_index.clear();
        for (const Row& r : rows)
            if (keep(r)) {
                m_index.insert(codeKey(r.code), int(kept.size()));
                kept.append(r);
            }
        rows = kept;
    }

    QList<Row> rows;

private:
    int m_decimals;
    QHash<QString, int> m_index;
};

// Where the movements come from, in the order they merge into the grid.
enum Source { In = 0, Out, Loss, TransferOut, TransferIn, Stocktake, Stock, Sources };

struct SourceTable {
    const char* table;
    const char* date;      // empty for the stock rows
    const char* quantity;  // the summed columns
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

// The sums per code of every source, for the two passes: since the start date (audited lines) and the period
// (lines of the chosen audit state). Stock rows count in the first pass only.
struct Passes {
    QList<Sums> since[Sources];
    QList<Sums> period[Sources];
};

// One grouped statement over every source: each line is read once, the period and the audit state are conditions
// inside the sums, and the small grouped result comes back ordered by code.
Passes readPasses(const QSqlDatabase& db, const PeriodSummary::Criteria& c) {
    const QString from = dates::shortDate(c.from);
    const QString to = dates::shortDate(c.to);
    const Bound audit = summary::auditCondition(c.audit);
    Bound b{QStringLiteral("select bm,src,count(a),sum(case when a=1 then q end),sum(case when a=1 then m end),"
                           "count(p),sum(case when p=1 then q end),sum(case when p=1 then m end) from ("),
            {}};
    for (int s = 0; s < Sources; ++s) {
        const SourceTable& t = kSources[s];
        const QString date = QString::fromLatin1(t.date);
        if (s > 0)
            b.text += QStringLiteral(" union all ");
        b.text += QStringLiteral("select bm,%1 src,%2 q,%3 m,").arg(s).arg(QLatin1String(t.quantity),
                                                                         QLatin1String(t.amount));
        if (s == Stock) {
            b.text += QStringLiteral("1 a,null p from 库存信息表 where bm<>'00000000000'");
        } else {
            // With audited lines asked for, both passes read audited lines only: the others are not read at all.
            const bool auditState = t.audited && c.audit != AuditFilter::Audited;
            if (auditState) {
                b.text += QStringLiteral("case when shbz=? then 1 end a,");
                b.values << QStringLiteral("已审核");
            } else {
                b.text += QStringLiteral("1 a,");
            }
            b.text += QStringLiteral("case when %1<=?").arg(date);
            b.values << to;
            if (auditState) {
                b.text += audit.text;
                b.values += audit.values;
            }
            b.text += QStringLiteral(" then 1 end p from %1 where %2>=?").arg(QString::fromUtf8(t.table), date);
            b.values << from;
            if (t.audited && !auditState) {
                b.text += QStringLiteral(" and shbz=?");
                b.values << QStringLiteral("已审核");
            }
        }
        summary::addEquals(b, QStringLiteral("bm"), c.code);
        summary::addEquals(b, QString::fromLatin1(t.warehouse), c.warehouse);
    }
    b.text += QStringLiteral(") t group by bm,src order by bm,src");

    Passes out;
    for (QSqlQuery q = sql::exec(db, b.text, b.values); q.next();) {
        const int s = q.value(1).toInt();
        if (s < 0 || s >= Sources)
            continue;
        const QString code = q.value(0).toString();
        if (q.value(2).toLongLong() > 0)
            out.since[s].append({code, q.value(3), q.value(4)});
        if (q.value(5).toLongLong() > 0)
            out.period[s].append({code, q.value(6), q.value(7)});
    }
    return out;
}

// The five line movements and the stocktake of one pass, in the order they merge.
void movements(Builder& b, const QList<Sums> (&sums)[Sources], bool period) {
    using M = Builder::Merge;
    for (int s = In; s <= Stocktake; ++s)
        b.merge(sums[s], kSources[s].column, s == In && period ? M::OnlyPresent : M::Add);
}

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
    Builder b(num::maskDecimals(mask));
    const Passes passes = readPasses(db, c);
    // Since the start date, always audited lines.
    movements(b, passes.since, false);
    b.merge(passes.since[Stock], StockQty, Builder::Merge::Write);

    // The goods' names and in prices, one read.
    QHash<QString, QPair<QString, double>> goods;
    for (QSqlQuery q = sql::exec(db, QStringLiteral("select bm, jm, rbdj from 货品信息表 order by seq")); q.next();) {
        const QString k = codeKey(q.value(0).toString());
        if (!goods.contains(k))
            goods.insert(k, {q.value(1).toString(), q.value(2).toDouble()});
    }

    for (Row& r : b.rows) {
        double* v = r.cell;
        const double stockQty = v[StockQty];
        const double outQty = v[OutQty];
        v[OpenQty] = asQuantity(stockQty + outQty - v[InQty]);
        double opening = 0;
        const auto found = goods.constFind(codeKey(r.code));
        if (stockQty != 0)
            opening = (outQty + stockQty) * v[StockAmt] / stockQty - v[InAmt];
        else if (found != goods.constEnd())
            opening = v[OpenQty] * found->second;
        else
            opening = v[StockAmt] + v[OutAmt] - v[InAmt];
        v[OpenAmt] = b.amount(opening);
        for (int col = InQty; col <= OutAmt; ++col)
            v[col] = 0;
    }

    movements(b, passes.period, true);

    if (c.onlyWithBusiness) {
        b.keepRows([](const Row& r) { return r.cell[InQty] != 0 || r.cell[OutQty] != 0; });
        if (b.rows.isEmpty())
            return TextGrid(captions());
    }

    for (Row& r : b.rows) {
        double* v = r.cell;
        const double stockQty = v[StockQty];
        const double unitCost = stockQty != 0 ? v[StockAmt] / stockQty : 0;
        const double closing = asQuantity(v[OpenQty] + v[InQty] - v[OutQty]);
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
    double sums[Count] = {};
    for (const Row& r : b.rows) {
        QStringList cells{r.code, QString()};
        if (const auto found = goods.constFind(codeKey(r.code));
            found != goods.constEnd() && !TextGrid::isZeroText(found->first))
            cells[Name] = found->first;
        for (int col = OpenQty; col <= StockAmt; ++col) {
            sums[col] += r.cell[col];
            cells << (col <= OutAmt && r.cell[col] == 0 ? QString() : text(col, r.cell[col]));
        }
        g.appendRow(cells);
    }
    g.appendRow();
    QStringList total{QStringLiteral("合计"), QString()};
    for (int col = OpenQty; col <= StockAmt; ++col)
        total << text(col, sums[col]);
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

std::optional<int> PeriodSummary::printColumns(const QString& text, int low, int high) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

} // namespace queries
