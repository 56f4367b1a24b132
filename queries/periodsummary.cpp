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

// The grid being built, with the row of each code (codes compared as the database compares them).
class Builder {
public:
    Builder(const QStringList& captions, const QString& mask) : grid(captions), m_mask(mask) {}

    enum class Merge { Add, OnlyPresent, Write };

    void merge(const QSqlDatabase& db, const Bound& statement, int qtyCol, Merge how) {
        QSqlQuery q = sql::exec(db, statement.text, statement.values);
        while (q.next()) {
            const QString code = q.value(0).toString();
            const QString qty = num::plainNumber(q.value(1));
            const double amt = q.value(2).toDouble();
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

struct Pieces {
    QString code, warehouse;
};

// "select bm,sum(q),sum(a) from table where date>=? [and date<=?]" + audit + code + warehouse " group by bm".
Bound movement(const QString& table, const QString& dateColumn, const QString& sums, const PeriodSummary::Criteria& c,
               bool period, const Bound& audit, const QString& warehouseColumn) {
    Bound b{QStringLiteral("select bm,%1 from %2 where %3>=?").arg(sums, table, dateColumn),
            {dates::shortDate(c.from)}};
    if (period) {
        b.text += QStringLiteral(" and %1<=?").arg(dateColumn);
        b.values << dates::shortDate(c.to);
    }
    b.text += audit.text;
    b.values += audit.values;
    summary::addEquals(b, QStringLiteral("bm"), c.code);
    summary::addEquals(b, warehouseColumn, c.warehouse);
    b.text += QStringLiteral(" group by bm order by bm");
    return b;
}

// The five line movements and the stocktake of one pass, in the order they merge.
void movements(Builder& b, const QSqlDatabase& db, const PeriodSummary::Criteria& c, bool period) {
    const Bound audit = period ? summary::auditCondition(c.audit) : summary::auditCondition(AuditFilter::Audited);
    const QString lines = QStringLiteral("sum(sl),sum(je)");
    using M = Builder::Merge;
    b.merge(db, movement(QStringLiteral("入库信息详表"), "rdrq", lines, c, period, audit, "ckmc"), InQty,
            period ? M::OnlyPresent : M::Add);
    b.merge(db, movement(QStringLiteral("出库信息详表"), "rdrq", lines, c, period, audit, "ckmc"), OutQty, M::Add);
    b.merge(db, movement(QStringLiteral("损耗信息详表"), "rdrq", lines, c, period, audit, "ckmc"), OutQty, M::Add);
    b.merge(db, movement(QStringLiteral("调库信息详表"), "rdrq", lines, c, period, audit, "chck"), OutQty, M::Add);
    b.merge(db, movement(QStringLiteral("调库信息详表"), "rdrq", lines, c, period, audit, "shck"), InQty, M::Add);
    // Stocktake lines carry no audit state.
    b.merge(
        db,
        movement(QStringLiteral("盘点信息详表"), "pdrq", QStringLiteral("sum(sysl),sum(syje)"), c, period, {}, "ckmc"),
        InQty, M::Add);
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
    // Since the start date, always audited lines.
    movements(b, db, c, false);
    Bound stock{QStringLiteral("select bm,sum(sl),sum(je) from 库存信息表 where bm<>'00000000000'"), {}};
    summary::addEquals(stock, QStringLiteral("bm"), c.code);
    summary::addEquals(stock, QStringLiteral("ckmc"), c.warehouse);
    stock.text += QStringLiteral(" group by bm order by bm");
    b.merge(db, stock, StockQty, Builder::Merge::Write);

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

    movements(b, db, c, true);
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
