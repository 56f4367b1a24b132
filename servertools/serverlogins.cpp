#include "serverlogins.h"

#include "common/connection.h"
#include "common/sql.h"
#include "common/sysbase.h"

#include <memory>

namespace servertools {
namespace {

void checkUser(const pgadmin::Credentials& login) {
    if (login.integrated)
        return;
    if (login.user.trimmed().isEmpty())
        throw Failure(QStringLiteral("用户名不能为空"));
    if (login.user.contains(QLatin1Char(';')))
        throw Failure(QStringLiteral("用户名中不能含有分号“;”"));
}

} // namespace

ServerLogins::ServerLogins(const QSqlDatabase& sysbase) : m_sysbase(sysbase) {}

QString ServerLogins::integratedFragment() {
    return QStringLiteral("integrated security=sspi;persist security info=false;");
}

QString ServerLogins::userFragment(const QString& user) {
    return QStringLiteral("persist security info=true;user id=") + user + QLatin1Char(';');
}

QString ServerLogins::testDatabase() {
    return QStringLiteral("abcde12345");
}

void ServerLogins::testLogin(const QString& server, const pgadmin::Credentials& login) {
    checkUser(login);
    std::unique_ptr<pgadmin::Connection> connection;
    try {
        connection = std::make_unique<pgadmin::Connection>(server, login, pgadmin::maintenanceDatabase());
        pgadmin::createDatabase(connection->db(), testDatabase());
        pgadmin::dropDatabase(connection->db(), testDatabase());
    } catch (const Failure&) {
        // A test database left by an earlier failure blocks the next try; remove it if this login can.
        if (connection) {
            try {
                pgadmin::dropDatabase(connection->db(), testDatabase(), true);
            } catch (const Failure&) {
                // the first failure is the one reported
            }
        }
        throw;
    }
}

void ServerLogins::store(const QString& server, const pgadmin::Credentials& login) {
    checkUser(login);
    // The password first: a row without its password would name a login that cannot work. An empty password was
    // not typed, so whatever let the test in (the file's line, a trusting server) stays as it is.
    if (!login.integrated && !login.password.isEmpty())
        server::storePassword(server, login.user, login.password);
    const QString one = login.integrated ? integratedFragment() : QStringLiteral("");
    const QString two = login.integrated ? QStringLiteral("") : userFragment(login.user);
    sql::Transaction tx(m_sysbase);
    if (sql::updateWhere(m_sysbase, QStringLiteral("xtljb"), {{"1", one}, {"2", two}}, {{"zjmc", server}}) == 0)
        sql::insertRow(m_sysbase, QStringLiteral("xtljb"), {{"zjmc", server}, {"1", one}, {"2", two}});
    tx.commit();
}

QString ServerLogins::fragment(const QString& server) const {
    const auto row = sysbase::serverLogin(m_sysbase, server);
    return row ? row->one + row->two : QString();
}

} // namespace servertools
