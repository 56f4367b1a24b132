#include "goodsflow.h"

#include "summarytext.h"

#include "common/dates.h"
#include "common/exactsum.h"
#include "common/periodstamp.h"
#include "common/sql.h"

#include <QSqlQuery>

namespace queries {

using summary::number;

namespace {

enum Col {
    Date = 0,
    Number,
    Type,
    Warehouse,
    Summary,
    InQty,
    InPrice,
    InAmt,
    OutQty,
    OutPrice,
    OutAmt,
    Qty,
    Price,
    Amt
};

const QString kFixed = QStringLiteral("0.00");

// The line tables of the ledger in the order a goods' rows are written: goods in, goods out, transfer out,
// transfer in, loss, so that a transfer's out row comes before its in row.
struct FlowSource {
    const char* table;
    const char* warehouse; // the column that names the warehouse of the row
    const char* price;
    bool in;
};

const FlowSource kFlow[] = {
    {"入库信息详表", "ckmc", "jhdj", true},  {"出库信息详表", "ckmc", "chdj", false},
    {"调库信息详表", "chck", "jhdj", false}, {"调库信息详表", "shck", "jhdj", true},
    {"损耗信息详表", "ckmc", "jhdj", false},
};

// " from <table> where bm=? [and <warehouse>=?] and rdrq>=? [and rdrq<=?]" with its values.
Bound sourceRows(const FlowSource& s, const GoodsFlowLedger::Criteria& c, bool period) {
    Bound b{QStringLiteral(" from %1 where bm=?").arg(QString::fromUtf8(s.table)), {c.code}};
    if (!c.warehouse.isEmpty()) {
        b.text += QStringLiteral(" and %1=?").arg(QLatin1String(s.warehouse));
        b.values << c.warehouse;
    }
    b.text += QStringLiteral(" and rdrq>=?");
    b.values << dates::shortDate(c.from);
    if (period) {
        b.text += QStringLiteral(" and rdrq<=?");
        b.values << dates::shortDate(c.to);
    }
    return b;
}

// The work table of the movements since the start date: emptied and refilled in the order written.
void gatherSince(const QSqlDatabase& db, const GoodsFlowLedger::Criteria& c) {
    const QString table = QStringLiteral("物品流向信息表1");
    sql::run(db, QStringLiteral("delete from %1").arg(table));
    for (const FlowSource& s : kFlow) {
        const Bound rows = sourceRows(s, c, false);
        sql::run(db,
                 QStringLiteral("insert into %1(bm,jm,dw,rdrq,ckmc,djbh,djlx,zy,%2sl,%2dj,%2je) "
                                "select bm,jm,dw,rdrq,%3,djbh,djlx,zy,sl,%4,je")
                         .arg(table, s.in ? QStringLiteral("rk") : QStringLiteral("ck"), QLatin1String(s.warehouse),
                              QLatin1String(s.price)) +
                     rows.text + QStringLiteral(" order by bh"),
                 rows.values);
    }
}

// Quantities in and out since the start date.
QPair<double, double> movedSince(const QSqlDatabase& db, const GoodsFlowLedger::Criteria& c) {
    Bound all{QStringLiteral("select %1,%2 from (")
                  .arg(sql::exactSum(db, QStringLiteral("i")), sql::exactSum(db, QStringLiteral("o"))),
              {}};
    for (const FlowSource& s : kFlow) {
        const Bound rows = sourceRows(s, c, false);
        if (!all.values.isEmpty())
            all.text += QStringLiteral(" union all ");
        all.text += (s.in ? QStringLiteral("select sl i,null o") : QStringLiteral("select null i,sl o")) + rows.text;
        all.values += rows.values;
    }
    QSqlQuery q = sql::exec(db, all.text + QStringLiteral(") t"), all.values);
    q.next();
    return {q.value(0).toDouble(), q.value(1).toDouble()};
}

// The period's rows by date, a day's higher number first, ties in the order written.
QSqlQuery periodRows(const QSqlDatabase& db, const GoodsFlowLedger::Criteria& c) {
    Bound all{QStringLiteral("select rdrq,djbh,djlx,ckmc,zy,rksl,rkdj,rkje,cksl,ckdj,ckje from ("), {}};
    int n = 0;
    for (const FlowSource& s : kFlow) {
        const Bound rows = sourceRows(s, c, true);
        if (n > 0)
            all.text += QStringLiteral(" union all ");
        const QString figures = s.in ? QStringLiteral("sl rksl,%1 rkdj,je rkje,null cksl,null ckdj,null ckje")
                                     : QStringLiteral("null rksl,null rkdj,null rkje,sl cksl,%1 ckdj,je ckje");
        all.text += QStringLiteral("select rdrq,djbh,djlx,%1 ckmc,zy,").arg(QLatin1String(s.warehouse)) +
                    figures.arg(QLatin1String(s.price)) + QStringLiteral(",%1 src,bh").arg(n++) + rows.text;
        all.values += rows.values;
    }
    return sql::exec(db, all.text + QStringLiteral(") t order by rdrq, djbh desc, src, bh"), all.values);
}

QString asRendered(const QVariant& v) {
    return v.isNull() ? QString() : num::plainNumber(v);
}

QString fixed(const QVariant& v) {
    return v.isNull() ? QString() : num::formatAmount(v.toDouble(), kFixed);
}

} // namespace

QStringList GoodsFlowLedger::captions() {
    return {QStringLiteral("   录单日期"),
            QStringLiteral("           单据编号"),
            QStringLiteral("   单据类型"),
            QStringLiteral("   仓库名称"),
            QStringLiteral("               摘       要"),
            QStringLiteral(" 入库数量"),
            QStringLiteral(" 入库单价"),
            QStringLiteral("  入库金额"),
            QStringLiteral(" 出库数量"),
            QStringLiteral(" 出库单价"),
            QStringLiteral("  出库金额"),
            QStringLiteral(" 结存数量"),
            QStringLiteral(" 结存单价"),
            QStringLiteral("  结存金额")};
}

QList<int> GoodsFlowLedger::widths() {
    return {70, 120, 80, 80, 150, 55, 55, 55, 55, 55, 55, 55, 55, 55};
}

void GoodsFlowLedger::stampPeriod(const QSqlDatabase& db, const QDate& from, const QDate& to) {
    PeriodStamp::write(db, dates::shortDate(from), dates::shortDate(to));
}

TextGrid GoodsFlowLedger::build(const QSqlDatabase& db, const Criteria& c) {
    TextGrid grid(captions());
    // The balances are decimal sums of the figures as the rows show them, so that no binary remainder shows.
    const auto decimalSum = [](std::initializer_list<double> terms) {
        num::ExactSum sum;
        for (const double t : terms)
            sum += t;
        return sum.totalText(-1);
    };

    // Opening row: the first stock row's price (or the in price), the current stock less what moved since.
    Bound stock{QStringLiteral(" where bm=?"), {c.code}};
    summary::addEquals(stock, QStringLiteral("ckmc"), c.warehouse);
    const QVariant firstPrice = sql::scalar(
        db, QStringLiteral("select pjdj from 库存信息表") + stock.text + QStringLiteral(" order by seq limit 1"),
        stock.values);
    const double price = firstPrice.isValid() ? firstPrice.toDouble() : number(c.inPrice);
    const auto [sinceIn, sinceOut] = movedSince(db, c);
    const double stockQty =
        sql::scalar(
            db, QStringLiteral("select %1 from 库存信息表").arg(sql::exactSum(db, QStringLiteral("sl"))) + stock.text,
            stock.values)
            .toDouble();
    const int opening = grid.appendRow();
    grid.setCell(opening, Date, dates::shortDate(c.from));
    grid.setCell(opening, Summary, QStringLiteral("上期结余"));
    grid.setCell(opening, Qty, decimalSum({stockQty, -sinceIn, sinceOut}));
    grid.setCell(opening, Price, num::formatAmount(price, kFixed));
    grid.setCell(opening, Amt,
                 num::formatAmount(number(grid.cell(opening, Qty)) * number(grid.cell(opening, Price)), kFixed));

    // Ledger rows by date, a day's higher number first, ties in the order written.
    QSqlQuery lines = periodRows(db, c);
    while (lines.next())
        grid.appendRow({lines.value(0).toString(), lines.value(1).toString(), lines.value(2).toString(),
                        lines.value(3).toString(), lines.value(4).toString(), asRendered(lines.value(5)),
                        asRendered(lines.value(6)), fixed(lines.value(7)), asRendered(lines.value(8)),
                        asRendered(lines.value(9)), fixed(lines.value(10))});
    lines.finish();

    // Running balance: a receipt adds its amount, an issue takes value out at the price of the row above.
    for (int r = opening + 1; r < grid.rowCount(); ++r) {
        const double outQty = number(grid.cell(r, OutQty));
        grid.setCell(r, Qty, decimalSum({number(grid.cell(r - 1, Qty)), number(grid.cell(r, InQty)), -outQty}));
        grid.setCell(r, Amt,
                     decimalSum({number(grid.cell(r - 1, Amt)), number(grid.cell(r, InAmt)),
                                 -(outQty * number(grid.cell(r - 1, Price)))}));
        grid.setCell(r, Price,
                     grid.cell(r, Qty) != QStringLiteral("0")
                         ? num::formatAmount(number(grid.cell(r, Amt)) / number(grid.cell(r, Qty)), kFixed)
                         : QStringLiteral("0"));
    }
    for (int r = opening + 1; r < grid.rowCount(); ++r)
        for (int col = InQty; col <= Amt; ++col)
            if (grid.cell(r, col) == QStringLiteral("0") || grid.cell(r, col) == kFixed)
                grid.setCell(r, col, QString());

    // The work tables in one short transaction at the end: the movements since the start date, and the finished
    // ledger, the opening row first (an empty number cell is NULL).
    sql::Transaction tx(db);
    gatherSince(db, c);
    sql::run(db, QStringLiteral("delete from 物品流向信息表"));
    sql::Statement insert(db,
                          QStringLiteral("insert into 物品流向信息表(bm,jm,dw,rdrq,djbh,djlx,ckmc,zy,rksl,rkdj,rkje,"
                                         "cksl,ckdj,ckje,kcsl,kcdj,kcje) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int r = 0; r < grid.rowCount(); ++r) {
        QVariantList values{c.code, c.name, c.unit};
        for (int col = Date; col <= Summary; ++col)
            values << grid.cell(r, col);
        for (int col = InQty; col <= Amt; ++col) {
            const QString t = grid.cell(r, col);
            values << (t.isEmpty() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(number(t)));
        }
        insert.run(values);
    }
    tx.commit();
    return grid;
}

} // namespace queries
