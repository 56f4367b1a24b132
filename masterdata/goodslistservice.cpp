/*
 * Turns the goods list's choices into SQL statements on 货品信息表 and carries out its database work.
 * Each filter method builds a Statement whose values match its ? placeholders in order, sorted
 * through sortList's caption-to-column table; categoryFilter and locationReference first read the
 * category and location tables. remove, stockRows and stockTotal work on the goods' rows in 库存信息表.
 * picks holds the fixed table of picker modes, pick finds one by caption, and pickWrites turns a
 * chosen goods row into the values written back to the caller.
 */
#include "goodslistservice.h"

#include "common/exactsum.h"
#include "common/number.h"
#include "common/sql.h"
#include "common/stocksteps.h"

namespace {

// Order matters: sortCaptions lists the captions in this order, and the first pair, 货品简称 by jm, is
// the fallback for an unknown caption.
const QList<QPair<QString, QString>>& sortList() {
    static const QList<QPair<QString, QString>> list{
        {QStringLiteral("货品简称"), QStringLiteral("jm")},  {QStringLiteral("货品编码"), QStringLiteral("bm")},
        {QStringLiteral("型号"), QStringLiteral("xh")},      {QStringLiteral("规格"), QStringLiteral("gg")},
        {QStringLiteral("单价"), QStringLiteral("dj")},      {QStringLiteral("警戒上限"), QStringLiteral("jjsx")},
        {QStringLiteral("警戒下限"), QStringLiteral("jjxx")}};
    return list;
}

// For example ("单价", true) gives " ORDER BY dj DESC"; the column always comes from the fixed list,
// never from the caption text itself.
QString orderBy(const QString& sortCaption, bool descending) {
    return QStringLiteral(" ORDER BY ") + GoodsListService::sortColumn(sortCaption) +
           (descending ? QStringLiteral(" DESC") : QString());
}

const QString kSelect = QStringLiteral("SELECT * FROM 货品信息表");

// A stored number as its plain text; empty when it has no value.
QString plainOrEmpty(const QVariant& v) {
    // A null value and a value with empty text both give empty text; any other value is read as a
    // double before plainNumber.
    return v.isNull() || v.toString().isEmpty() ? QString() : num::plainNumber(v.toDouble());
}

} // namespace

QStringList GoodsListService::sortCaptions() {
    QStringList out;
    for (const auto& [caption, column] : sortList())
        out << caption;
    return out;
}

QString GoodsListService::sortColumn(const QString& caption) {
    for (const auto& [c, column] : sortList())
        if (c == caption)
            return column;
    return sortList().first().second;
}

Statement GoodsListService::categoryFilter(const QString& category, bool summing, const QString& sortCaption,
                                           bool descending) const {
    const QString order = orderBy(sortCaption, descending);
    // Without summing, only goods filed directly under the category match.
    if (!summing)
        return {kSelect + QStringLiteral(" WHERE sslb=?") + order, {category}};
    // The level is the bs of the first matching category row by seq; when no row matches, the
    // level is empty.
    const QString level =
        sql::scalar(m_db, QStringLiteral("SELECT bs FROM 货品类别表 WHERE hplb=? ORDER BY seq LIMIT 1"), {category})
            .toString();
    const QString children = QStringLiteral(" OR sslb IN (SELECT hplb FROM 货品类别表 WHERE csy=?)");
    const QString grandchildren = QStringLiteral(
        " OR sslb IN (SELECT hplb FROM 货品类别表 WHERE csy IN (SELECT hplb FROM 货品类别表 WHERE csy=?))");
    // Level 3 matches the category alone. Level 2 adds goods of the categories whose csy is the
    // category, and level 1 also adds the next level down. Each ? gets the category, so there are
    // one, two or three values, matching the placeholders.
    if (level == QLatin1String("3"))
        return {kSelect + QStringLiteral(" WHERE sslb=?") + order, {category}};
    if (level == QLatin1String("2"))
        return {kSelect + QStringLiteral(" WHERE sslb=?") + children + order, {category, category}};
    if (level == QLatin1String("1"))
        return {kSelect + QStringLiteral(" WHERE sslb=?") + children + grandchildren + order,
                {category, category, category}};
    // Any other level, including an unknown category's empty one, drops the WHERE and lists every
    // goods.
    return {kSelect + order, {}};
}

std::optional<QString> GoodsListService::locationReference(const QString& bs) const {
    // Only the first location with that bs by seq is used; when there is none, the result is
    // nullopt.
    const QList<QSqlRecord> rows =
        sql::rows(m_db, QStringLiteral("SELECT ckmc, hwmc FROM 货位信息表 WHERE bs=? ORDER BY seq LIMIT 1"), {bs});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(0).toString() + QLatin1Char('-') + rows.first().value(1).toString();
}

