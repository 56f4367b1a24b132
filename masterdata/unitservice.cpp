/*
 * Keeps three tables in step with the windows that edit them. UnitService adds, renames and
 * deletes units in 计量单位信息表 by their seq, and ConversionService checks and writes a goods' dwzh
 * conversions. For a unit change, the goods' stock unit in one warehouse and a conversion go to
 * unitchange::plan, which gives an old and a new unit with their numbers. changeUnit then rescales
 * the goods rows and that warehouse's stock rows in one transaction. Refusals come back as a
 * Result or ConversionMessage for the window to show, and database failures leave as sql::Error.
 */
#include "unitservice.h"

#include "common/number.h"
#include "common/sql.h"

QString UnitService::messageOf(Result result) {
    switch (result) {
    case Result::Saved:
        return {};
    case Result::Empty:
        return QStringLiteral("计量单位不可为空！");
    case Result::Duplicate:
        return QStringLiteral("已经存在此计量单位！");
    }
    // Reached only for a value outside the three enumerators, which then shows the empty text, as
    // Saved does.
    return {};
}

QStringList UnitService::names() const {
    QStringList out;
    for (const QSqlRecord& r : sql::rows(m_db, QStringLiteral("SELECT jldw FROM 计量单位信息表 ORDER BY seq")))
        out << r.value(0).toString();
    return out;
}

UnitService::Result UnitService::add(const QString& name) {
    if (name.isEmpty())
        return Result::Empty;
    if (sql::scalar(m_db, QStringLiteral("SELECT count(*) FROM 计量单位信息表 WHERE jldw=?"), {name}).toInt() > 0)
        return Result::Duplicate;
    sql::insertRow(m_db, QStringLiteral("计量单位信息表"), {{"jldw", name}});
    return Result::Saved;
}

UnitService::Result UnitService::rename(qint64 seq, const QString& name) {
    if (name.isEmpty())
        return Result::Empty;
    sql::updateWhere(m_db, QStringLiteral("计量单位信息表"), {{"jldw", name}}, {{"seq", seq}});
    return Result::Saved;
}

bool UnitService::remove(qint64 seq) {
    // True only when the delete reached at least one row; an unknown seq gives false and no
    // refusal text.
    return sql::run(m_db, QStringLiteral("DELETE FROM 计量单位信息表 WHERE seq=?"), {seq}) > 0;
}

namespace unitchange {

// Which side of the conversion the stock is in sets the direction. With 1 箱 = 12 个 and stock in 个,
// u2 matches, so the old unit is 个, the new one 箱, nOld is 12 and nNew is 1. Then 24 个 become 24 ×
// 1 ÷ 12 = 2 箱, and a price of 0.5 becomes 0.5 × 12 ÷ 1 = 6. u2 is tried before u1, so that side
// wins when both names equal the stock unit.
std::variant<UnitChange, ConversionMessage> plan(const QString& warehouse, const QString& stockUnit, const QString& n1,
                                                 const QString& u1, const QString& n2, const QString& u2) {
    if (warehouse.isEmpty())
        return ConversionMessage{QStringLiteral("请选择要更换单位的仓库！"), true, ConversionField::Warehouse};
    if (stockUnit.isEmpty())
        return ConversionMessage{QStringLiteral("库中此产品单位不存在，请修改后再更换！"), false};
    if (auto refused = ConversionService::checkNumbers(n1, n2))
        return *refused;
    const double a = *num::parseNumber(n1);
    const double b = *num::parseNumber(n2);
    if (stockUnit == u2)
        return UnitChange{u2, u1, b, a};
    if (stockUnit == u1)
        return UnitChange{u1, u2, a, b};
    return ConversionMessage{QStringLiteral("进行转换的单位和库存单位不符。请修改后再转换！"), true};
}

double scale(double value, double multiplier, double divisor) {
    // The left operand is widened to long double, so value × multiplier is not rounded to double
    // before the division; only the final quotient is.
    return double(static_cast<long double>(value) * multiplier / divisor);
}

} // namespace unitchange

QString ConversionService::numbersRefused() {
    return QStringLiteral("转换数必须为大于0的数字！");
}

