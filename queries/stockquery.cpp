/*
 * Builds the stock list's condition, statements, lists and totals over 库存信息表. condition turns
 * StockCriteria into equality tests, a category restriction up to three levels deep, and numeric
 * limits. badLimit is meant to run first, because condition throws Failure on a limit it cannot
 * parse. listStatement and list accept a sort column only when it appears among sortEntries and
 * otherwise fall back to bm. count and list sum je and sl alongside the row count.
 */
#include "stockquery.h"

#include "documentqueries.h"

#include "common/number.h"
#include "common/sql.h"

namespace queries {

namespace {

// Table, key and placeholder code of the stock list; everyRow and countEveryRow pass no condition,
// so they list and count placeholder rows too.
const QueryScope kStock{QStringLiteral("库存信息表"), QStringLiteral("bm"), QStringLiteral("000000000")};
// Columns summed by count and list, the keys that StockTotals::status and valueText read.
const QStringList kSums{QStringLiteral("je"), QStringLiteral("sl")};

// Goods filed under one of the categories that `names` selects (a statement over 货品类别表 or one bound name).
QString goodsUnder(const QString& categoryIn) {
    return QStringLiteral("货品信息表.sslb in (%1)").arg(categoryIn);
}

} // namespace

QString StockTotals::status() const {
    return statusText(QStringLiteral("{n}条记录,合计总金额{je}元,合计总数量{sl}"), *this);
}

const QList<SortEntry>& StockQuery::sortEntries() {
    static const QList<SortEntry> entries{
        {QStringLiteral("货品编码"), QStringLiteral("bm")},   {QStringLiteral("货品简名"), QStringLiteral("jm")},
        {QStringLiteral("型号"), QStringLiteral("xh")},       {QStringLiteral("规格"), QStringLiteral("gg")},
        {QStringLiteral("单位"), QStringLiteral("dw")},       {QStringLiteral("数量"), QStringLiteral("sl")},
        {QStringLiteral("成本均价"), QStringLiteral("pjdj")}, {QStringLiteral("金额"), QStringLiteral("je")},
        {QStringLiteral("仓库名称"), QStringLiteral("ckmc")},
    };
    return entries;
}

// Linear search by caption; "数量" gives "sl", and an unknown caption gives an empty string.
QString StockQuery::sortColumn(const QString& caption) {
    for (const SortEntry& e : sortEntries())
        if (e.caption == caption)
            return e.column;
    return {};
}

// Checks the limits in the order quantity, cost, value and returns the first ticked one with
// non-empty, unparsable text; e.g. quantity ticked with "1x" and value with "abc" yields Quantity.
std::optional<StockQuery::Limit> StockQuery::badLimit(const StockCriteria& c) {
    const std::pair<Limit, const NumericLimit*> limits[] = {
        {Limit::Quantity, &c.quantity}, {Limit::Cost, &c.cost}, {Limit::Value, &c.value}};
    for (const auto& [which, limit] : limits)
        if (limit->ticked && !limit->text.isEmpty() && !num::parseNumber(limit->text))
            return which;
    return std::nullopt;
}

Condition StockQuery::condition(const QSqlDatabase& db, const StockCriteria& c) {
    Condition w;
    w.addEqual(QStringLiteral("bm"), c.code.ticked, c.code.text);
    w.addEqual(QStringLiteral("ckmc"), c.warehouse.ticked, c.warehouse.text);
    w.addEqual(QStringLiteral("dw"), c.unit.ticked, c.unit.text);

    if (c.category.applies()) {
        const QString name = c.category.text;
        const QString direct = QStringLiteral("?");
        const QString children = QStringLiteral("select 货品类别表.hplb from 货品类别表 where 货品类别表.csy=?");
        const QString grandchildren =
            QStringLiteral("select 货品类别表.hplb from 货品类别表 where 货品类别表.csy in (%1)").arg(children);
        // Without sub-categories only goods filed directly under the name match; with them, the
        // category's bs from its first row by seq decides how many levels below are included.
        QString level = QStringLiteral("3");
        if (c.includeSubCategories) {
            const QVariant bs =
                sql::scalar(db, QStringLiteral("select bs from 货品类别表 where hplb=? order by seq"), {name});
            level = bs.isValid() ? bs.toString().trimmed() : QString();
        }
        const QString piece = QStringLiteral("and 库存信息表.bm in (select 货品信息表.bm from 货品信息表 where %1)");
        if (level == QLatin1String("3")) {
            w.add(piece.arg(goodsUnder(direct)), {name});
        } else if (level == QLatin1String("2")) {
            // Level 2 adds goods of the direct children, so the name is bound twice, once per
            // placeholder.
            w.add(piece.arg(goodsUnder(direct) + QStringLiteral(" or ") + goodsUnder(children)), {name, name});
        } else if (level == QLatin1String("1")) {
            // Level 1 reaches the grandchildren too; all three placeholders take the same name, in
            // order.
            w.add(piece.arg(goodsUnder(direct) + QStringLiteral(" or ") + goodsUnder(children) +
                            QStringLiteral(" or ") + goodsUnder(grandchildren)),
                  {name, name, name});
        }
        // Any other level, or a name the table lacks: no category restriction at all.
    }

    const std::pair<const char*, const NumericLimit*> limits[] = {
        {"sl", &c.quantity}, {"pjdj", &c.cost}, {"je", &c.value}};
    // Each ticked, non-empty limit with a known operator adds one test; quantity ticked with ">"
    // and "10" gives "and sl>?" bound to 10.
    for (const auto& [column, limit] : limits) {
        if (!limit->ticked || limit->text.isEmpty())
            continue;
        // Only the three operators of the box reach the statement.
        if (limit->op != QLatin1String(">") && limit->op != QLatin1String("<") && limit->op != QLatin1String("="))
            continue;
        const std::optional<double> v = num::parseNumber(limit->text);
        // Unparsable text throws here, which is why callers run badLimit first and point at the
        // offending box.
        if (!v)
            throw Failure(QStringLiteral("请录入正确的数字！"));
        w.add(QStringLiteral("and %1%2?").arg(QLatin1String(column), limit->op), {*v});
    }
    return w;
}

StockTotals StockQuery::count(const QSqlDatabase& db, const Condition& w) {
    return countWithSums(db, kStock.table, kSums, whereClause(kStock, w, true));
}

Bound StockQuery::listStatement(const Condition& w, const QString& sortColumn, bool descending) {
    // An unknown or empty sort column falls back to the first entry, bm, so only listed column
    // names ever reach the statement.
    QString column = sortEntries().first().column;
    for (const SortEntry& e : sortEntries())
        if (sortColumn == e.column)
            column = sortColumn;
    return queries::listStatement(kStock.table, whereClause(kStock, w, true), column, descending);
}

Bound StockQuery::everyRowStatement() {
    return queries::listStatement(kStock.table, {});
}

// Same fallback as listStatement; the list also carries the je and sl sums.
sql::List StockQuery::list(const Condition& w, const QString& sortColumn, bool descending) {
    QString column = sortEntries().first().column;
    for (const SortEntry& e : sortEntries())
        if (sortColumn == e.column)
            column = sortColumn;
    return listOf(kStock.table, conditionOf(kStock, w, true), kSums, column, descending);
}

sql::List StockQuery::everyRow() {
    return listOf(kStock.table, {}, kSums);
}

StockTotals StockQuery::countEveryRow(const QSqlDatabase& db) {
    return countWithSums(db, kStock.table, kSums, {});
}

} // namespace queries
