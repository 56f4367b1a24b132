/*
 * Keeps the system database's list of server account sets and the login fragment stored for each
 * server. The list is read from `帐套信息表`, and fragments come from the first `系统路径表` row of a
 * server. `carryPlovaSets` merges in sets from PLOVA's file without overwriting anything.
 * `enterAsNetworkSet` writes to two databases in order: first the server's maintenance database,
 * then the system database. If the second step fails, it deletes the server row it just added.
 */
#include "setchooser.h"

#include "common/dates.h"
#include "common/password.h"
#include "common/paths.h"
#include "common/pgadmin.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "common/sysbase.h"
#include "platform/registry.h"

#include <QFileInfo>
#include <QSqlRecord>

namespace zelmar {
namespace {

const QString yes = QStringLiteral("是");

// Takes the lowest-`seq` row for the server, so any later duplicate rows are ignored.
std::optional<QSqlRecord> pathRow(const QSqlDatabase& system, const QString& server) {
    const QList<QSqlRecord> rows =
        sql::rows(system, QStringLiteral("SELECT \"1\", \"2\" FROM 系统路径表 WHERE zjmc = ? ORDER BY seq"), {server});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace

SetChooser::SetChooser(const QSqlDatabase& system) : m_system(system) {}

// Rows whose server is NULL or empty are dropped here.
QList<SetRow> SetChooser::list() const {
    QList<SetRow> out;
    for (const QSqlRecord& r :
         sql::rows(m_system, QStringLiteral("SELECT seq, ztmc, zjmc, kl, net FROM 帐套信息表 "
                                            "WHERE zjmc IS NOT NULL AND zjmc <> '' ORDER BY seq")))
        out << SetRow{r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                      r.value(4).toString()};
    return out;
}

void SetChooser::carryPlovaSets(const QSqlDatabase& sysbase) {
    const QList<sysbase::KnownSet> sets = sysbase::knownSets(sysbase);
    sql::Transaction tx(m_system);
    // The whole merge runs under one transaction and commits only after every set has been
    // handled.
    for (const sysbase::KnownSet& set : sets) {
        if (set.ztbh.isEmpty() || set.zjmc.isEmpty())
            continue;
        if (!sql::scalar(m_system, QStringLiteral("SELECT 1 FROM 帐套信息表 WHERE ztmc = ? AND zjmc = ? LIMIT 1"),
                         {set.ztbh, set.zjmc})
                 .isValid())
            sql::insertRow(m_system, QStringLiteral("帐套信息表"),
                           {{"ztmc", set.ztbh},
                            {"ztbh", set.ztbh},
                            {"zjmc", set.zjmc},
                            {"jlrq", set.jlrq.isEmpty() ? QVariant() : QVariant(set.jlrq)},
                            {"kl", set.kl},
                            {"net", QString()}});
        // Login details are added only for servers that have no path row yet, so existing
        // fragments are never replaced.
        if (pathRow(m_system, set.zjmc))
            continue;
        if (const auto login = sysbase::serverLogin(sysbase, set.zjmc))
            sql::insertRow(m_system, QStringLiteral("系统路径表"),
                           {{"zjmc", login->zjmc}, {"1", login->one}, {"2", login->two}});
    }
    tx.commit();
}

// A missing SysBase.mdb means there is nothing to merge, so it returns quietly. A file that exists
// but cannot be read still throws.
void SetChooser::carryPlovaSets() {
    const QString file = paths::dataFile(QStringLiteral("SysBase.mdb"));
    if (!QFileInfo::exists(file))
        return;
    SqliteFile sysbase = SqliteFile::open(file);
    carryPlovaSets(sysbase.db());
}

std::optional<QString> SetChooser::loginFragment(const QString& server) const {
    const auto row = pathRow(m_system, server);
    if (!row)
        return std::nullopt;
    const QString one = row->value(0).toString();
    // For example, with "1" empty and "2" holding a fragment, the result is column "2". If "1" is
    // set, "2" is ignored.
    return one.isEmpty() ? row->value(1).toString() : one;
}

std::optional<QString> SetChooser::joinedFragment(const QString& server) const {
    const auto row = pathRow(m_system, server);
    if (!row)
        return std::nullopt;
    return row->value(0).toString() + row->value(1).toString();
}

QString SetChooser::unavailableText(const QString& server) {
    return QStringLiteral("服务器【 ") + server + QStringLiteral("　】暂时不可用，请先测试连接后再进入系统！");
}

bool SetChooser::passwordMatches(const SetRow& row, const QString& typed) {
    return password::verifyPassword(row.kl, typed);
}

void SetChooser::removeRow(const SetRow& row) {
    sql::run(m_system, QStringLiteral("DELETE FROM 帐套信息表 WHERE seq = ?"), {row.seq});
}

// The order matters: the server insert comes first because rolling back the system transaction
// cannot undo a write on another database.
void SetChooser::enterAsNetworkSet(const SetRow& row) {
    const auto fragment = joinedFragment(row.zjmc);
    if (!fragment)
        throw sql::Error(QStringLiteral("服务器没有登录信息"));
    pgadmin::Connection master(row.zjmc, *fragment, pgadmin::maintenanceDatabase());
    const QSqlDatabase server = master.db();
    // Makes sure the table exists, so the insert works even on a server that has never held a
    // network set.
    sql::exec(server, QStringLiteral("CREATE TABLE IF NOT EXISTS mvckdatebase(ztmc text, jlrq text, kl text, "
                                     "zjmc text, net text)"));
    // The row's own address, so that only this entry is taken back (an earlier entry of the set may exist).
    const QVariant added = sql::scalar(
        server,
        QStringLiteral("INSERT INTO mvckdatebase (ztmc, jlrq, kl, zjmc, net) VALUES (?, ?, ?, ?, ?) RETURNING ctid"),
        {row.ztmc, dates::shortDate(dates::Clock::today()), row.kl, row.zjmc, yes});
    try {
        sql::Transaction tx(m_system);
        // Exactly one row must change. Zero means the row was removed after the list was read, and
        // that is treated as a failure so the server row is taken back.
        if (sql::updateWhere(m_system, QStringLiteral("帐套信息表"), {{"net", yes}}, {{"seq", row.seq}}) != 1)
            throw sql::Error(QStringLiteral("帐套列表中没有此帐套"));
        // The empty `armedBy` leaves VIVA unarmed.
        makeCurrent(row.zjmc, row.ztmc, QString());
        tx.commit();
    } catch (const sql::Error&) {
        try {
            // Deleting by ctid removes only the row inserted above.
            sql::run(server, QStringLiteral("DELETE FROM mvckdatebase WHERE ctid = ?::tid"), {added.toString()});
        } catch (const sql::Error&) {
            // the failure that stopped the entry is the one reported
        }
        throw;
    }
}

// Edits the first row of `系统信息表`, or appends one if the table is empty, so there is a single
// current set.
void SetChooser::makeCurrent(const QString& server, const QString& database, const QString& armedBy) {
    sql::editFirstOrAppend(m_system, QStringLiteral("系统信息表"),
                           {{"zjmc", server}, {"ztmc", database}, {"bak", armedBy}});
}

void SetChooser::repairDataSource() {
    registry::repairDataSource(QVariant(QStringLiteral("25")));
}

} // namespace zelmar