Statement GoodsListService::locationFilter(const QString& reference, const QString& sortCaption, bool descending) {
    return {kSelect + QStringLiteral(" WHERE cshw=?") + orderBy(sortCaption, descending), {reference}};
}

Statement GoodsListService::directionFilter(const QString& filter, bool categoryMode, const QString& sortCaption,
                                            bool descending) {
    const QString order = orderBy(sortCaption, descending);
    // An empty filter lists every goods; otherwise categoryMode chooses between sslb and cshw.
    if (filter.isEmpty())
        return {kSelect + order, {}};
    return {kSelect + (categoryMode ? QStringLiteral(" WHERE sslb=?") : QStringLiteral(" WHERE cshw=?")) + order,
            {filter}};
}

Statement GoodsListService::refresh() {
    // Always sorted by code, whatever sort is chosen.
    return {kSelect + QStringLiteral(" ORDER BY bm"), {}};
}

void GoodsListService::remove(const QString& code, bool withStock) const {
    // Both deletes run in one transaction, the stock rows before the goods row; an exception
    // before commit leaves tx uncommitted.
    sql::Transaction tx(m_db);
    stock::lockForPosting(m_db); // no save writes under the code while it goes
    if (withStock)
        sql::run(m_db, QStringLiteral("DELETE FROM 库存信息表 WHERE bm=?"), {code});
    sql::run(m_db, QStringLiteral("DELETE FROM 货品信息表 WHERE bm=?"), {code});
    tx.commit();
}

QList<StockPanelRow> GoodsListService::stockRows(const QString& code) const {
    // Null quantities and prices show as empty; at most StockPanelRows rows are read, in seq
    // order.
    const auto text = [](const QVariant& v) { return v.isNull() ? QString() : num::plainNumber(v); };
    QList<StockPanelRow> out;
    for (const QSqlRecord& r :
         sql::rows(m_db,
                   QStringLiteral("SELECT ckmc, sl, pjdj FROM 库存信息表 WHERE bm=? ORDER BY seq LIMIT %1")
                       .arg(StockPanelRows),
                   {code}))
        out << StockPanelRow{r.value(0).toString(), text(r.value(1)), text(r.value(2))};
    return out;
}

QString GoodsListService::stockTotal(const QString& code) const {
    // The count and the exact sum come from one query; a count of zero gives empty text, so goods
    // without stock rows show nothing rather than 0.
    const QList<QSqlRecord> rows = sql::rows(
        m_db,
        QStringLiteral("SELECT count(*), %1 FROM 库存信息表 WHERE bm=?").arg(sql::exactSum(m_db, QStringLiteral("sl"))),
        {code});
    if (rows.isEmpty() || rows.first().value(0).toLongLong() == 0)
        return {};
    return num::plainNumber(rows.first().value(1));
}

const QList<GoodsPick>& GoodsListService::picks() {
    using P = GoodsPick::Price;
    const QString pdcf = QStringLiteral("ActpdcfExecute");
    const QString bd = QStringLiteral("ActbdExecute");
    // A document mode: one caller, line set and no fields; warehouse names the caller's control
    // for the stock-row price, and handlers run after the write.
    const auto line = [](const char* caption, const char* caller, P price, const QString& warehouse = {},
                         const QStringList& handlers = {}) {
        return GoodsPick{
            QString::fromUtf8(caption), {QString::fromLatin1(caller)}, true, {}, price, warehouse, handlers};
    };
    // A query mode: any number of callers and the fields written to each, with no price.
    const auto query = [](const char* caption, const QStringList& callers,
                          const QList<QPair<QString, QString>>& fields) {
        return GoodsPick{QString::fromUtf8(caption), callers, false, fields, P::None, {}, {}};
    };
    const QString bm = QStringLiteral("bm");
    // Built once on the first call; the lambdas and the two handler names are used only then. Nine
    // document modes come before six query modes.
    static const QList<GoodsPick> table{
        line("入库单-选择货品", "Tform_hprk", P::InPrice, {}, {pdcf}),
        line("初始入库-选择货品", "Tform_csrk", P::InPrice, {}, {pdcf}),
        line("出库单-选择货品", "Tform_hpck", P::StockOrOutPrice, QStringLiteral("ComboBox3"), {bd, pdcf}),
        line("调库单-选择货品", "Tform_hptk", P::StockOrInPrice, QStringLiteral("ComboBox1"), {bd, pdcf}),
        line("损耗单-选择货品", "Tform_hpsh", P::StockOrInPrice, QStringLiteral("ComboBox3"), {pdcf}),
        line("借货单-选择货品", "Tform_hpjc", P::InPrice),
        line("还货单-选择货品", "Tform_hphr", P::InPrice),
        line("退货入库单-选择货品", "Tform_hptk_rk", P::OutPrice),
        line("退货出库单-选择货品", "Tform_hptk_ck", P::InPrice),
        query("货品流向-选择货品", {QStringLiteral("Tform_wplx")},
              {{QStringLiteral("Edit3"), bm},
               {QStringLiteral("Edit1"), QStringLiteral("jm")},
               {QStringLiteral("Edit2"), QStringLiteral("dw")},
               {QStringLiteral("Label6"), QStringLiteral("rbdj")}}),
        query("库存查询-选择货品", {QStringLiteral("Tform_kccx"), QStringLiteral("Tform_kctjb")},
              {{QStringLiteral("Edit1"), bm}}),
        query("初始入库查询-选择货品", {QStringLiteral("Tform_csrkcx")}, {{QStringLiteral("Edit1"), bm}}),
        query("库存汇总-选择货品", {QStringLiteral("Tform_kchz")}, {{QStringLiteral("Edit3"), bm}}),
        query("排行榜-选择货品", {QStringLiteral("Tform_hpbxb")}, {{QStringLiteral("Edit3"), bm}}),
        query("进销存汇总-选择货品", {QStringLiteral("Tform_jxchz")}, {{QStringLiteral("Edit1"), bm}}),
    };
    return table;
}

