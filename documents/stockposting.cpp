#include "stockposting.h"

#include "common/number.h"
#include "common/schema.h"
#include "common/sql.h"

#include <QHash>

namespace documents {
namespace {

const QString stockTable = QStringLiteral("库存信息表");
const QString lentTable = QStringLiteral("借货统计表");

// The first row of a key and goods with its key column.
StockRows::Keyed readKeyed(const QSqlDatabase& db, const QString& table, const QString& keyColumn, const QString& key,
                           const QString& code)
{
    const auto rows = sql::rowValues(
        db, QStringLiteral("SELECT seq, sl, je, pjdj FROM %1 WHERE %2=? AND bm=? ORDER BY seq LIMIT 1").arg(table, keyColumn),
        {key, code});
    if (rows.isEmpty())
        return {};
    const QVariantList& r = rows.first();
    return {r.at(0), {true, r.at(1).toDouble(), r.at(2).toDouble(), r.at(3).toDouble()}};
}

double inPrice(const QSqlDatabase& db, const QString& code)
{
    const QVariant v =
        sql::scalar(db, QStringLiteral("SELECT rbdj FROM 货品信息表 WHERE bm=? ORDER BY seq LIMIT 1"), {code});
    return v.isValid() ? v.toDouble() : 0;
}

template <typename Step>
void onStock(StockRows& rows, const QString& warehouse, const PostingLine& line, Step step)
{
    const StockRows::Keyed before = rows.read(stockTable, QStringLiteral("ckmc"), warehouse, line.bm);
    rows.write(stockTable, QStringLiteral("ckmc"), warehouse, line, before, step(before.row));
}

QString orderOf(const DocumentKind& kind)
{
    return kind.orderedLines ? QStringLiteral("bh") : QStringLiteral("seq");
}

} // namespace

StockRows::Keyed StockRows::read(const QString& table, const QString& keyColumn, const QString& key, const QString& code)
{
    const QString names = table + QChar(0x1f) + key + QChar(0x1f) + code;
    if (const auto seq = m_keys.constFind(names); seq != m_keys.constEnd())
        return {*seq, m_rows.value(table + QChar(0x1f) + seq->toString())};
    const Keyed r = readKeyed(m_db, table, keyColumn, key, code);
    if (r.row.exists) {
        m_keys.insert(names, r.seq);
        m_rows.insert(table + QChar(0x1f) + r.seq.toString(), r.row);
    }
    return r;
}

void StockRows::write(const QString& table, const QString& keyColumn, const QString& key, const PostingLine& line,
                      const Keyed& before, const stock::Row& after)
{
    if (!after.exists)
        return;
    if (before.row.exists) {
        sql::run(m_db, QStringLiteral("UPDATE %1 SET sl=?, je=?, pjdj=? WHERE seq=?").arg(table),
                 {after.sl, after.je, after.pjdj, before.seq});
        // Every spelling of the key that found this row sees the new figures.
        m_rows.insert(table + QChar(0x1f) + before.seq.toString(), after);
        return;
    }
    // A new row: the next line of the same goods reads it from the table.
    sql::insertRow(m_db, table,
                   {{"sl", after.sl}, {"je", after.je}, {"pjdj", after.pjdj}, {keyColumn, key}, {"bm", line.bm},
                    {"jm", line.jm}, {"xh", line.xh}, {"gg", line.gg}, {"dw", line.dw}});
}

bool stockCheckRequired(const QString& fkc)
{
    return fkc != QLatin1String("true");
}

stock::Row StockPosting::readStock(const QSqlDatabase& db, const QString& warehouse, const QString& code)
{
    return readKeyed(db, stockTable, QStringLiteral("ckmc"), warehouse, code).row;
}

stock::Row StockPosting::readLent(const QSqlDatabase& db, const QString& partner, const QString& code)
{
    return readKeyed(db, lentTable, QStringLiteral("dwjc"), partner, code).row;
}

QString StockPosting::checkStock(const QSqlDatabase& db, const DocumentKind& kind, const QList<PostingLine>& lines,
                                 StockRows* read)
{
    if (kind.checkEnding.isEmpty())
        return {};
    StockRows own(db);
    StockRows& rows = read ? *read : own;
    QHash<QPair<QString, QString>, double> wanted;
    for (const PostingLine& line : lines) {
        const stock::Row row = rows.read(stockTable, QStringLiteral("ckmc"), line.warehouse, line.bm).row;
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
                              const stock::Precision& p, StockRows* read)
{
    StockRows own(db);
    StockRows& rows = read ? *read : own;
    for (const PostingLine& line : lines) {
        switch (kind.step) {
        case StockStep::Receipt:
            onStock(rows, line.warehouse, line, [&](stock::Row r) { return stock::receipt(r, line.sl, line.je, p); });
            break;
        case StockStep::Issue:
            onStock(rows, line.warehouse, line, [&](stock::Row r) { return stock::issue(r, line.sl, line.je, p); });
            break;
        case StockStep::ReturnedReceipt: {
            const double price = inPrice(db, line.bm);
            onStock(rows, line.warehouse, line,
                    [&](stock::Row r) { return stock::returnedReceipt(r, line.sl, price, p); });
            break;
        }
        case StockStep::Removal:
            onStock(rows, line.warehouse, line, [&](stock::Row r) { return stock::removal(r, line.sl, p); });
            break;
        case StockStep::Transfer:
            onStock(rows, line.warehouse, line, [&](stock::Row r) { return stock::issue(r, line.sl, line.je, p); });
            onStock(rows, line.target, line, [&](stock::Row r) { return stock::receipt(r, line.sl, line.je, p); });
            break;
        }
        if (kind.lent == LentStep::None)
            continue;
        const StockRows::Keyed before = rows.read(lentTable, QStringLiteral("dwjc"), line.partner, line.bm);
        const stock::Row after = kind.lent == LentStep::Lend ? stock::lend(before.row, line.sl, line.je, p)
                                                              : stock::giveBack(before.row, line.sl, p);
        rows.write(lentTable, QStringLiteral("dwjc"), line.partner, line, before, after);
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
    for (const QVariantList& r : sql::rowValues(db, statement, {number})) {
        PostingLine l;
        l.warehouse = r.at(0).toString();
        l.target = r.at(1).toString();
        l.partner = r.at(2).toString();
        l.jm = r.at(3).toString();
        l.bm = r.at(4).toString();
        l.xh = r.at(5).toString();
        l.gg = r.at(6).toString();
        l.dw = r.at(7).toString();
        l.sl = r.at(8).toDouble();
        l.je = r.at(9).toDouble();
        l.price = r.at(10).toDouble();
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
    // Returns without a change commit the empty transaction (or release the savepoint inside a batch).
    if (sql::scalar(db, pending, {number}).toInt() == 0) {
        tx.commit();
        return {PostResult::NotPending, QString()};
    }
    const QList<PostingLine> lines = storedLines(db, *kind, number);
    StockRows rows(db);
    if (checkStock) {
        const QString refusal = StockPosting::checkStock(db, *kind, lines, &rows);
        if (!refusal.isEmpty()) {
            tx.commit();
            return {PostResult::Refused, refusal};
        }
    }
    applyLines(db, *kind, lines, stock::Precision::full(), &rows);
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
    StockRows rows(db);
    for (const PostingLine& line : storedLines(db, kind, number)) {
        const auto reverseReceiptAt = [&](const QString& warehouse) {
            onStock(rows, warehouse, line,
                    [&](stock::Row r) { return stock::reverseReceipt(r, line.sl, line.je, line.price); });
        };
        const auto reverseIssueAt = [&](const QString& warehouse) {
            const double price = inPrice(db, line.bm);
            onStock(rows, warehouse, line, [&](stock::Row r) { return stock::reverseIssue(r, line.sl, price); });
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
