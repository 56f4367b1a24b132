#include "settransfer.h"

#include "documents.h"
#include "scmodelschema.h"

#include "common/connection.h"
#include "common/failure.h"
#include "common/sql.h"
#include "common/stocksteps.h"
#include "common/zelmarrows.h"

#include <QSqlRecord>

namespace zelmar {
namespace {

// The pending records of a set's documents: those that name the set, and older ones that name it only through their
// document. Values: the kind, the set, the set.
QString pendingOf(const QString& header) {
    return QStringLiteral("kind = ? AND (ztmc = ? OR (ztmc IS NULL AND zzbh IN (SELECT zzbh FROM %1 WHERE ztmc = ?)))")
        .arg(header);
}

QString busyText(const QString& from) {
    return QStringLiteral("帐套【") + from + QStringLiteral("】正有单据在保存，请稍后再转换！");
}

} // namespace

QList<TransferListRow> SetTransfer::listSets(const QSqlDatabase& system) {
    QList<TransferListRow> out;
    for (const QSqlRecord& r :
         sql::rows(system, QStringLiteral("SELECT ztbh, ztmc, bclj, zjmc FROM 帐套信息表 ORDER BY seq")))
        out << TransferListRow{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                               r.value(3).toString()};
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

bool SetTransfer::hasPending(const QString& from) const {
    for (int k = 0; k < zelmarrows::documentTables().size(); ++k)
        if (sql::scalar(m_sc,
                        QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                            .arg(zelmarrows::pendingTable(), pendingOf(zelmarrows::documentTables().at(k).header)),
                        {k, from, from})
                .isValid())
            return true;
    return false;
}

void SetTransfer::move(const QString& from, const QString& to) {
    // The pending records go with their documents; a record that is still there is one no server can answer for.
    for (int k = 0; k < zelmarrows::documentTables().size(); ++k)
        sql::run(m_sc,
                 QStringLiteral("UPDATE %1 SET ztmc = ? WHERE %2")
                     .arg(zelmarrows::pendingTable(), pendingOf(zelmarrows::documentTables().at(k).header)),
                 {to, k, from, from});
    QStringList headers;
    for (const zelmarrows::DocumentTables& kind : zelmarrows::documentTables())
        headers << kind.header;
    for (const QString& table : movedTables())
        sql::run(m_sc,
                 headers.contains(table)
                     ? QStringLiteral("UPDATE %1 SET %2 = coalesce(%2, ztmc), ztmc = ? WHERE ztmc = ?")
                           .arg(table, zelmarrows::originColumn())
                     : QStringLiteral("UPDATE %1 SET ztmc = ? WHERE ztmc = ?").arg(table),
                 {to, from});
}

void SetTransfer::transfer(const QString& from, const QString& to, const SourceServer& source) {
    if (const auto why = refusal(from, to))
        throw Failure(*why);
    ScModelSchema::preparePendingTable(m_sc);
    ScModelSchema::prepareOrigins(m_sc);
    {
        sql::Transaction tx(m_sc);
        if (!hasPending(from)) {
            move(from, to);
            tx.commit();
            return;
        }
    }
    // A save of the set between its two commits holds the set's posting lock until its server commit: once the
    // transfer holds it, no save of the set is half-way, and the server answers for those that were cut off.
    if (!source)
        throw Failure(QStringLiteral("无法确认帐套【") + from + QStringLiteral("】中未完成保存的单据，所以没有转换。"));
    const QSqlDatabase server = source();
    sql::Transaction hold(server);
    sql::scalar(server, QStringLiteral("SELECT set_config('lock_timeout', ?, true)"),
                {QString::number(server::lockTimeoutMs())});
    try {
        stock::lockForPosting(server);
    } catch (const sql::Error& e) {
        if (e.cause() == sql::Error::Cause::Busy)
            throw Failure(busyText(from));
        throw;
    }
    if (Documents::settlePending(m_sc, server, from) > 0)
        throw Failure(busyText(from));
    sql::Transaction tx(m_sc);
    move(from, to);
    tx.commit();
}

} // namespace zelmar