std::optional<ConversionMessage> ConversionService::checkNumbers(const QString& n1, const QString& n2) {
    // Text is trimmed and then parsed; empty, non-numeric, zero and negative values all fail, and
    // n1 is reported before n2.
    const auto positive = [](const QString& text) {
        const std::optional<double> v = num::parseNumber(text.trimmed());
        return v && *v > 0;
    };
    if (!positive(n1))
        return ConversionMessage{numbersRefused(), true, ConversionField::Number1};
    if (!positive(n2))
        return ConversionMessage{numbersRefused(), true, ConversionField::Number2};
    return std::nullopt;
}

namespace {
Conversion conversionOf(const QSqlRecord& r) {
    return {r.value("zhbh").toString(),       r.value("bm").toString(),  r.value("jm").toString(),
            num::plainNumber(r.value("sl1")), r.value("dw1").toString(), num::plainNumber(r.value("sl2")),
            r.value("dw2").toString()};
}

// %1 receives a column name, bm or zhbh, from the two callers; the looked-up value is bound as a
// parameter in both.
const QString kSelect = QStringLiteral("SELECT zhbh, bm, jm, sl1, dw1, sl2, dw2 FROM dwzh WHERE %1=? ORDER BY seq");
} // namespace

QList<Conversion> ConversionService::ofGoods(const QString& bm) const {
    QList<Conversion> out;
    for (const QSqlRecord& r : sql::rows(m_db, kSelect.arg(QStringLiteral("bm")), {bm}))
        out << conversionOf(r);
    return out;
}

std::optional<Conversion> ConversionService::find(const QString& zhbh) const {
    const QList<QSqlRecord> rows = sql::rows(m_db, kSelect.arg(QStringLiteral("zhbh")), {zhbh});
    if (rows.isEmpty())
        return std::nullopt;
    return conversionOf(rows.first());
}

QString ConversionService::stockUnit(const QString& warehouse, const QString& bm) const {
    return sql::scalar(m_db, QStringLiteral("SELECT dw FROM 库存信息表 WHERE ckmc=? AND bm=? ORDER BY seq"),
                       {warehouse, bm})
        .toString();
}

ConversionService::Outcome ConversionService::save(const Conversion& c, bool modify) {
    const auto refuse = [](const char* text, ConversionField focus) {
        return Outcome{false, {QString::fromUtf8(text), true, focus}};
    };
    // The checks run in the window's field order, so the first bad field gets the focus. dw1 ==
    // dw2 comes before the empty-dw2 check, but two empty units are already caught by the dw1
    // check.
    if (c.zhbh.isEmpty())
        return refuse("转换编号不能为空！", ConversionField::Code);
    if (c.bm.isEmpty())
        return refuse("转换产品编号不能为空！", ConversionField::None);
    if (c.sl1.isEmpty())
        return refuse("转换数不能为空！", ConversionField::Number1);
    if (c.sl2.isEmpty())
        return refuse("转换数不能为空！", ConversionField::Number2);
    if (c.dw1.isEmpty())
        return refuse("转换单位不能为空！", ConversionField::Unit1);
    if (c.dw1 == c.dw2)
        return refuse("转换单位不可以相同！", ConversionField::Unit1);
    if (c.dw2.isEmpty())
        return refuse("转换单位不能为空！", ConversionField::Unit2);
    // Reached only with non-empty numbers; their values are checked after every emptiness and unit
    // check.
    if (auto refused = checkNumbers(c.sl1, c.sl2))
        return Outcome{false, *refused};

    // One code lookup serves both modes: adding needs the code absent, changing needs it present.
    const bool exists = find(c.zhbh).has_value();
    // The numbers are stored as the doubles parsed from the trimmed text, not as the text typed.
    const QVariantMap values{{"zhbh", c.zhbh},
                             {"bm", c.bm},
                             {"jm", c.jm},
                             {"dw1", c.dw1},
                             {"sl1", *num::parseNumber(c.sl1.trimmed())},
                             {"dw2", c.dw2},
                             {"sl2", *num::parseNumber(c.sl2.trimmed())}};
    if (!modify) {
        if (exists)
            return refuse("当前转换编号已存在，请更换转换编号！", ConversionField::None);
        sql::insertRow(m_db, QStringLiteral("dwzh"), values);
        return {true, {QStringLiteral("单们转换添加完成！"), false}};
    }
    if (!exists)
        return refuse("当前转换编号不存在，无法修改！", ConversionField::None);
    sql::updateWhere(m_db, QStringLiteral("dwzh"), values, {{"zhbh", c.zhbh}});
    return {true, {QStringLiteral("单们转换修改完成！"), false}};
}

