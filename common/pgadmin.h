#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Administration of server account sets on PostgreSQL: database names, connections that go away with their owner,
// CREATE/DROP/RENAME DATABASE, and the dump and restore tools. Every failure throws sql::Error with the server's or
// the tool's own text.
namespace pgadmin {

// A name a server account set may have: a letter or "_", then letters, digits and "_", at most 63 bytes.
bool isValidDatabaseName(const QString& name);
// What a user is told when a name breaks that rule.
QString databaseNameRule();
// The name quoted for SQL; throws sql::Error (with the rule) for any other name.
QString quotedDatabase(const QString& name);

// The database that stands for "no database named" (setting "server/maintenance_database").
QString maintenanceDatabase();

// How to log in: the operating-system user (integrated), or a user with a password given now (the login test)
// or found by the client library in the password file (an empty password).
struct Credentials {
    bool integrated = true;
    QString user;
    QString password;
};

// An open connection, closed and removed when the object goes away.
class Connection {
public:
    // The login that a stored fragment names; an empty or refused fragment throws before anything connects.
    Connection(const QString& server, const QString& fragment, const QString& database);
    Connection(const QString& server, const Credentials& login, const QString& database);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase db() const;
    void close();

private:
    void open(const QString& server, const Credentials& login, const QString& database);
    QString m_name;
};

// The login a stored fragment names, without a password; throws sql::Error when the fragment names none.
Credentials credentialsOf(const QString& fragment);

// CREATE DATABASE "name" ENCODING 'UTF8' TEMPLATE template0.
void createDatabase(const QSqlDatabase& maintenance, const QString& name);
// DROP DATABASE without FORCE: a database in use is refused by the server.
void dropDatabase(const QSqlDatabase& maintenance, const QString& name, bool ifExists = false);
// Throws sql::Error when a client is connected to the database (the server would wait, then refuse a drop or a
// rename); the drop or rename itself stays the guard against one who connects in the meantime.
void refuseInUse(const QSqlDatabase& maintenance, const QString& name);
void renameDatabase(const QSqlDatabase& maintenance, const QString& from, const QString& to);
// A fresh name for a working database ("vorda_<stem>_<random>"), valid and at most 63 bytes.
QString scratchDatabaseName(const QString& stem);

// The program a tool setting names ("tools/pg_dump", "tools/pg_restore"): an absolute path as it stands, a bare name
// from the newest PostgreSQL installation's bin folder, else from PATH.
QString toolPath(const QString& settingKey);

// The arguments a tool gets for a login: "--host=", "--port=", "--username=" where the login names a user, and
// "--no-password"; never a password.
QStringList connectionArguments(const QString& server, const QString& fragment);

// pg_dump -Fc of `database` into `file`; with a `snapshot` exported by an open transaction, the picture it sees.
void dump(const QString& server, const QString& fragment, const QString& database, const QString& file,
          const QString& snapshot = QString());
// pg_restore --no-owner --exit-on-error of `file` into the existing, empty `database`.
void restoreInto(const QString& server, const QString& fragment, const QString& database, const QString& file);
// Creates `database` and restores `file` into it; an existing database is refused, a failed restore drops the new
// database again.
void restoreAsNew(const QString& server, const QString& fragment, const QString& database, const QString& file);
// Replaces `database` by the contents of `file`: restores into a scratch database, renames the set away and the
// scratch database in, then drops the old set. Any failure, a set in use among them, leaves the set as it was.
void restoreReplacing(const QString& server, const QString& fragment, const QString& database, const QString& file);

// The same in its steps, for a caller that commits other work with the swap: the long restore into a scratch
// database touches nothing of the set; the swap is two renames; until finish() the old set can be put back. What is
// left of the scratch databases goes with the object.
class ReplacingRestore {
public:
    // Refuses a set in use, then restores `file` into a scratch database. Throws sql::Error.
    ReplacingRestore(const QString& server, const QString& fragment, const QString& database, const QString& file);
    ~ReplacingRestore();
    ReplacingRestore(const ReplacingRestore&) = delete;
    ReplacingRestore& operator=(const ReplacingRestore&) = delete;

    // The restored database takes the set's name. Throws sql::Error, the set as it was.
    void swapIn();
    // After swapIn: the old set takes its name back. Throws sql::Error when it cannot.
    void takeBack();
    // The old set goes.
    void finish();

private:
    void dropFresh();
    Connection m_maintenance;
    QString m_database, m_fresh, m_old;
    bool m_freshMade = false, m_swapped = false;
};

} // namespace pgadmin
