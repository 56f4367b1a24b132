#include "stockposting.h"

#include "common/number.h"
#include "common/schema.h"
#include "common/sql.h"

#include <QHash>

namespace documents {
namespace {

const QString stockTable = QStringLiteral("库存信息表");
const QString lentTable = QStringLiteral("借货统计表");

stock::Row readRow(const QSqlDatabase& db, const QString& table, const QString& keyColumn, const QString& key,
                   const QString& code)
{
    const auto rows = sql::rows(db,
                                QStringLiteral("SELECT sl, je, pjdj FROM %1 WHERE %2=? AND bm=? ORDER BY seq LIMIT 1")
                                    .arg(table, keyColumn),
                                {key, code});
    if (rows.isEmpty())
        return {};
    const QSqlRecord& r = rows.first();
    return {true, r.value(0).toDouble(), r.value(1).toDouble(), r.value(2).toDouble()};
}

// Writes a row's figures back: the first row of the key, or a new row with the line's names.
void writeRow(const QSqlDatabase& db, const QString& table, const QString& keyColumn, const QString& key,
              const PostingLine& line, const stock::Row& before, const stock::Row& after)
{
    if (!after.exists)
        return;
    const QVariantMap figures{{"sl", after.sl}, {"je", after.je}, {"pjdj", after.pjdj}};
    if (before.exists) {
        const QVariant seq = sql::scalar(
            db, QStringLiteral("SELECT seq FROM %1 WHERE %2=? AND bm=? ORDER BY seq LIMIT 1").arg(table, keyColumn),
            {key, line.bm});
        sql::updateWhere(db, table, figures, {{"seq", seq}});
        return;
    }
    QVariantMap row = figures;
    row.insert(keyColumn, key);
    row.insert("bm", line.bm);
    row.insert("jm", line.jm);
    row.insert("xh", line.xh);
    row.insert("gg", line.gg);
    row.insert("dw", line.dw);
    sql::insertRow(db, table, row);
}

double inPrice(const QSqlDatabase& db, const QString& code)
{
    const QVariant v =
        sql::scalar(db, QStringLiteral("SELECT rbdj FROM 货品信息表 WHERE bm=? ORDER BY seq LIMIT 1"), {code});
    return v.isValid() ? v.toDouble() : 0;
}

template <typename Step> void onStock(const QSqlDatabase& db, const QString& warehouse, const PostingLine& line, Step step)
{
    const stock::Row before = readRow(db, stockTable, QStringLiteral("ckmc"), warehouse, line.bm);
    writeRow(db, stockTable, QStringLiteral("ckmc"), warehouse, line, before, step(before));
}

QString orderOf(const DocumentKind& kind)
{
    return kind.orderedLines ? QStringLiteral("bh") : QStringLiteral("seq");
}

} // namespace

bool stockCheckRequired(const QString& fkc)
{
    return fkc != QLatin1String("true");
}

stock::Row StockPosting::readStock(const QSqlDatabase& db, const QString& warehouse, const QString& code)
{
    return readRow(db, stockTable, QStringLiteral("ckmc"), warehouse, code);
}

stock::Row StockPosting::readLent(const QSqlDatabase& db, const QString& partner, const QString& code)
{
    return readRow(db, lentTable, QStringLiteral("dwjc"), partner, code);
}

QString StockPosting::checkStock(const QSqlDatabase& db, const DocumentKind& kind, const QList<PostingLine>& lines)
{
    if (kind.checkEnding.isEmpty())
        return {};
    QHash<QPair<QString, QString>, double> wanted;
    for (const PostingLine& line : lines) {
        const stock::Row row = readStock(db, line.warehouse, line.bm);
        if (!row.exists)
            return QStringLiteral("仓库【%1】中,没有货品【%2】的信息,").arg(line.warehouse, line.jm) + kind.checkEnding;
        // Keys as the database compares them: two lines of one goods draw on one row.
        const QPair<QString, QString> key{line.warehouse.toLower(), line.bm.toLower()};
        wanted[key] = stock::round15(wanted.value(key) + stock::round15(line.sl));
        if (stock::round15(row.sl) < wanted.value(key))
            return QStringLiteral("仓库【%1】中,货品【%2】的数量仅为【%3】,数量不够，")
                       .arg(line.warehouse, line.jm, num::plainNumber(row.sl)) +
                   kind.checkEnding;
    }
    return {};
}

void StockPosting::applyLines(const QSqlDatabase& db, const DocumentKind& kind, const QList<PostingLine>& lines,
                              const stock::Precision& p)
{
    for (const PostingLine& line : lines) {
        switch (kind.step) {
        case StockStep::Receipt:
            onStock(db, line.warehouse, line, [&](stock::Row r) { return stock::receipt(r, line.sl, line.je, p); });
            break;
        case StockStep::Issue:
            onStock(db, line.warehouse, line, [&](stock::Row r) { return stock::issue(r, line.sl, line.je, p); });
            break;
        case StockStep::ReturnedReceipt: {
            const double price = inPrice(db, line.bm);
            onStock(db, line.warehouse, line,
                    [&](stock::Row r) { return stock::returnedReceipt(r, line.sl, price, p); });
            break;
        }
        case StockStep::Removal:
            onStock(db, line.warehouse, line, [&](stock::Row r) { return stock::removal(r, line.sl, p); });
            break;
        case StockStep::Transfer:
            onStock(db, line.warehouse, line, [&](stock::Row r) { return stock::issue(r, line.sl, line.je, p); });
            onStock(db, line.target, line, [&](stock::Row r) { return stock::receipt(r, line.sl, line.je, p); });
            break;
        }
        if (kind.lent == LentStep::None)
            continue;
        const stock::Row before = readRow(db, lentTable, QStringLiteral("dwjc"), line.partner, line.bm);
        const stock::Row after = kind.lent == LentStep::Lend ? stock::lend(before, line.sl, line.je, p)
                                                              : stock::giveBack(before, line.sl, p);
        writeRow(db, lentTable, QStringLiteral("dwjc"), line.partner, line, before, after);
    }
}

QList<PostingLine> StockPosting::storedLines(const QSqlDatabase& db, const DocumentKind& kind, const QString& number)
{
    const QString warehouse = kind.transfer ? QStringLiteral("chck") : QStringLiteral("ckmc");
    const QString target = kind.transfer ? QStringLiteral("shck") : QStringLiteral("NULL");
    const QString partner = kind.hasPartner ? QStringLiteral("dwjc") : QStringLiteral("NULL");
    const QString statement =
        QStringLiteral("SELECT %1, %2, %3, jm, bm, xh, gg, dw, sl, je, %4 FROM %5 WHERE djbh=? ORDER BY %6")
            .arg(warehouse, target, partner, kind.priceColumn, schema::quoteIdentifier(kind.lineTable),
                 orderOf(kind));
    QList<PostingLine> out;
    for (const QSqlRecord& r : sql::rows(db, statement, {number})) {
        PostingLine l;
        l.warehouse = r.value(0).toString();
        l.target = r.value(1).toString();
        l.partner = r.value(2).toString();
        l.jm = r.value(3).toString();
        l.bm = r.value(4).toString();
        l.xh = r.value(5).toString();
        l.gg = r.value(6).toString();
        l.dw = r.value(7).toString();
        l.sl = r.value(8).toDouble();
        l.je = r.value(9).toDouble();
        l.price = r.value(10).toDouble();
        out << l;
    }
    return out;
}

void StockPosting::markPosted(const QSqlDatabase& db, const DocumentKind& kind, const QString& number)
{
    const QVariantMap posted{{"shbz", QStringLiteral("已审核")}};
    sql::updateWhere(db, QStringLiteral("单据审核表"), posted, {{"djbh", number}});
    sql::updateWhere(db, kind.headerTable, posted, {{"djbh", number}});
    if (kind.linesCarryState)
        sql::updateWhere(db, kind.lineTable, posted, {{"djbh", number}});
}

PostResult StockPosting::postQueued(const QSqlDatabase& db, const QString& number, const QString& djmc,
                                    bool checkStock, bool batchOnly)
{
    const DocumentKind* kind = kindByName(djmc);
    if (!kind)
        return {PostResult::NotPending, QString()};
    sql::Transaction tx(db);
    stock::lockForPosting(db);
    QString pending = QStringLiteral("SELECT count(*) FROM 单据审核表 WHERE djbh=? AND shbz='未审核'");
    if (batchOnly)
        pending += QStringLiteral(" AND plgz='true'");
    // Returns without a change commit the empty transaction, so that an outer one is not doomed.
    if (sql::scalar(db, pending, {number}).toInt() == 0) {
        tx.commit();
        return {PostResult::NotPending, QString()};
    }
    const QList<PostingLine> lines = storedLines(db, *kind, number);
    if (checkStock) {
        const QString refusal = StockPosting::checkStock(db, *kind, lines);
        if (!refusal.isEmpty()) {
            tx.commit();
            return {PostResult::Refused, refusal};
        }
    }
    applyLines(db, *kind, lines, stock::Precision::full());
    markPosted(db, *kind, number);
    tx.commit();
    static const QHash<QString, QString> notices{{"退货入库", "退货入库单过帐成功！"},
                                                 {"退货出库", "退货出库单过帐成功！"},
                                                 {"借货单据", "借货单过帐成功！"},
                                                 {"还货单据", "还货单过帐成功！"}};
    return {PostResult::Posted, notices.value(djmc)};
}

bool StockPosting::reverse(const QSqlDatabase& db, const DocumentKind& kind, const QString& number)
{
    if (!kind.canUnaudit)
        throw sql::Error(QStringLiteral("this kind of document cannot be un-audited: ") + kind.djmc);
    sql::Transaction tx(db);
    stock::lockForPosting(db);
    const QString audited = QStringLiteral("SELECT count(*) FROM %1 WHERE djbh=? AND shbz='已审核'")
                                .arg(schema::quoteIdentifier(kind.headerTable));
    if (sql::scalar(db, audited, {number}).toInt() == 0) {
        tx.commit();
        return false;
    }
    const QVariantMap open{{"shbz", QStringLiteral("未审核")}};
    if (sql::updateWhere(db, QStringLiteral("单据审核表"), open, {{"djbh", number}}) == 0) {
        const QVariant summary = sql::scalar(
            db, QStringLiteral("SELECT zy FROM %1 WHERE djbh=? ORDER BY seq LIMIT 1").arg(kind.headerTable), {number});
        sql::insertRow(db, QStringLiteral("单据审核表"),
                       {{"djbh", number}, {"djmc", kind.djmc}, {"shbz", QStringLiteral("未审核")}, {"zy", summary}});
    }
    sql::updateWhere(db, kind.headerTable, open, {{"djbh", number}});
    for (const PostingLine& line : storedLines(db, kind, number)) {
        const auto reverseReceiptAt = [&](const QString& warehouse) {
            onStock(db, warehouse, line,
                    [&](stock::Row r) { return stock::reverseReceipt(r, line.sl, line.je, line.price); });
        };
        const auto reverseIssueAt = [&](const QString& warehouse) {
            const double price = inPrice(db, line.bm);
            onStock(db, warehouse, line, [&](stock::Row r) { return stock::reverseIssue(r, line.sl, price); });
        };
        switch (kind.step) {
        case StockStep::Receipt:
            reverseReceiptAt(line.warehouse);
            break;
        case StockStep::Issue:
            reverseIssueAt(line.warehouse);
            break;
        case StockStep::Transfer:
            reverseReceiptAt(line.target);
            reverseIssueAt(line.warehouse);
            break;
        default:
            break;
        }
    }
    if (kind.linesCarryState)
        sql::updateWhere(db, kind.lineTable, open, {{"djbh", number}});
    tx.commit();
    return true;
}

} // namespace documents
