#include "stocksummary.h"

#include "common/number.h"
#include "common/sql.h"

#include <QSqlQuery>

namespace queries {

StockSummary::Mode StockSummary::modeOf(const QString& caption) {
    return caption.contains(QStringLiteral("按仓库")) ? Mode::ByWarehouse : Mode::ByGoods;
}

QStringList StockSummary::captions(Mode mode) {
    if (mode == Mode::ByWarehouse)
        return {QStringLiteral("仓库名称"), QStringLiteral("仓库地址"), QStringLiteral("仓库备注"),
                QStringLiteral("数量"), QStringLiteral("金额")};
    return {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("数量"),
            QStringLiteral("金额")};
}

QList<int> StockSummary::widths() {
    return {140, 120, 100, 100, 100};
}

TextGrid StockSummary::summarize(const QSqlDatabase& db, Mode mode, const Criteria& c, const QString& mask) {
    const bool byGoods = mode == Mode::ByGoods;
    const QString key = byGoods ? QStringLiteral("bm") : QStringLiteral("ckmc");
    // A scalar subquery per key: a duplicate master row cannot double a group.
    const QString master =
        byGoods ? QStringLiteral("货品信息表 m where m.bm=k.bm") : QStringLiteral("仓库信息表 m where m.ckmc=k.ckmc");
    const QString first = byGoods ? QStringLiteral("jm") : QStringLiteral("ckdz");
    const QString second = byGoods ? QStringLiteral("dw") : QStringLiteral("bz");
    QString statement = QStringLiteral("select k.%1, sum(k.sl), sum(k.je), "
                                       "(select m.%2 from %4 order by m.seq limit 1), "
                                       "(select m.%3 from %4 order by m.seq limit 1) "
                                       "from 库存信息表 k where k.bm<>'000000000'")
                            .arg(key, first, second, master);
    QVariantList values;
    if (c.warehouseTicked && !c.warehouse.isEmpty()) {
        statement += QStringLiteral(" and k.ckmc=?");
        values << c.warehouse;
    }
    if (c.codeTicked && !c.code.isEmpty()) {
        statement += QStringLiteral(" and k.bm=?");
        values << c.code;
    }
    // SQLite would walk the key's index with a table lookup per row; "+" makes it scan the rows and sort the groups,
    // which is several times faster here.
    const QString group = (sql::isPostgres(db) ? QStringLiteral("k.") : QStringLiteral("+k.")) + key;
    statement += QStringLiteral(" group by %1 order by %1").arg(group);

    TextGrid grid(captions(mode));
    double quantity = 0;
    double amount = 0;
    QSqlQuery q = sql::exec(db, statement, values);
    while (q.next()) {
        const QString k = q.value(0).toString();
        const QString qty = q.value(1).isNull() ? QString() : num::plainNumber(q.value(1).toDouble());
        const QString amt = q.value(2).isNull() ? QString() : num::formatAmount(q.value(2).toDouble(), mask);
        // A group without a key gets no description.
        const QString d1 = k.isEmpty() ? QString() : q.value(3).toString();
        const QString d2 = k.isEmpty() ? QString() : q.value(4).toString();
        grid.appendRow({k, d1, d2, qty, amt});
        // The total adds the cells as shown, amounts already rounded to the set's format.
        if (!qty.isEmpty())
            quantity += num::parseNumber(qty).value_or(0);
        if (!amt.isEmpty())
            amount += num::parseNumber(amt).value_or(0);
    }
    if (grid.rowCount() > 0) {
        grid.appendRow();
        grid.appendRow({QStringLiteral("合计"), QString(), QString(), num::plainNumber(quantity),
                        num::formatAmount(amount, mask)});
        grid.emptyZeroTexts(1, 4);
    }
    return grid;
}

} // namespace queries
