#pragma once
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Server account sets live on a PostgreSQL server. The system database keeps, per server, a login fragment: a run
// of "key=value;" properties naming how to log in, never a password; passwords live in the client's password file.
namespace server {

struct Login {
    bool integrated = false; // log in as the operating-system user
    QString user;            // the server user otherwise
};

struct FragmentResult {
    std::optional<Login> login; // nothing: no login method (empty fragment) or refused
    QString error;              // why a fragment was refused; empty when accepted or empty
};

// Accepts the keys "integrated security", "persist security info" and "user id" (any case); a password or any
// other key is refused. Integrated security wins over a user.
FragmentResult parseFragment(const QString& fragment);

struct Address {
    QString host; // a host name, an IP address or a socket folder
    int port = 5432;
    bool valid = false;
};
// "host", "host:port", "[v6addr]:port", "v6addr" or a socket folder ("/run/postgresql", "/run/postgresql:5433").
Address parseServerName(const QString& name);

// How long a statement on a server set waits for a lock another session holds before it fails as busy: the
// setting server/lock_timeout_seconds (10 s when missing or not a positive number).
int lockTimeoutMs();

// The connection that openDatabase opens, set up with setters but not yet opened (the first query opens it).
// Every statement on it waits at most lockTimeoutMs() for a lock. Throws sql::Error when the fragment names no
// login method or the server name is invalid.
QSqlDatabase configureDatabase(const QString& connectionName, const QString& serverName, const QString& fragment,
                               const QString& database);

// Opens `database` on `serverName` with the login of `fragment`; the connection is built with setters only.
// Throws sql::Error when there is no login method or the server refuses.
QSqlDatabase openDatabase(const QString& connectionName, const QString& serverName, const QString& fragment,
                          const QString& database);

// The client's password file: $PGPASSFILE, else ~/.pgpass.
QString passwordFilePath();
// Records the password of user@server in the password file: replaces that host:port:*:user line, keeps the
// others, escapes ":" and "\", writes atomically and leaves the file readable by its owner only.
void storePassword(const QString& serverName, const QString& user, const QString& password);

} // namespace server
