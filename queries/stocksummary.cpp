#include "stocksummary.h"

#include "codegroups.h"

#include "common/driver.h"
#include "common/number.h"
#include "common/sql.h"

#include <cmath>
#include <numeric>
#include <optional>
#include <tuple>
#include <vector>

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

namespace {

// One group of the summary before it is written: its key, sums (none when every value is NULL) and descriptions.
struct Summed {
    QString key;
    num::ExactSum quantity, amount; // nothing added: every value NULL
    QString first, second;
};

// The stock rows summed per key, as the set compares keys, and each key's first master row from one read of the
// master table. The NULL key is a group of its own and comes first.
std::vector<Summed> readSummed(const QSqlDatabase& db, const QString& key, const QString& where,
                               const QVariantList& values, const QString& masterTable, const QString& first,
                               const QString& second) {
    struct Group {
        num::ExactSum quantity, amount; // whatever order the rows come in
        int master = -1;
    };
    GroupedSums<Group> groups(true);
    const QString rows =
        sql::Driver::of(db).summedRows(QStringLiteral("k.") + key, 1, {QStringLiteral("k.sl"), QStringLiteral("k.je")},
                                       QStringLiteral(" from 库存信息表 k where ") + where);
    groups.read(db, {rows, values}, 0, [](Group& g, int, const sql::RowStream& q) {
        if (!q.isNull(1))
            g.quantity.add(q.real(1));
        if (!q.isNull(2))
            g.amount.add(q.real(2));
    });
    std::vector<std::pair<QString, QString>> masters;
    for (sql::RowStream q(
             db, QStringLiteral("select %1, %2, %3 from %4 order by seq").arg(key, first, second, masterTable));
         q.next();) {
        if (q.isNull(0))
            continue;
        const int g = groups.find(q.utf8(0));
        if (g >= 0 && groups[g].master < 0) {
            groups[g].master = int(masters.size());
            masters.emplace_back(q.text(1), q.text(2));
        }
    }
    const auto summed = [](const Group& g) { return Summed{{}, g.quantity, g.amount, {}, {}}; };
    std::vector<Summed> out;
    out.reserve(size_t(groups.size()) + 1);
    if (groups.nullSums())
        out.push_back(summed(*groups.nullSums()));
    for (const int g : groups.inCodeOrder()) {
        Summed s = summed(groups[g]);
        s.key = groups.codes().text(g);
        if (groups[g].master >= 0)
            std::tie(s.first, s.second) = masters[size_t(groups[g].master)];
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace

TextGrid StockSummary::summarize(const QSqlDatabase& db, Mode mode, const Criteria& c, const QString& mask) {
    const bool byGoods = mode == Mode::ByGoods;
    const QString key = byGoods ? QStringLiteral("bm") : QStringLiteral("ckmc");
    const QString masterTable = byGoods ? QStringLiteral("货品信息表") : QStringLiteral("仓库信息表");
    const QString first = byGoods ? QStringLiteral("jm") : QStringLiteral("ckdz");
    const QString second = byGoods ? QStringLiteral("dw") : QStringLiteral("bz");
    QString where = QStringLiteral("k.bm<>'000000000'");
    QVariantList values;
    if (c.warehouseTicked && !c.warehouse.isEmpty()) {
        where += QStringLiteral(" and k.ckmc=?");
        values << c.warehouse;
    }
    if (c.codeTicked && !c.code.isEmpty()) {
        where += QStringLiteral(" and k.bm=?");
        values << c.code;
    }
    const std::vector<Summed> groups = readSummed(db, key, where, values, masterTable, first, second);

    TextGrid grid(captions(mode));
    const int decimals = num::maskDecimals(mask);
    num::ExactSum quantity, amount;
    for (const Summed& g : groups) {
        const QString qty = g.quantity.any() ? g.quantity.plain() : QString();
        const QString amt = g.amount.any() ? g.amount.fixed(decimals) : QString();
        // A group without a key gets no description.
        const QString d1 = g.key.isEmpty() ? QString() : g.first;
        const QString d2 = g.key.isEmpty() ? QString() : g.second;
        grid.appendRow({g.key, d1, d2, qty, amt});
        // The total adds the cells as shown, amounts already rounded to the set's format.
        if (g.quantity.any())
            quantity.add(QVariant(qty));
        if (g.amount.any())
            amount.add(QVariant(amt));
    }
    if (grid.rowCount() > 0) {
        grid.appendRow();
        grid.appendRow({QStringLiteral("合计"), QString(), QString(), quantity.plain(), amount.fixed(decimals)});
        grid.emptyZeroTexts(1, 4);
    }
    return grid;
}

} // namespace queries
