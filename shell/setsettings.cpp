/*
 * Reads and writes an account set's settings, kept in the first row by seq of 系统信息表, translating
 * stored codes to the settings window's page values and back; it also empties chosen tables. Each
 * read selects only the columns it needs from that row, and each save writes its columns through
 * sql::editFirstOrAppend.
 */
#include "setsettings.h"

#include "common/schema.h"
#include "common/sql.h"

namespace setsettings {
namespace {

// A mask's index is its number of decimals: "0.00" is at index 2.
const QStringList kMasks{"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000"};

// When the table has no rows, value(0) gives an empty record, so every column reads as an empty
// string.
QSqlRecord settingsRow(const QSqlDatabase& db, const QString& columns) {
    return sql::rows(db, QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM 系统信息表 ORDER BY seq LIMIT 1"))
        .value(0);
}

QString trueFalse(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Only the exact text "true" sets a flag. hpcx "hz" gives Name and "py" gives Pinyin; anything
// else, including "bm" or empty, gives Code.
SystemPage systemPageOf(const QString& sfgz, const QString& gzqx, const QString& hpcx) {
    SystemPage p;
    p.direct = sfgz == QLatin1String("true");
    p.mayChoose = gzqx == QLatin1String("true");
    p.search = hpcx == QLatin1String("hz") ? Search::Name : hpcx == QLatin1String("py") ? Search::Pinyin : Search::Code;
    return p;
}

// Example: "0.000" is at index 3, so decimals becomes "3". A mask outside kMasks leaves decimals
// at its default. Only sffs "1" means fifo.
SetPage setPageOf(const QString& xsdcd, const QString& sffs, const QString& fkc) {
    SetPage p;
    const qsizetype i = kMasks.indexOf(xsdcd);
    if (i >= 0)
        p.decimals = QString::number(i);
    p.fifo = sffs == QLatin1String("1");
    p.negativeStock = fkc == QLatin1String("true");
    return p;
}

// Example: "2" gives "0.00". Any text outside "0" to "6", such as "7" or "", keeps the stored
// mask.
QString maskFor(const QString& decimals, const QString& storedMask) {
    static const QStringList digits{"0", "1", "2", "3", "4", "5", "6"};
    const qsizetype i = digits.indexOf(decimals);
    return i >= 0 ? kMasks.at(i) : storedMask;
}

QString hpcxOf(Search search) {
    return search == Search::Name     ? QStringLiteral("hz")
           : search == Search::Pinyin ? QStringLiteral("py")
                                      : QStringLiteral("bm");
}

SystemPage SetSettings::systemPage() const {
    const QSqlRecord r = settingsRow(m_db, QStringLiteral("sfgz, gzqx, hpcx"));
    return systemPageOf(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
}

SetPage SetSettings::setPage() const {
    const QSqlRecord r = settingsRow(m_db, QStringLiteral("xsdcd, sffs, fkc"));
    return setPageOf(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
}

void SetSettings::saveSystemPage(const SystemPage& page) const {
    sql::editFirstOrAppend(
        m_db, QStringLiteral("系统信息表"),
        {{"hpcx", hpcxOf(page.search)}, {"sfgz", trueFalse(page.direct)}, {"gzqx", trueFalse(page.mayChoose)}});
}

SetValues SetSettings::saveSetPage(const QString& decimalsText, bool fifo, bool negativeStock) const {
    // The stored mask is read and the new values are written inside one transaction. shf and fkc
    // both take the negative-stock choice.
    sql::Transaction tx(m_db);
    const QString stored = settingsRow(m_db, QStringLiteral("xsdcd")).value(0).toString();
    SetValues v{maskFor(decimalsText, stored), fifo ? QStringLiteral("1") : QStringLiteral("0"),
                trueFalse(negativeStock), trueFalse(negativeStock)};
    sql::editFirstOrAppend(m_db, QStringLiteral("系统信息表"),
                           {{"xsdcd", v.xsdcd}, {"sffs", v.sffs}, {"shf", v.shf}, {"fkc", v.fkc}});
    tx.commit();
    return v;
}

const QStringList& SetSettings::purgeItems() {
    static const QStringList items{
        "全部",       "库存信息表", "往来单位信息表", "物品流向信息表", "物品流向信息表1", "警戒线信息表",
        "货品信息表", "货品类别表", "员工类别表",     "员工信息表",     "计量单位信息表",  "仓库信息表",
        "货位信息表", "单据审核表", "出库单据类型表", "入库单据类型表"};
    return items;
}

// The trimmed text must match an item exactly. Example: " 货品信息表 " becomes index 6 and empties that
// one table, while "全部" (index 0) empties all 15 others. A table unknown to the schema or an SQL
// error returns Failed before the commit.
SetSettings::PurgeResult SetSettings::purge(const QString& text) const {
    const QString name = text.trimmed();
    const QStringList& items = purgeItems();
    const qsizetype i = items.indexOf(name);
    if (i < 0)
        return PurgeResult::Failed;
    const QStringList tables = i == 0 ? items.mid(1) : QStringList{name};
    try {
        sql::Transaction tx(m_db);
        for (const QString& t : tables) {
            const schema::Table* table = schema::findTable(schema::Database::AccountSet, t);
            if (!table)
                return PurgeResult::Failed;
            sql::run(m_db, QStringLiteral("DELETE FROM ") + schema::quoteIdentifier(table->name));
        }
        tx.commit();
    } catch (const sql::Error&) {
        return PurgeResult::Failed;
    }
    return i == 0 ? PurgeResult::EmptiedAll : PurgeResult::Emptied;
}

Company SetSettings::company() const {
    const QSqlRecord r = settingsRow(m_db, QStringLiteral("ksmc, tel, fax, dz, bz"));
    return {r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
            r.value(4).toString()};
}

void SetSettings::saveCompany(const Company& c) const {
    QVariantMap values;
    const QList<QPair<const char*, QString>> fields{
        {"ksmc", c.ksmc}, {"tel", c.tel}, {"fax", c.fax}, {"dz", c.dz}, {"bz", c.bz}};
    // Empty fields are left out, so a field cleared in the window keeps its stored value.
    for (const auto& [column, text] : fields)
        if (!text.isEmpty())
            values.insert(QLatin1String(column), text);
    sql::editFirstOrAppend(m_db, QStringLiteral("系统信息表"), values);
}

} // namespace setsettings