ConversionService::Outcome ConversionService::remove(const QString& zhbh) {
    // A code matching no row is only reported as not found.
    if (sql::run(m_db, QStringLiteral("DELETE FROM dwzh WHERE zhbh=?"), {zhbh}) == 0)
        return {false, {QStringLiteral("当前转换编号不存在，无法删除！"), false}};
    return {true, {QStringLiteral("单位转换删除完成!"), false}};
}

std::optional<ConversionMessage> ConversionService::changeUnit(const QString& bm, const QString& warehouse,
                                                               const QString& n1, const QString& u1, const QString& n2,
                                                               const QString& u2) {
    // With no warehouse the lookup is skipped, and plan refuses on the warehouse first.
    const QString unit = warehouse.isEmpty() ? QString() : stockUnit(warehouse, bm);
    const auto planned = unitchange::plan(warehouse, unit, n1, u1, n2, u2);
    if (const auto* refused = std::get_if<ConversionMessage>(&planned))
        return *refused;
    const UnitChange& c = std::get<UnitChange>(planned);
    using unitchange::scale;

    // The goods and stock updates below are committed together at tx.commit(); a refusal returned
    // above writes nothing.
    sql::Transaction tx(m_db);
    // Only while the goods is still in the old unit, so that a second warehouse never rescales it twice.
    sql::Statement goods(m_db, QStringLiteral("UPDATE 货品信息表 SET dw=?, dj=?, rbdj=? WHERE seq=?"));
    for (const QSqlRecord& r :
         sql::rows(m_db, QStringLiteral("SELECT seq, dw, dj, rbdj FROM 货品信息表 WHERE bm=?"), {bm})) {
        if (r.value("dw").toString() != c.oldUnit)
            continue;
        // dj and rbdj are prices, so they take nOld ÷ nNew, the same factor as the stock prices.
        goods.run(c.newUnit, scale(r.value("dj").toDouble(), c.nOld, c.nNew),
                  scale(r.value("rbdj").toDouble(), c.nOld, c.nNew), r.value("seq"));
    }
    // A count kept on the row moves with it: its quantities and prices as the stock's, its amounts as they are; the
    // book a count keeps where the set has it.
    const bool keptBook = m_db.record(QStringLiteral("库存信息表")).contains(QStringLiteral("zmsl"));
    const QStringList quantities{QStringLiteral("sl"), QStringLiteral("sjsl"), QStringLiteral("sysl")};
    QStringList prices{QStringLiteral("pjdj"), QStringLiteral("sjdj")};
    // This one order (quantities, zmsl, then prices) drives the SET list, the SELECT and the bound
    // values. All three must be built from the same list, with seq bound last.
    QStringList columns = quantities;
    if (keptBook) {
        columns << QStringLiteral("zmsl");
        prices << QStringLiteral("zmdj");
    }
    columns += prices;
    QStringList sets{QStringLiteral("dw=?")};
    for (const QString& column : columns)
        sets << column + QStringLiteral("=?");
    sql::Statement stock(m_db, QStringLiteral("UPDATE 库存信息表 SET ") + sets.join(QStringLiteral(", ")) +
                                   QStringLiteral(" WHERE seq=?"));
    for (const QSqlRecord& r : sql::rows(m_db,
                                         QStringLiteral("SELECT seq, dw, ") + columns.join(QStringLiteral(", ")) +
                                             QStringLiteral(" FROM 库存信息表 WHERE ckmc=? AND bm=?"),
                                         {warehouse, bm})) {
        if (r.value("dw").toString() != c.oldUnit)
            continue;
        QVariantList values{c.newUnit};
        for (const QString& column : columns) {
            const QVariant v = r.value(column);
            const bool price = prices.contains(column);
            // A null column stays null instead of becoming 0. Quantities take nNew ÷ nOld and
            // prices nOld ÷ nNew, the inverse factors.
            values << (v.isNull() ? v
                                  : QVariant(price ? scale(v.toDouble(), c.nOld, c.nNew)
                                                   : scale(v.toDouble(), c.nNew, c.nOld)));
        }
        values << r.value("seq");
        stock.run(values);
    }
    tx.commit();
    return std::nullopt;
}