const GoodsPick* GoodsListService::pick(const QString& caption) {
    // Linear search by exact caption; the pointer points into the static table and stays valid,
    // and an unknown caption gives nullptr.
    for (const GoodsPick& p : picks())
        if (p.caption == caption)
            return &p;
    return nullptr;
}

QList<PickWrite> GoodsListService::pickWrites(const GoodsPick& pick, const QSqlRecord& goods,
                                              const QString& warehouse) const {
    const auto stored = [&goods](const QString& column) { return goods.value(column).toString(); };
    QList<PickWrite> out;
    // Query modes write each (control, column) pair with column -1, in the order of pick.fields.
    if (!pick.line) {
        for (const auto& [control, column] : pick.fields) {
            // Prices are handed over as the stored number's plain text, everything else as stored.
            const bool amount = column == QLatin1String("rbdj") || column == QLatin1String("dj");
            out << PickWrite{-1, control, amount ? plainOrEmpty(goods.value(column)) : stored(column)};
        }
        return out;
    }
    // The fixed cells of a document line, read from the goods row as text; columns 5 and 7 are not
    // written.
    static const QList<QPair<int, QString>> cells{{0, QStringLiteral("jm")}, {1, QStringLiteral("bm")},
                                                  {2, QStringLiteral("xh")}, {3, QStringLiteral("gg")},
                                                  {4, QStringLiteral("dw")}, {8, QStringLiteral("cshw")}};
    for (const auto& [column, field] : cells)
        out << PickWrite{column, {}, stored(field)};

    using P = GoodsPick::Price;
    std::optional<QString> price;
    const QVariant dj = goods.value(QStringLiteral("dj"));
    const QVariant rbdj = goods.value(QStringLiteral("rbdj"));
    // Stock modes look first for the goods' stock row in the caller's warehouse; a found row's
    // pjdj takes the place of any stored price.
    if (pick.price == P::StockOrOutPrice || pick.price == P::StockOrInPrice) {
        const QList<QSqlRecord> stock =
            sql::rows(m_db, QStringLiteral("SELECT pjdj FROM 库存信息表 WHERE bm=? AND ckmc=? ORDER BY seq LIMIT 1"),
                      {stored(QStringLiteral("bm")), warehouse});
        if (!stock.isEmpty())
            price = num::plainNumber(stock.first().value(0));
    }
    if (!price) {
        // Without a stock price, InPrice writes rbdj, and OutPrice and StockOrOutPrice write dj,
        // only when it is non-null, else nothing. StockOrInPrice always writes rbdj, so a null
        // rbdj empties the cell, and None writes no price.
        switch (pick.price) {
        case P::InPrice:
            if (!rbdj.isNull())
                price = plainOrEmpty(rbdj);
            break;
        case P::OutPrice:
        case P::StockOrOutPrice:
            if (!dj.isNull())
                price = plainOrEmpty(dj);
            break;
        case P::StockOrInPrice:
            price = plainOrEmpty(rbdj);
            break;
        case P::None:
            break;
        }
    }
    // Inserted at index 5, before the cshw entry, so the writes stay in column order 0, 1, 2, 3,
    // 4, 6, 8; with no price the list has six entries.
    if (price)
        out.insert(5, PickWrite{6, {}, *price});
    return out;
}
