/*
 * Builds the 经营历程 report. gather empties the work table jylc and refills it from the goods-in,
 * goods-out, transfer and loss tables under one date, type and audit filter, then commits. It then
 * reads jylc back, optionally for one partner, and formats each amount with the set's mask. Last
 * come a blank row and a 合计 row. types lists the document types the window offers, and openerFor
 * maps a type back to the entry window that shows such a document.
 */
#include "businesshistory.h"

#include "summarytext.h"

#include "common/dates.h"
#include "common/exactsum.h"
#include "common/sql.h"

#include <QSqlQuery>

namespace queries {

using summary::number;

namespace {
// Transfer and loss have no rows in the type tables, so their names are fixed here and are tested
// by openerFor before any table lookup.
const QString kLoss = QStringLiteral("货品损耗");
const QString kTransfer = QStringLiteral("货品调库");
} // namespace

QStringList BusinessHistory::captions() {
    return {QStringLiteral("单据编号"), QStringLiteral("往来单位"), QStringLiteral("单据类型"),
            QStringLiteral("产生金额"), QStringLiteral("录单日期")};
}

QList<int> BusinessHistory::widths() {
    return {155, 150, 115, 115, 100};
}

QStringList BusinessHistory::types(const QSqlDatabase& db) {
    QStringList out{kLoss, kTransfer};
    for (QSqlQuery q = sql::exec(db, QStringLiteral("select rkdj from 入库单据类型表 order by seq")); q.next();)
        out << q.value(0).toString();
    for (QSqlQuery q = sql::exec(db, QStringLiteral("select ckdj from 出库单据类型表 order by seq")); q.next();)
        out << q.value(0).toString();
    return out;
}

BusinessHistory::Result BusinessHistory::gather(const QSqlDatabase& db, const Criteria& c, const QString& mask) {
    // Both bounds are inclusive. The same condition text and bound values are reused for all four
    // source tables.
    Bound where{QStringLiteral(" where rdrq>=? and rdrq<=?"), {dates::shortDate(c.from), dates::shortDate(c.to)}};
    summary::addEquals(where, QStringLiteral("djlx"), c.type);
    const Bound audit = summary::auditCondition(c.audit);
    where.text += audit.text;
    where.values += audit.values;

    Result result{TextGrid(captions()), {}};
    TextGrid& g = result.grid;
    sql::Transaction tx(db);
    // jylc is emptied first, so it holds only this run's documents.
    sql::run(db, QStringLiteral("delete from jylc"));
    // Only the goods-in and goods-out tables give a partner (dwjc). The transfer and loss inserts
    // leave it unset.
    for (const char* table : {"入库信息表", "出库信息表"})
        sql::run(db,
                 QStringLiteral("insert into jylc(rdrq,djbh,je,djlx,dwjc) select rdrq,djbh,hjje,djlx,dwjc from %1")
                         .arg(QString::fromUtf8(table)) +
                     where.text + QStringLiteral(" order by bh"),
                 where.values);
    for (const char* table : {"调库信息表", "损耗信息表"})
        sql::run(db,
                 QStringLiteral("insert into jylc(rdrq,djbh,je,djlx) select rdrq,djbh,hjje,djlx from %1")
                         .arg(QString::fromUtf8(table)) +
                     where.text + QStringLiteral(" order by bh"),
                 where.values);
    // Empty goods codes are set to '0000000' within the same transaction as the jylc rewrite.
    sql::run(db, QStringLiteral("update 货品信息表 set bm='0000000' where bm=''"));
    // The work table is written; reading it back needs no write lock.
    tx.commit();
    // A chosen partner leaves out transfers and losses: they carry none.
    Bound read{QStringLiteral("select djbh,dwjc,djlx,je,rdrq from jylc"), {}};
    // The partner is filtered on the read-back, not on the insert. It is a bound value rather than
    // spliced text.
    if (!c.partner.isEmpty()) {
        read.text += QStringLiteral(" where dwjc=?");
        read.values << c.partner;
    }
    // Rows are ordered by date ascending, then by document number descending, then by insertion
    // order.
    QSqlQuery q = sql::exec(db, read.text + QStringLiteral(" order by rdrq, djbh desc, seq"), read.values);
    // The total is the exact sum of the documents' amounts, rounded once to the places the rows show.
    num::ExactSum total;
    while (q.next()) {
        g.appendRow({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     num::formatAmount(q.value(3).toDouble(), mask), q.value(4).toString()});
        // The raw value is summed, not the formatted text, so the total is rounded only once.
        total.add(q.value(3));
    }
    q.finish();
    result.total = total.fixed(num::maskDecimals(mask));
    g.appendRow();
    // The total row is added before the blanking pass below. So a zero total is blanked too, as is
    // any partner, type or date cell that equals the mask.
    g.appendRow({QStringLiteral("合计"), QString(), QString(), result.total});
    // A zero amount reads exactly as the format itself.
    for (int r = 0; r < g.rowCount(); ++r)
        for (int col = 1; col <= 4; ++col)
            if (g.cell(r, col) == mask)
                g.setCell(r, col, QString());
    return result;
}

// The order matters: the two fixed types are tested first. Any other type not found among the
// goods-in types, including an unknown one, opens the goods-out window.
BusinessHistory::Opener BusinessHistory::openerFor(const QSqlDatabase& db, const QString& type) {
    if (type == kLoss)
        return {QStringLiteral("Tform_hpsh"), QStringLiteral("损耗单查询详细")};
    if (type == kTransfer)
        return {QStringLiteral("Tform_hptk"), QStringLiteral("调库单查询详细")};
    if (sql::scalar(db, QStringLiteral("select count(*) from 入库单据类型表 where rkdj=?"), {type}).toInt() > 0)
        return {QStringLiteral("Tform_hprk"), QStringLiteral("入库单查询详细")};
    return {QStringLiteral("Tform_hpck"), QStringLiteral("出库单查询详细")};
}

} // namespace queries
