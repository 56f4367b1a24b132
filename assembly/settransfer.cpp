#include "settransfer.h"

#include "scmodelschema.h"

#include "common/failure.h"
#include "common/sql.h"
#include "common/zelmarrows.h"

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
    ScModelSchema::preparePendingTable(m_sc);
    sql::Transaction tx(m_sc);
    // The pending records go with their documents (older records name their set only through the document).
    for (int k = 0; k < zelmarrows::documentTables().size(); ++k)
        sql::run(m_sc,
                 QStringLiteral("UPDATE %1 SET ztmc = ? WHERE kind = ? AND (ztmc = ? OR (ztmc IS NULL AND zzbh IN "
                                "(SELECT zzbh FROM %2 WHERE ztmc = ?)))")
                     .arg(zelmarrows::pendingTable(), zelmarrows::documentTables().at(k).header),
                 {to, k, from, from});
    for (const QString& table : movedTables())
        sql::run(m_sc, QStringLiteral("UPDATE %1 SET ztmc = ? WHERE ztmc = ?").arg(table), {to, from});
    tx.commit();
}

} // namespace zelmar
