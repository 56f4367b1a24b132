/*
 * Rights works on table yhqxb of the sc connection, whose rows hold user, set and key, with pd set
 * to 'true' or 'false'. Login reads names and passwords from 用户信息表 of the server connection.
 * Rights::keys is the fixed key list that both granted and grant go by.
 */
#include "rights.h"

#include "common/password.h"
#include "common/sql.h"
#include "common/zelmarrows.h"

#include <QSqlRecord>

namespace zelmar {

Rights::Rights(const QSqlDatabase& sc) : m_sc(sc) {}

QStringList Rights::keys() {
    return {"n1", "n19", "n20", "n22", "n23", "n4", "n6", "n7", "n10", "n12", "n13"};
}

QString Rights::superAdministrator() {
    return zelmarrows::superAdministrator();
}

bool Rights::allowed(const QString& user, const QString& set, const QString& key) const {
    return zelmarrows::granted(m_sc, user, set, key);
}

// Lowercases each key read, keeps only known keys and drops repeats in seq order, so rows 'N4',
// 'n4' and 'n99' give ['n4'].
QStringList Rights::granted(const QString& user, const QString& set) const {
    QStringList out;
    for (const QSqlRecord& r : sql::rows(
             m_sc, QStringLiteral("SELECT yhqx FROM yhqxb WHERE yhmc = ? AND ztmc = ? AND pd = 'true' ORDER BY seq"),
             {user, set})) {
        const QString key = r.value(0).toString().toLower();
        if (keys().contains(key) && !out.contains(key))
            out << key;
    }
    return out;
}

// The first grant for a user and set inserts keys n1 to n50 as 'false'. Each of the eleven keys is
// then set from ticked, matched case-insensitively, and the other keys from n1 to n50 keep their
// values. Everything is committed at the end.
void Rights::grant(const QString& user, const QString& set, const QStringList& ticked) {
    sql::Transaction tx(m_sc);
    if (!sql::scalar(m_sc, QStringLiteral("SELECT 1 FROM yhqxb WHERE yhmc = ? AND ztmc = ? LIMIT 1"), {user, set})
             .isValid()) {
        sql::Statement insert(m_sc,
                              QStringLiteral("INSERT INTO yhqxb (ztmc, yhmc, yhqx, pd) VALUES (?, ?, ?, 'false')"));
        for (int n = 1; n <= 50; ++n)
            insert.run(set, user, QStringLiteral("n%1").arg(n));
    }
    sql::Statement update(m_sc, QStringLiteral("UPDATE yhqxb SET pd = ? WHERE yhmc = ? AND ztmc = ? AND yhqx = ?"));
    for (const QString& key : keys()) {
        const bool on = ticked.contains(key, Qt::CaseInsensitive);
        update.run(on ? QStringLiteral("true") : QStringLiteral("false"), user, set, key);
    }
    tx.commit();
}

void Rights::removeUser(const QString& user) {
    sql::run(m_sc, QStringLiteral("DELETE FROM yhqxb WHERE yhmc = ?"), {user});
}

Login::Login(const QSqlDatabase& server) : m_server(server) {}

QStringList Login::userNames(const QSqlDatabase& server) {
    QStringList out;
    for (const QSqlRecord& r : sql::rows(server, QStringLiteral("SELECT yhmc FROM 用户信息表 ORDER BY seq")))
        out << r.value(0).toString();
    return out;
}

bool Login::passwordMatches(const QSqlDatabase& server, const QString& user, const QString& typed) {
    const QList<QSqlRecord> rows =
        sql::rows(server, QStringLiteral("SELECT yhkl FROM 用户信息表 WHERE yhmc = ? ORDER BY seq"), {user});
    // Only the first row by seq is checked. No row, or typed text with no canonical form, gives
    // false.
    if (rows.isEmpty())
        return false;
    const auto canonical = password::canonicalPassword(typed);
    return canonical && password::verifyPassword(rows.first().value(0).toString(), *canonical);
}

Login::Outcome Login::check(const QString& user, const QString& typed) {
    // Every call counts, a success included: the first three failures give Wrong and the fourth
    // gives LastTryFailed.
    ++m_counter;
    if (passwordMatches(m_server, user, typed))
        return Outcome::LoggedIn;
    return m_counter < 4 ? Outcome::Wrong : Outcome::LastTryFailed;
}

} // namespace zelmar
