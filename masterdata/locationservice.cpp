/*
 * Implements the rules of 货位信息表 for the location window over one database connection: numbering
 * and codes through the codes helpers, lookup of a location by its tree text, validation and then
 * update-or-insert on save, and deletion by warehouse and name. save runs its checks in a fixed
 * order and returns a Result, which messageOf turns into the text shown to the user.
 */
#include "locationservice.h"

#include "codes.h"

#include "common/sql.h"

namespace {
const QString kTable = QStringLiteral("货位信息表");
}

int LocationService::nextNumber() const {
    return codes::nextNumber(m_db, kTable);
}

QString LocationService::codeOf(int number) {
    return codes::code(QStringLiteral("HW"), number, 3);
}

QString LocationService::messageOf(Result result) {
    switch (result) {
    case Result::Added:
        return QStringLiteral("货位添加成功！");
    case Result::Modified:
        return QStringLiteral("货位修改成功！");
    case Result::NoWarehouse:
        return QStringLiteral("添加货位的仓库名称不可为空！");
    case Result::NoName:
        return QStringLiteral("添加货位名称不可为空！");
    case Result::UnknownWarehouse:
        return QStringLiteral("此仓库不存在，请选择仓库！");
    case Result::Duplicate:
        return QStringLiteral("此仓库中的此货位已经存在！");
    }
    // Reached only for a value outside the enumerators; it gives an empty text.
    return {};
}

std::optional<LocationFields> LocationService::findByText(const QString& bs) const {
    // Several rows can share a tree text; ordering by seq means the earliest one is taken.
    const QList<QSqlRecord> rows = sql::rows(
        m_db, QStringLiteral("SELECT ckmc, hwmc, wzms, bz, bh, hwbh FROM 货位信息表 WHERE bs=? ORDER BY seq"), {bs});
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord& r = rows.first();
    return LocationFields{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                          r.value(3).toString(), r.value(4).toInt(),    r.value(5).toString()};
}

LocationService::Result LocationService::save(const LocationFields& f, bool modify) {
    // The checks run in this order, so a form with both fields empty reports the missing warehouse
    // first.
    if (f.ckmc.isEmpty())
        return Result::NoWarehouse;
    if (f.hwmc.isEmpty())
        return Result::NoName;
    if (!sql::scalar(m_db, QStringLiteral("SELECT count(*) FROM 仓库信息表 WHERE ckmc=?"), {f.ckmc}).toInt())
        return Result::UnknownWarehouse;
    // The warehouse and location name together identify the row, both for the existence check and
    // for the update.
    const QVariantMap where{{"ckmc", f.ckmc}, {"hwmc", f.hwmc}};
    const bool exists =
        sql::scalar(m_db, QStringLiteral("SELECT count(*) FROM 货位信息表 WHERE ckmc=? AND hwmc=?"), {f.ckmc, f.hwmc})
            .toInt() > 0;
    if (exists && !modify)
        return Result::Duplicate;
    if (exists) {
        // An existing pair in change mode updates only the description and remark; the key,
        // number, code and tree text stay as stored.
        records::modifyFilled(m_db, kTable, {{"wzms", f.wzms}, {"bz", f.bz}}, where);
        return Result::Modified;
    }
    // A new row's tree text is name + "(" + code + ")". For example, A1 with code HW001 gives
    // A1(HW001), the text findByText later matches.
    records::addFilled(m_db, kTable, {{"wzms", f.wzms}, {"bz", f.bz}},
                       {{"ckmc", f.ckmc},
                        {"hwmc", f.hwmc},
                        {"bh", f.bh},
                        {"bs", f.hwmc + QLatin1Char('(') + f.hwbh + QLatin1Char(')')},
                        {"hwbh", f.hwbh}});
    return Result::Added;
}

int LocationService::remove(const QString& ckmc, const QString& hwmc) {
    return sql::run(m_db, QStringLiteral("DELETE FROM 货位信息表 WHERE ckmc=? AND hwmc=?"), {ckmc, hwmc});
}
