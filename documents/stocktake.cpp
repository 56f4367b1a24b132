#include "stocktake.h"

#include "common/dberror.h"
#include "common/number.h"
#include "common/sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <numeric>

namespace documents {
namespace {

const QString kColumns = QStringLiteral("ckmc, jm, bm, xh, gg, dw, sl, pjdj, je, sjsl, sjdj, sjje, sysl, syje, pdrq");
const QString kEmptyStatus = QStringLiteral("0条记录,合计:帐面金额0元,实际金额0元,损溢金额0元。");
constexpr int kProgressStep = 500;

// A figure as a bound value: empty is NULL, typed text must be a number.
QVariant figure(const StocktakeRow& row, int column) {
    if (row.isEmpty(column))
        return QVariant(QMetaType::fromType<double>());
    const std::optional<double> v = row.number(column);
    if (!v)
        throw Failure(QStringLiteral("“%1”不是有效的数字").arg(dberror::cutForMessage(row.text(column))));
    return *v;
}

// A total as a bound value.
QVariant figure(const QString& text) {
    return num::parseNumber(text).value_or(0);
}

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QSqlQuery prepared(const QSqlDatabase& db, const QString& statement) {
    QSqlQuery q(db);
    if (!q.prepare(statement))
        throw sql::Error(q.lastError(), statement);
    return q;
}

void run(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw sql::Error(q.lastError(), q.lastQuery());
}

void report(const Progress& progress, int done, int total) {
    if (progress && (done % kProgressStep == 0 || done == total))
        progress(done, total);
}

// The where-clause and values of the criteria.
QString whereOf(const StocktakeCriteria& c, QVariantList& values) {
    if (!c.restricted)
        return {};
    QString where = QStringLiteral(" WHERE bm<>'0000000000'");
    if (!c.code.isEmpty()) {
        where += QStringLiteral(" AND bm=?");
        values << c.code;
    }
    if (!c.warehouse.isEmpty()) {
        where += QStringLiteral(" AND ckmc=?");
        values << c.warehouse;
    }
    return where;
}

// Count and sums as the status bar words them; `restricted` is 查询's shorter form.
QString sumsText(const QSqlRecord& r, bool restricted) {
    const qlonglong count = r.value(0).toLongLong();
    if (count == 0)
        return kEmptyStatus;
    if (restricted)
        return QString::number(count) + QStringLiteral("条记录,帐面合计总金额") + num::plainNumber(r.value(1)) +
               QStringLiteral("元");
    return QString::number(count) + QStringLiteral("条记录,合计:帐面金额") + num::plainNumber(r.value(1)) +
           QStringLiteral("元,实际金额") + num::plainNumber(r.value(2)) + QStringLiteral("元,损溢金额") +
           num::plainNumber(r.value(3)) + QStringLiteral("元");
}

} // namespace

StocktakeRows Stocktake::list(const QSqlDatabase& db, const StocktakeCriteria& criteria, const QString& mask) {
    QVariantList values;
    const QString where = whereOf(criteria, values);
    // Counted before the listing starts: a server connection reads one result at a time.
    StocktakeRows out;
    out.reserve(sql::scalar(db, QStringLiteral("SELECT count(*) FROM 库存信息表") + where, values).toLongLong());
    QSqlQuery q = sql::exec(db,
                            QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM 库存信息表") + where +
                                QStringLiteral(" ORDER BY seq"),
                            values);
    const int decimals = num::maskDecimals(mask);
    while (q.next()) {
        StocktakeRow& r = out.emplace_back();
        for (int c = pd::Warehouse; c <= pd::Unit; ++c)
            r.setText(c, q.value(c).toString());
        // Quantities and prices as stored (NULL empty); amounts as shown, an empty one as 0.
        for (int c : {pd::BookQuantity, pd::BookPrice, pd::Quantity, pd::Price, pd::DiffQuantity}) {
            const QVariant v = q.value(c);
            if (!v.isNull())
                r.setNumber(c, v.toDouble());
        }
        for (int c : {pd::BookAmount, pd::Amount, pd::DiffAmount})
            r.setAmount(c, q.value(c).toDouble(), decimals);
        r.setText(pd::Date, q.value(pd::Date).toString());
    }
    return out;
}

QString Stocktake::statusText(const QSqlDatabase& db, const StocktakeCriteria& criteria) {
    QVariantList values;
    const QString where = whereOf(criteria, values);
    const QList<QSqlRecord> r =
        sql::rows(db, QStringLiteral("SELECT count(*), sum(je), sum(sjje), sum(syje) FROM 库存信息表") + where, values);
    return r.isEmpty() ? kEmptyStatus : sumsText(r.first(), criteria.restricted);
}

bool Stocktake::inProgress(const QSqlDatabase& db) {
    return sql::scalar(db, QStringLiteral("SELECT 1 FROM 库存信息表 WHERE coalesce(sjsl,0)<>coalesce(sl,0) "
                                          "OR coalesce(sjdj,0)<>coalesce(pjdj,0) LIMIT 1"))
        .isValid();
}

DocumentNumber Stocktake::nextNumber(const QSqlDatabase& db, const QDate& today) {
    return DocumentNumbering::next(db, QStringLiteral("盘点信息表"), QStringLiteral("pdrq"), QStringLiteral("PDD-"),
                                   true, today);
}

void Stocktake::resetCount(StocktakeRow& row, const QString& mask, const QString& today) {
    const int decimals = num::maskDecimals(mask);
    row.setNumber(pd::Quantity, 0);
    row.setAmount(pd::Price, 0, decimals);
    row.setAmount(pd::Amount, 0, decimals);
    row.setNumber(pd::DiffQuantity, 0);
    row.setAmount(pd::DiffAmount, 0, decimals);
    row.setText(pd::Date, today);
}

void Stocktake::startCount(StocktakeRow& row, const QString& mask, const QString& today) {
    row.copyCell(pd::Quantity, row, pd::BookQuantity);
    row.copyCell(pd::Price, row, pd::BookPrice);
    row.copyCell(pd::Amount, row, pd::BookAmount);
    row.setNumber(pd::DiffQuantity, 0);
    row.setAmount(pd::DiffAmount, 0, num::maskDecimals(mask));
    row.setText(pd::Date, today);
}

void Stocktake::zeroUnchanged(StocktakeRow& row, const QString& mask) {
    if (row.sameText(pd::Quantity, pd::BookQuantity) && row.sameText(pd::Price, pd::BookPrice)) {
        row.setNumber(pd::DiffQuantity, 0);
        row.setAmount(pd::DiffAmount, 0, num::maskDecimals(mask));
    }
}

bool Stocktake::recompute(StocktakeRow& row, const QString& mask) {
    if (row.isEmpty(pd::Quantity) || row.isEmpty(pd::Price))
        return true;
    const std::optional<double> q = row.number(pd::Quantity);
    const std::optional<double> p = row.number(pd::Price);
    if (!q || !p)
        return false;
    const int decimals = num::maskDecimals(mask);
    const double amount = num::roundAmount(*q * *p, decimals);
    row.setAmount(pd::Amount, amount, decimals);
    // The surplus holds what its text reads as, as a typed figure would.
    const double surplus = *q - row.numberOr0(pd::BookQuantity);
    row.setNumber(pd::DiffQuantity, num::parseNumber(num::plainNumber(surplus)).value_or(surplus));
    row.setAmount(pd::DiffAmount, amount - row.numberOr0(pd::BookAmount), decimals);
    return true;
}

StocktakeTotals Stocktake::totals(const StocktakeRows& rows, const QString& mask) {
    double sums[3] = {0, 0, 0};
    const int columns[3] = {pd::BookAmount, pd::Amount, pd::DiffAmount};
    StocktakeTotals t;
    for (const StocktakeRow& r : rows)
        for (int i = 0; i < 3; ++i) {
            if (r.isEmpty(columns[i]))
                continue;
            if (const std::optional<double> v = r.number(columns[i]))
                sums[i] += *v;
            else
                t.ok = false;
        }
    t.book = num::formatAmount(sums[0], mask);
    t.counted = num::formatAmount(sums[1], mask);
    t.difference = num::formatAmount(sums[2], mask);
    return t;
}

QString Stocktake::totalsText(int rows, const StocktakeTotals& t) {
    return QString::number(rows) + QStringLiteral("条记录,合计:帐面金额") + t.book + QStringLiteral("元,实际金额") +
           t.counted + QStringLiteral("元,损溢金额") + t.difference + QStringLiteral("元");
}

void Stocktake::saveTemporary(const QSqlDatabase& db, const StocktakeRows& rows, const Progress& progress) {
    QList<int> all(rows.size());
    std::iota(all.begin(), all.end(), 0);
    saveTemporary(db, rows, all, progress);
}

void Stocktake::saveTemporary(const QSqlDatabase& db, const StocktakeRows& rows, const QList<int>& changed,
                              const Progress& progress) {
    sql::Transaction tx(db);
    QSqlQuery q = prepared(db, QStringLiteral("UPDATE 库存信息表 SET sjsl=coalesce(?,sjsl), sjdj=coalesce(?,sjdj), "
                                              "sjje=coalesce(?,sjje), sysl=coalesce(?,sysl), syje=coalesce(?,syje), "
                                              "pdrq=coalesce(?,pdrq) WHERE ckmc=? AND bm=?"));
    const int total = int(changed.size());
    for (int i = 0; i < total; ++i) {
        const StocktakeRow& r = rows.at(changed.at(i));
        run(q, {figure(r, pd::Quantity), figure(r, pd::Price), figure(r, pd::Amount), figure(r, pd::DiffQuantity),
                figure(r, pd::DiffAmount), textOrNull(r.text(pd::Date)), r.text(pd::Warehouse), r.text(pd::Code)});
        report(progress, i + 1, total);
    }
    tx.commit();
}

namespace {

// The header and the lines of an ended stocktake, inside the caller's transaction; false when the number is taken.
bool storeStocktake(const QSqlDatabase& db, const StocktakeHeader& header, const StocktakeRows& rows,
                    const QString& mask, const Progress& progress) {
    if (sql::scalar(db, QStringLiteral("SELECT 1 FROM 盘点信息表 WHERE pdhm=? LIMIT 1"), {header.number}).isValid())
        return false;
    const StocktakeTotals t = Stocktake::totals(rows, mask);
    sql::insertRow(db, QStringLiteral("盘点信息表"),
                   {{"pdhm", header.number},
                    {"pdrq", textOrNull(header.date)},
                    {"je", figure(t.book)},
                    {"sjje", figure(t.counted)},
                    {"syje", figure(t.difference)},
                    {"zzy", header.operatorName},
                    {"bh", header.serial}});
    QSqlQuery q = prepared(db, QStringLiteral("INSERT INTO 盘点信息详表 (pdhm, ") + kColumns +
                                   QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        const StocktakeRow& r = rows.at(i);
        if (!r.isEmpty(pd::Warehouse) && !r.isEmpty(pd::Code)) {
            QVariantList values{header.number};
            for (int c = pd::Warehouse; c <= pd::Unit; ++c)
                values << r.text(c);
            for (int c = pd::BookQuantity; c <= pd::DiffAmount; ++c)
                values << figure(r, c);
            values << textOrNull(r.text(pd::Date));
            run(q, values);
        }
        report(progress, i + 1, total);
    }
    return true;
}

QSqlQuery preparePosting(const QSqlDatabase& db) {
    return prepared(db, QStringLiteral("UPDATE 库存信息表 SET sjsl=coalesce(?,sjsl), sjdj=coalesce(?,sjdj), "
                                       "sjje=coalesce(?,sjje), sysl=coalesce(?,sysl), syje=coalesce(?,syje), "
                                       "sl=coalesce(?,sl), pjdj=coalesce(?,pjdj), je=coalesce(?,je) "
                                       "WHERE ckmc=? AND bm=?"));
}

// The counted figures into the stock rows through `q` (preparePosting), inside the caller's transaction.
void postStocktake(QSqlQuery& q, const StocktakeRows& rows, const Progress& progress) {
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        const StocktakeRow& r = rows.at(i);
        const QVariant quantity = figure(r, pd::Quantity);
        const QVariant price = figure(r, pd::Price);
        const QVariant amount = figure(r, pd::Amount);
        run(q, {quantity, price, amount, figure(r, pd::DiffQuantity), figure(r, pd::DiffAmount), quantity, price,
                amount, r.text(pd::Warehouse), r.text(pd::Code)});
        report(progress, i + 1, total);
    }
}

} // namespace

