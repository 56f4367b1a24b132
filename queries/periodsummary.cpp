#include "periodsummary.h"

#include "summarytext.h"

#include "common/dates.h"
#include "common/sql.h"

#include <QHash>
#include <QSqlQuery>

namespace queries {

using summary::codeKey;
using summary::number;

namespace {

enum Col { Code = 0, Name, OpenQty, OpenAmt, InQty, InAmt, OutQty, OutAmt, StockQty, StockAmt, Count };

// One code's quantity and amount sums of one source, as the database gave them (NULL when every value was).
struct Sums {
    QString code;
    QVariant qty, amt;
};

// The grid being built, with the row of each code (codes compared as the database compares them).
class Builder {
public:
    Builder(const QStringList& captions, const QString& mask) : grid(captions), m_mask(mask) {}

    enum class Merge { Add, OnlyPresent, Write };

    void merge(const QList<Sums>& sums, int qtyCol, Merge how) {
        for (const Sums& s : sums) {
            const QString& code = s.code;
            const QString qty = num::plainNumber(s.qty);
            const double amt = s.amt.toDouble();
            int r = m_rows.value(codeKey(code), -1);
            if (r < 0) {
                if (how == Merge::OnlyPresent)
                    continue;
                r = grid.appendRow({code, QString(), QString(), QString(), QStringLiteral("0"), QStringLiteral("0"),
                                    QStringLiteral("0"), QStringLiteral("0")});
                m_rows.insert(codeKey(code), r);
                grid.setCell(r, qtyCol, qty);
                grid.setCell(r, qtyCol + 1, num::formatAmount(amt, m_mask));
            } else if (how == Merge::Write) {
                grid.setCell(r, qtyCol, qty);
                grid.setCell(r, qtyCol + 1, num::formatAmount(amt, m_mask));
            } else {
                grid.setCell(r, qtyCol, num::plainNumber(number(grid.cell(r, qtyCol)) + number(qty)));
                grid.setCell(r, qtyCol + 1, num::formatAmount(number(grid.cell(r, qtyCol + 1)) + amt, m_mask));
            }
        }
    }

    void fillEmpty(int r, int first, int last) {
        for (int c = first; c <= last; ++c)
            if (grid.cell(r, c).isEmpty())
                grid.setCell(r, c, QStringLiteral("0"));
    }

    // Removes the rows the test picks; the rest keep their order.
    template <class Test> void removeRows(Test drop) {
        TextGrid kept(grid.captions());
        m_rows.clear();
        for (int r = 0; r < grid.rowCount(); ++r)
            if (!drop(r))
                m_rows.insert(codeKey(grid.cell(r, Code)), kept.appendRow(grid.row(r)));
        grid = kept;
    }

    TextGrid grid;

private:
    QString m_mask;
    QHash<QString, int> m_rows;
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
            b.text += t.audited ? QStringLiteral("case when shbz=? then 1 end a,") : QStringLiteral("1 a,");
            if (t.audited)
                b.values << QStringLiteral("已审核");
            b.text += QStringLiteral("case when %1<=?").arg(date);
            b.values << to;
            if (t.audited) {
                b.text += audit.text;
                b.values += audit.values;
            }
            b.text += QStringLiteral(" then 1 end p from %1 where %2>=?").arg(QString::fromUtf8(t.table), date);
            b.values << from;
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
    Builder b(captions(), mask);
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

    TextGrid& g = b.grid;
    for (int r = 0; r < g.rowCount(); ++r) {
        b.fillEmpty(r, Name, StockAmt);
        const double stockQty = number(g.cell(r, StockQty));
        const double outQty = number(g.cell(r, OutQty));
        g.setCell(r, OpenQty, num::plainNumber(stockQty + outQty - number(g.cell(r, InQty))));
        double opening = 0;
        const auto found = goods.constFind(codeKey(g.cell(r, Code)));
        if (stockQty != 0)
            opening = (outQty + stockQty) * number(g.cell(r, StockAmt)) / stockQty - number(g.cell(r, InAmt));
        else if (found != goods.constEnd())
            opening = number(g.cell(r, OpenQty)) * found->second;
        else
            opening = number(g.cell(r, StockAmt)) + number(g.cell(r, OutAmt)) - number(g.cell(r, InAmt));
        g.setCell(r, OpenAmt, num::formatAmount(opening, mask));
        for (int col = InQty; col <= OutAmt; ++col)
            g.setCell(r, col, QStringLiteral("0"));
    }

    movements(b, passes.period, true);
    for (int r = 0; r < g.rowCount(); ++r)
        if (const auto found = goods.constFind(codeKey(g.cell(r, Code))); found != goods.constEnd())
            g.setCell(r, Name, found->first);

    if (c.onlyWithBusiness) {
        g.emptyZeroTexts(Name, OutAmt);
        b.removeRows([&g](int r) { return g.cell(r, InQty).isEmpty() && g.cell(r, OutQty).isEmpty(); });
        for (int r = 0; r < g.rowCount(); ++r)
            b.fillEmpty(r, Name, OutAmt);
        if (g.rowCount() == 0)
            return g;
    }

    for (int r = 0; r < g.rowCount(); ++r) {
        b.fillEmpty(r, Name, StockAmt);
        const double stockQty = number(g.cell(r, StockQty));
        const double unitCost = stockQty != 0 ? number(g.cell(r, StockAmt)) / stockQty : 0;
        const double openQty = number(g.cell(r, OpenQty));
        const double inQty = number(g.cell(r, InQty));
        const double closing = openQty + inQty - number(g.cell(r, OutQty));
        g.setCell(r, StockQty, num::plainNumber(closing));
        const QString closingQty = g.cell(r, StockQty);
        g.setCell(r, StockAmt,
                  num::formatAmount(
                      number(closingQty) != 0 ? (inQty + openQty) * unitCost - number(g.cell(r, OutAmt)) : 0, mask));
    }
    g.emptyZeroTexts(Code, OutAmt);
    b.removeRows([&g](int r) { return g.cell(r, Code).isEmpty(); });
    double sums[Count] = {};
    for (int r = 0; r < g.rowCount(); ++r) {
        b.fillEmpty(r, Name, OutAmt);
        for (int col = OpenQty; col <= StockAmt; ++col)
            sums[col] += number(g.cell(r, col));
    }
    g.appendRow();
    QStringList total{QStringLiteral("合计"), QString()};
    for (int col = OpenQty; col <= StockAmt; ++col)
        total << (col % 2 == 0 ? num::plainNumber(sums[col]) : num::formatAmount(sums[col], mask));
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
