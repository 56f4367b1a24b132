#include "settransfer.h"

#include "common/failure.h"
#include "common/sql.h"

#include <QSqlRecord>

namespace zelmar {

QList<TransferListRow> SetTransfer::listSets(const QSqlDatabase& system) {
    QList<TransferListRow> out;
    for (const QSqlRecord& r :
         sql::rows(system, QStringLiteral("SELECT ztbh, ztmc, bclj FROM 帐套信息表 ORDER BY seq")))
        out << TransferListRow{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()};
    return out;
}

std::optional<QString> SetTransfer::refusal(const QString& from, const QString& to) {
    if (from == to)
        return QStringLiteral("转出帐套名称和转入帐套名称不可以相同！");
    if (from.isEmpty())
        return QStringLiteral("转出帐套名称不可以为空！");
    if (to.isEmpty())
        return QStringLiteral("转入帐套名称不可以为空！");
    return std::nullopt;
}

QStringList SetTransfer::movedTables() {
    return {"sc_model", "sc_pl", "sczzd", "sczzd_xx", "sccxd", "sccxd_xx"};
}

void SetTransfer::transfer(const QString& from, const QString& to) {
    if (const auto why = refusal(from, to))
        throw Failure(*why);
    sql::Transaction tx(m_sc);
    for (const QString& table : movedTables())
        sql::run(m_sc, QStringLiteral("UPDATE %1 SET ztmc = ? WHERE ztmc = ?").arg(table), {to, from});
    tx.commit();
}

} // namespace zelmar
