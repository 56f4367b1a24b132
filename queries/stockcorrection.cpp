/*
 * Checks and writes the two changes to one stock row. check validates the texts before anything is
 * written and names the edit to focus. modeFor picks the mode from the two rights. changeCost and
 * correct each open a transaction, lock the row by seq, warehouse and goods, and report RowGone
 * when it no longer matches. Only changeCost logs, into kctjb.
 */
#include "stockcorrection.h"

#include "common/dates.h"
#include "common/driver.h"
#include "common/number.h"
#include "common/sql.h"
#include "shell/rightsgate.h"

#include <QSqlQuery>

namespace queries {

namespace {

const QString kNotANumber = QStringLiteral("请录入正确的数字！");

// The listed row as it is stored now, locked for the change on a server set.
std::optional<QSqlRecord> lockRow(const QSqlDatabase& db, const StockRowRef& ref) {
    // The row must match ckmc and bm as well as seq. A row whose warehouse or goods changed since
    // it was listed therefore counts as gone.
    const QString statement = QStringLiteral("select sl, je from 库存信息表 where seq=? and ckmc=? and bm=?") +
                              sql::Driver::of(db).lockRead();
    const QList<QSqlRecord> rows = sql::rows(db, statement, {ref.seq, ref.ckmc, ref.bm});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace

std::optional<StockCorrection::Refusal> StockCorrection::check(Mode mode, const CorrectionInput& in) {
    // The cost change reads only the cost text. The dialog disables the quantity edit in this
    // mode.
    if (mode == Mode::CostChange) {
        if (in.cost.isEmpty())
            return Refusal{QStringLiteral("成本均价不可以为空！"), QStringLiteral("Edit4")};
        if (!num::parseNumber(in.cost))
            return Refusal{kNotANumber, QStringLiteral("Edit4")};
        return std::nullopt;
    }
    // If either text is empty, the refusal focuses Edit3. For example, quantity "12" with cost ""
    // gives "数量，价格不可以为空！" on Edit3.
    if (in.cost.isEmpty() || in.quantity.isEmpty())
        return Refusal{QStringLiteral("数量，价格不可以为空！"), QStringLiteral("Edit3")};
    // Quantity is tested before cost. When both are bad, the refusal focuses Edit3.
    if (!num::parseNumber(in.quantity))
        return Refusal{kNotANumber, QStringLiteral("Edit3")};
    if (!num::parseNumber(in.cost))
        return Refusal{kNotANumber, QStringLiteral("Edit4")};
    return std::nullopt;
}

QString StockCorrection::rightKey(Mode mode) {
    return mode == Mode::CostChange ? QStringLiteral("N47") : QStringLiteral("N54");
}

StockCorrection::Mode StockCorrection::modeFor(const QSqlDatabase& db, const QString& user) {
    // Holding only N54 gives Correction. Holding both, only N47, or neither gives CostChange.
    if (!rights::granted(db, user, rightKey(Mode::CostChange)) && rights::granted(db, user, rightKey(Mode::Correction)))
        return Mode::Correction;
    return Mode::CostChange;
}

StockCorrection::Result StockCorrection::changeCost(const QSqlDatabase& db, const CorrectionInput& in,
                                                    const QString& mask, const QDate& today) {
    // Calling value() relies on check() having accepted this text first. Without that, an
    // unparsable text would throw std::bad_optional_access.
    const double cost = num::parseNumber(in.cost).value();
    sql::Transaction tx(db);
    const std::optional<QSqlRecord> row = lockRow(db, in.row);
    // This returns before commit, so nothing is written here.
    if (!row)
        return Result::RowGone;
    // The quantity on hand now, not as listed: another posting may have moved it since.
    const double quantity = row->value(0).toDouble();
    const double before = row->value(1).toDouble();
    // For example, 40 on hand with je 200 and a new cost of 6 gives after 240 and a logged je of
    // 40.
    const double after = quantity * cost;
    sql::insertRow(db, QStringLiteral("kctjb"),
                   {{QStringLiteral("bm"), in.row.bm},
                    {QStringLiteral("jm"), in.jm},
                    {QStringLiteral("ckmc"), in.row.ckmc},
                    {QStringLiteral("rdrq"), dates::shortDate(today)},
                    {QStringLiteral("sl"), quantity},
                    {QStringLiteral("pjdj"), cost},
                    {QStringLiteral("tjje"), before},
                    {QStringLiteral("thje"), after},
                    {QStringLiteral("je"), after - before}});
    // The log keeps the unrounded amounts, while the row's je is rounded by the set's mask.
    sql::run(db, QStringLiteral("update 库存信息表 set pjdj=?, je=? where seq=?"),
             {cost, num::roundAmount(after, mask), in.row.seq});
    tx.commit();
    return Result::Done;
}

StockCorrection::Result StockCorrection::correct(const QSqlDatabase& db, const CorrectionInput& in,
                                                 const QString& mask) {
    const double quantity = num::parseNumber(in.quantity).value();
    const double cost = num::parseNumber(in.cost).value();
    sql::Transaction tx(db);
    // The correction ignores the stored values. The lock only proves the row still exists and
    // holds it for the update. For example, quantity 3 at cost 2.5 gives je 7.5 before rounding.
    if (!lockRow(db, in.row))
        return Result::RowGone;
    sql::run(db, QStringLiteral("update 库存信息表 set sl=?, pjdj=?, je=? where seq=?"),
             {quantity, cost, num::roundAmount(quantity * cost, mask), in.row.seq});
    tx.commit();
    return Result::Done;
}

} // namespace queries
