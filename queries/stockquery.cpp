#include "stockquery.h"

#include "common/number.h"
#include "common/sql.h"

#include <QSqlQuery>

namespace queries {

namespace {

const QString kGuard = QStringLiteral("bm<>'000000000'");

struct SortEntry {
    const char* caption;
    const char* column;
};

const SortEntry kSort[] = {
    {"货品编码", "bm"}, {"货品简名", "jm"},   {"型号", "xh"}, {"规格", "gg"},       {"单位", "dw"},
    {"数量", "sl"},     {"成本均价", "pjdj"}, {"金额", "je"}, {"仓库名称", "ckmc"},
};

// Goods filed under one of the categories that `names` selects (a statement over 货品类别表 or one bound name).
QString goodsUnder(const QString& categoryIn) {
    return QStringLiteral("货品信息表.sslb in (%1)").arg(categoryIn);
}

StockTotals totalsOf(QSqlQuery q) {
    StockTotals t;
    if (q.next()) {
        t.count = q.value(0).toLongLong();
        t.value = q.value(1).toDouble();
        t.quantity = q.value(2).toDouble();
    }
    return t;
}

} // namespace

QString StockTotals::status() const {
    return QString::number(count) + QStringLiteral("条记录,合计总金额") + num::plainNumber(value) +
           QStringLiteral("元,合计总数量") + num::plainNumber(quantity);
}

QString StockTotals::valueText() const {
    return num::plainNumber(value);
}

const QStringList& StockQuery::sortCaptions() {
    static const QStringList captions = [] {
        QStringList out;
        for (const SortEntry& e : kSort)
            out << QString::fromUtf8(e.caption);
        return out;
    }();
    return captions;
}

QString StockQuery::sortColumn(const QString& caption) {
    for (const SortEntry& e : kSort)
        if (caption == QString::fromUtf8(e.caption))
            return QLatin1String(e.column);
    return {};
}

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
            w.add(piece.arg(goodsUnder(direct) + QStringLiteral(" or ") + goodsUnder(children)), {name, name});
        } else if (level == QLatin1String("1")) {
            w.add(piece.arg(goodsUnder(direct) + QStringLiteral(" or ") + goodsUnder(children) +
                            QStringLiteral(" or ") + goodsUnder(grandchildren)),
                  {name, name, name});
        }
        // Any other level, or a name the table lacks: no category restriction at all.
    }

    const std::pair<const char*, const NumericLimit*> limits[] = {
        {"sl", &c.quantity}, {"pjdj", &c.cost}, {"je", &c.value}};
    for (const auto& [column, limit] : limits) {
        if (!limit->ticked || limit->text.isEmpty())
            continue;
        // Only the three operators of the box reach the statement.
        if (limit->op != QLatin1String(">") && limit->op != QLatin1String("<") && limit->op != QLatin1String("="))
            continue;
        const std::optional<double> v = num::parseNumber(limit->text);
        if (!v)
            throw sql::Error(QStringLiteral("请录入正确的数字！"));
        w.add(QStringLiteral("and %1%2?").arg(QLatin1String(column), limit->op), {*v});
    }
    return w;
}

StockTotals StockQuery::count(const QSqlDatabase& db, const Condition& w) {
    return totalsOf(sql::exec(
        db, QStringLiteral("select count(*),sum(je),sum(sl) from 库存信息表 where ") + kGuard + w.text, w.values));
}

QString StockQuery::listStatement(const Condition& w, const QString& sortColumn, bool descending) {
    QString column = QStringLiteral("bm");
    for (const SortEntry& e : kSort)
        if (sortColumn == QLatin1String(e.column))
            column = sortColumn;
    return QStringLiteral("select * from 库存信息表 where ") + kGuard + w.text + QStringLiteral(" order by ") + column +
           (descending ? QStringLiteral(" desc") : QString()) + QStringLiteral(", seq");
}

QString StockQuery::everyRowStatement() {
    return QStringLiteral("select * from 库存信息表");
}

StockTotals StockQuery::countEveryRow(const QSqlDatabase& db) {
    return totalsOf(sql::exec(db, QStringLiteral("select count(*),sum(je),sum(sl) from 库存信息表")));
}

} // namespace queries
