/*
 * Reads two tables through sql::rows and copies each record, by column position, into plain
 * structs. serverLogin keeps only the lowest-seq row for the given server and gives nothing when
 * there is none. knownSets returns every row in seq order.
 */
#include "sysbase.h"

#include "sql.h"

#include <QSqlRecord>

namespace sysbase {

std::optional<ServerLogin> serverLogin(const QSqlDatabase& db, const QString& server) {
    const QList<QSqlRecord> rows =
        sql::rows(db, QStringLiteral("SELECT zjmc, \"1\", \"2\" FROM xtljb WHERE zjmc = ? ORDER BY seq"), {server});
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord& r = rows.first();
    return ServerLogin{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()};
}

QList<KnownSet> knownSets(const QSqlDatabase& db) {
    QList<KnownSet> out;
    for (const QSqlRecord& r :
         sql::rows(db, QStringLiteral("SELECT ztbh, ztmc, jlrq, kl, zjmc, net FROM ztxxb ORDER BY seq")))
        out << KnownSet{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                        r.value(3).toString(), r.value(4).toString(), r.value(5).toString()};
    return out;
}

} // namespace sysbase
