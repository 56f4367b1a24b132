#pragma once
#include "dberror.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Administration of server account sets on PostgreSQL: database names, connections that go away with their owner,
// CREATE/DROP/RENAME DATABASE, and the dump and restore tools. Every failure throws sql::Error: the server's own
// text, or for a tool what failed in the system's words (the tool's own text goes to the program's log).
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

// The server already has a database of the name that CREATE DATABASE was asked for; told in the system's words.
class DatabaseExists : public sql::Error {
public:
    explicit DatabaseExists(const QString& name);
    QString name() const { return m_name; }

private:
    QString m_name;
};

// CREATE DATABASE "name" ENCODING 'UTF8' TEMPLATE template0. A name the server already has throws DatabaseExists.
void createDatabase(const QSqlDatabase& maintenance, const QString& name);
// DROP DATABASE without FORCE: a database in use is refused by the server.
void dropDatabase(const QSqlDatabase& maintenance, const QString& name, bool ifExists = false);
// Throws sql::Error when a client is connected to the database (the server would wait, then refuse a drop or a
// rename); the drop or rename itself stays the guard against one who connects in the meantime.
void refuseInUse(const QSqlDatabase& maintenance, const QString& name);
void renameDatabase(const QSqlDatabase& maintenance, const QString& from, const QString& to);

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
// Replaces `database` by the contents of `file`: restores into a scratch database, then swaps it in for the set in one
// transaction and drops the old set. Any failure, a set in use among them, leaves the set as it was.
void restoreReplacing(const QString& server, const QString& fragment, const QString& database, const QString& file);

// The steps of a replacing restore where a test stops the program.
enum class RestoreStep {
    Loading,        // the scratch database made, the card about to be loaded into it
    BetweenRenames, // the set renamed away, the restored database not yet renamed in (one transaction)
    Swapped,        // the restored database under the set's name, the caller's other work not yet committed
    Confirmed,      // the caller's other work committed, the old set not yet dropped
};
using RestoreHook = std::function<void(RestoreStep)>;

class RunLocks;

// The same in its steps, for a caller that commits other work with the swap. Each run has a key: its scratch
// database is "vorda_new_<run>", the set's old database after the swap "vorda_old_<run>", and each carries a record
// (its comment) naming the set and the caller's `place`; the run holds a lock of its key while it lives, which no other
// program of the server takes (whatever its version or maintenance database). A run cut off at any
// point leaves only recorded databases, which sweepRestores() drops, completes or undoes the next time. The long
// restore into the scratch database touches nothing of the set; the swap is one transaction; until finish() the old set
// can be put back.
class ReplacingRestore {
public:
    // Refuses a login that may not create databases or does not own the set, and a set in use, in words; then
    // restores `file` into a scratch database. Throws sql::Error.
    ReplacingRestore(const QString& server, const QString& fragment, const QString& database, const QString& file,
                     const QString& place = QString(), RestoreHook hook = {});
    ~ReplacingRestore();
    ReplacingRestore(const ReplacingRestore&) = delete;
    ReplacingRestore& operator=(const ReplacingRestore&) = delete;

    QString run() const { return m_run; }
    // In one transaction, refused while anyone uses the set: the restored database takes the set's name and the old
    // set the run's old name. `held`: the restored set admits no connection until open(), so that nobody works on it
    // before the caller's other work is committed. Throws sql::Error, the set as it was.
    void swapIn(bool held);
    // After swapIn: the old set takes its name back, in one transaction. Throws sql::Error when it cannot.
    void takeBack();
    // After swapIn(true): the restored set admits connections. Throws sql::Error.
    void open();
    // The old set goes (left under its recorded name when it cannot, for the next sweep).
    void finish();

private:
    void dropFresh();
    void step(RestoreStep s) const {
        if (m_hook)
            m_hook(s);
    }
    Connection m_maintenance;
    std::unique_ptr<RunLocks> m_locks;
    RestoreHook m_hook;
    QString m_database, m_place, m_run, m_fresh, m_old;
    bool m_freshMade = false, m_swapped = false;
};

// What the sweep did with, or found of, a restore that was cut off: completed (the restored set kept), undone (the set
// as it was before), a scratch database without a record dropped, or a database it could not deal with, named for the
// administrator with the reason.
struct SweptRestore {
    enum class Outcome { Completed, Undone, Cleared, Named };
    Outcome outcome = Outcome::Named;
    QString database; // the leftover database
    QString set;      // the set its record names; empty without a record
    QString run;      // the run's key; empty without a record
    QString why;      // Named: the reason
};

// Whether the other work of a cut run (its record's run, set and place) was committed: true completes the restore,
// false undoes it; nothing when this program cannot tell (another place's run), and the leftover is named.
using RunConfirmation =
    std::function<std::optional<bool>(const QString& run, const QString& set, const QString& place)>;

// Deals with the databases that replacing restores cut off earlier left on the server: a scratch database is dropped;
// an old set is dropped once its restored set admits connections, else the restore is completed or undone as
// `confirmed` says. Runs that another program is still running are left alone. A leftover it cannot deal with is
// named, never dropped. Throws sql::Error only when the server cannot be reached.
QList<SweptRestore> sweepRestores(const QString& server, const QString& fragment, const RunConfirmation& confirmed);

// What a restore has made of a set: nothing (it admits whoever may use it); a restore under way holds it (renaming it
// or not yet admitting connections); or a restore cut off after its swap holds it until the next VIVA completes or
// undoes it. Throws sql::Error when the server cannot be reached.
enum class RestoreHold { None, Running, Cut };
RestoreHold restoreHold(const QString& server, const QString& fragment, const QString& database);
// What the programs say of a set a restore holds, and what to do; empty for None.
QString holdText(const QString& database, RestoreHold hold);
// The refusal of a connection to a set that a restore holds, told in holdText's words.
class SetHeld : public sql::Error {
public:
    using sql::Error::Error;
};

} // namespace pgadmin
