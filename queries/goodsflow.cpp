#include "goodsflow.h"

#include "summarytext.h"

#include "common/dates.h"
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

// The five gathering statements of one work table: goods in, goods out, transfer out, transfer in, loss, in this
// order, so that a transfer's out row is written before its in row.
void gather(const QSqlDatabase& db, const QString& table, const GoodsFlowLedger::Criteria& c, bool period) {
    sql::exec(db, QStringLiteral("delete from %1").arg(table));
    const QString in = QStringLiteral("insert into %1(bm,jm,dw,rdrq,ckmc,djbh,djlx,zy,rksl,rkdj,rkje) ").arg(table);
    const QString out = QStringLiteral("insert into %1(bm,jm,dw,rdrq,ckmc,djbh,djlx,zy,cksl,ckdj,ckje) ").arg(table);
    const auto run = [&](const QString& insert, const QString& from, const QString& warehouseColumn,
                         const QString& price) {
        QString statement = insert + QStringLiteral("select bm,jm,dw,rdrq,%1,djbh,djlx,zy,sl,%2,je from %3 where bm=?")
                                         .arg(warehouseColumn, price, from);
        QVariantList values{c.code};
        if (!c.warehouse.isEmpty()) {
            statement += QStringLiteral(" and %1=?").arg(warehouseColumn);
            values << c.warehouse;
        }
        statement += QStringLiteral(" and rdrq>=?");
        values << dates::shortDate(c.from);
        if (period) {
            statement += QStringLiteral(" and rdrq<=?");
            values << dates::shortDate(c.to);
        }
        sql::exec(db, statement + QStringLiteral(" order by bh"), values);
    };
    run(in, QStringLiteral("入库信息详表"), QStringLiteral("ckmc"), QStringLiteral("jhdj"));
    run(out, QStringLiteral("出库信息详表"), QStringLiteral("ckmc"), QStringLiteral("chdj"));
    run(out, QStringLiteral("调库信息详表"), QStringLiteral("chck"), QStringLiteral("jhdj"));
    run(in, QStringLiteral("调库信息详表"), QStringLiteral("shck"), QStringLiteral("jhdj"));
    run(out, QStringLiteral("损耗信息详表"), QStringLiteral("ckmc"), QStringLiteral("jhdj"));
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

int GoodsFlowLedger::ledgerRows(const QSqlDatabase& db) {
    return sql::scalar(db, QStringLiteral("select count(*) from 物品流向信息表")).toInt();
}

TextGrid GoodsFlowLedger::build(const QSqlDatabase& db, const Criteria& c) {
    TextGrid grid(captions());
    sql::Transaction tx(db);
    gather(db, QStringLiteral("物品流向信息表"), c, true);
    gather(db, QStringLiteral("物品流向信息表1"), c, false);

    // Opening row: the first stock row's price (or the in price), the current stock less what moved since.
    Bound stock{QStringLiteral(" where bm=?"), {c.code}};
    summary::addEquals(stock, QStringLiteral("ckmc"), c.warehouse);
    const QVariant firstPrice = sql::scalar(
        db, QStringLiteral("select pjdj from 库存信息表") + stock.text + QStringLiteral(" order by seq limit 1"),
        stock.values);
    const double price = firstPrice.isValid() ? firstPrice.toDouble() : number(c.inPrice);
    QSqlQuery since =
        sql::exec(db, QStringLiteral("select sum(rksl),sum(rkje),sum(cksl),sum(ckje) from 物品流向信息表1"));
    since.next();
    const double sinceIn = since.value(0).toDouble();
    const double sinceOut = since.value(2).toDouble();
    since.finish();
    const double stockQty =
        sql::scalar(db, QStringLiteral("select sum(sl) from 库存信息表") + stock.text, stock.values).toDouble();
    const int opening = grid.appendRow();
    grid.setCell(opening, Date, dates::shortDate(c.from));
    grid.setCell(opening, Summary, QStringLiteral("上期结余"));
    grid.setCell(opening, Qty, num::plainNumber(stockQty - sinceIn + sinceOut));
    grid.setCell(opening, Price, num::formatAmount(price, kFixed));
    grid.setCell(opening, Amt,
                 num::formatAmount(number(grid.cell(opening, Qty)) * number(grid.cell(opening, Price)), kFixed));

    // Ledger rows by date, a day's higher number first, ties in the order written.
    QSqlQuery lines = sql::exec(db, QStringLiteral("select rdrq,djbh,djlx,ckmc,zy,rksl,rkdj,rkje,cksl,ckdj,ckje "
                                                   "from 物品流向信息表 order by rdrq, djbh desc, seq"));
    while (lines.next())
        grid.appendRow({lines.value(0).toString(), lines.value(1).toString(), lines.value(2).toString(),
                        lines.value(3).toString(), lines.value(4).toString(), asRendered(lines.value(5)),
                        asRendered(lines.value(6)), fixed(lines.value(7)), asRendered(lines.value(8)),
                        asRendered(lines.value(9)), fixed(lines.value(10))});
    lines.finish();

    // Running balance: a receipt adds its amount, an issue takes value out at the price of the row above.
    for (int r = opening + 1; r < grid.rowCount(); ++r) {
        const double outQty = number(grid.cell(r, OutQty));
        grid.setCell(r, Qty, num::plainNumber(number(grid.cell(r - 1, Qty)) + number(grid.cell(r, InQty)) - outQty));
        grid.setCell(r, Amt,
                     num::plainNumber(number(grid.cell(r - 1, Amt)) + number(grid.cell(r, InAmt)) -
                                      outQty * number(grid.cell(r - 1, Price))));
        grid.setCell(r, Price,
                     grid.cell(r, Qty) != QStringLiteral("0")
                         ? num::formatAmount(number(grid.cell(r, Amt)) / number(grid.cell(r, Qty)), kFixed)
                         : QStringLiteral("0"));
    }
    for (int r = opening + 1; r < grid.rowCount(); ++r)
        for (int col = InQty; col <= Amt; ++col)
            if (grid.cell(r, col) == QStringLiteral("0") || grid.cell(r, col) == kFixed)
                grid.setCell(r, col, QString());

    // Write-back of the finished ledger, the opening row first; an empty number cell is NULL.
    sql::exec(db, QStringLiteral("delete from 物品流向信息表"));
    sql::Prepared insert(db,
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