Stocktake::EndStatus Stocktake::end(const QSqlDatabase& db, const StocktakeHeader& header, const StocktakeRows& rows,
                                    const QString& mask, const Progress& progress) {
    sql::Transaction tx(db);
    if (!storeStocktake(db, header, rows, mask, progress))
        return EndStatus::NumberTaken;
    tx.commit();
    return EndStatus::Ended;
}

void Stocktake::post(const QSqlDatabase& db, const StocktakeRows& rows, const Progress& progress) {
    sql::Transaction tx(db);
    QSqlQuery q = preparePosting(db);
    postStocktake(q, rows, progress);
    tx.commit();
}

Stocktake::EndResult Stocktake::endAndPost(const QSqlDatabase& db, const StocktakeHeader& header,
                                           const StocktakeRows& rows, const QString& mask, bool post,
                                           const Progress& progress) {
    EndResult result;
    sql::Transaction tx(db);
    if (!storeStocktake(db, header, rows, mask, progress)) {
        result.status = EndStatus::NumberTaken;
        return result;
    }
    if (post) {
        // A savepoint lets a failed posting go back to the stored stocktake without losing it.
        // The statement outlives the rollback, so that a server can release it afterwards.
        QSqlQuery q = preparePosting(db);
        try {
            sql::Transaction posting(db);
            postStocktake(q, rows, progress);
            posting.commit();
            result.posted = true;
        } catch (const Failure& e) {
            result.postError = e.text();
        }
    }
    tx.commit();
    return result;
}

Stocktake::Loaded Stocktake::load(const QSqlDatabase& db, const QString& number) {
    Loaded out;
    const QSqlRecord sums =
        sql::rows(db, QStringLiteral("SELECT count(*), sum(je), sum(sjje), sum(syje) FROM 盘点信息详表 WHERE pdhm=?"),
                  {number})
            .value(0);
    out.status = sums.isEmpty() ? kEmptyStatus : sumsText(sums, false);
    out.book = num::plainNumber(sums.value(1));
    out.counted = num::plainNumber(sums.value(2));
    out.difference = num::plainNumber(sums.value(3));
    QSqlQuery q = sql::exec(
        db, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM 盘点信息详表 WHERE pdhm=? ORDER BY bh"),
        {number});
    while (q.next()) {
        StocktakeRow& r = out.rows.emplace_back();
        for (int c = pd::Warehouse; c <= pd::Unit; ++c)
            r.setText(c, q.value(c).toString());
        for (int c = pd::BookQuantity; c <= pd::DiffAmount; ++c) {
            const QVariant v = q.value(c);
            if (!v.isNull())
                r.setNumber(c, v.toDouble());
        }
        r.setText(pd::Date, q.value(pd::Date).toString());
    }
    return out;
}

} // namespace documents
