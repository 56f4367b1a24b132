#pragma once
#include "common/pgadmin.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace servertools {

// PLOVA's servers in SysBase.mdb's `xtljb`: each server with its login fragments, "1" for the integrated login and
// "2" for a user; the user's password goes to the client's password file, never into a table.
class ServerLogins {
public:
    explicit ServerLogins(const QSqlDatabase& sysbase);

    static QString integratedFragment(); // "integrated security=sspi;persist security info=false;"
    static QString userFragment(const QString& user);
    // The database a login test makes and drops again.
    static QString testDatabase(); // "abcde12345"

    // Proves that the login can create and drop a database on the maintenance database; after a failure a
    // leftover test database is dropped if the login allows. Throws sql::Error with the reason.
    static void testLogin(const QString& server, const pgadmin::Credentials& login);
    // Records the server and its fragment (one row per server) and, for a user with a password, that password in
    // the password file. Call only after a successful test.
    void store(const QString& server, const pgadmin::Credentials& login);

    // "1" followed by "2" of the server's row; empty when the server has none.
    QString fragment(const QString& server) const;

private:
    QSqlDatabase m_sysbase;
};

} // namespace servertools
