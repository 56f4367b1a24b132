#pragma once
#include "common/failure.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace servertools {

// A table of SysBase.mdb whose rows every new server account set receives, and the columns copied.
struct TemplateTable {
    QString table;
    QStringList columns;
};
// The fixed list, in the order copied; nothing is taken from names read out of a database.
const QList<TemplateTable>& templateTables();

// Copies the template rows of `sysbase` into `target`: text targets get "" for NULL, other targets NULL for "".
void copyTemplates(const QSqlDatabase& sysbase, const QSqlDatabase& target);
// Runs the set-creation script and copies the templates, in one transaction on `target`.
void populateNewSet(const QSqlDatabase& target, const QSqlDatabase& sysbase, const QString& script);

// What the 新增帐套 tab holds.
struct NewSetInput {
    QString server;        // Edit1
    QString database;      // Edit5
    QString setName;       // Edit2
    QString password;      // Edit6
    QString passwordAgain; // Edit4
    bool network = true;   // CheckBox1
};

// Why a new set is refused before anything is done, and the field that gets the focus (an object name).
struct Refusal {
    QString text;
    QString field;
};

// A row of the table of network sets in the server's maintenance database.
struct NetworkSet {
    qint64 id = 0;
    QString ztbh, ztmc, zjmc, net, jlrq, kl;
};

struct RecordResult {
    QString networkError; // why the set could not be added to the table of network sets; empty when it was
};

// PLOVA's server account sets: creating them from the script and the templates, restoring the sample, and the
// table of network sets (`keltrasqlbasedata`) with taking and deleting its sets. Set passwords are kept as hashes.
class ServerSets {
public:
    explicit ServerSets(const QSqlDatabase& sysbase);

    static std::optional<Refusal> check(const NewSetInput& input);
    // Creates the database and fills it; a failure after CREATE DATABASE drops it again and records nothing.
    // Throws sql::Error.
    RecordResult create(const NewSetInput& input);

    static QString scriptPath(); // data/KELTRASQLB.ini
    static QString samplePath(); // data/KELTRASQL_Sample.bak
    static QString sampleDatabase();
    static QString sampleName();
    // Restores the sample as a new database (refused when it exists) and records it. Throws sql::Error.
    RecordResult createSample(const QString& server, const QString& password, bool network);

    // The sets of the table of network sets; empty on any error, whose reason (serverReason) goes to `why`. No table
    // yet (no network set made) is no error.
    QList<NetworkSet> networkSets(const QString& server, QString* why = nullptr) const;
    // `ztxxb` already holds that database for that server.
    bool alreadyTaken(const NetworkSet& set) const;
    // Records a network set in `ztxxb` for `server`; its password hash is copied.
    void take(const NetworkSet& set, const QString& server);
    static bool passwordMatches(const NetworkSet& set, const QString& typed);
    // DROP DATABASE (a set in use is refused) and the set's row of the table of network sets. Throws sql::Error.
    void dropSet(const QString& server, const NetworkSet& set);
    // Only the set's row of the table of network sets.
    void forget(const QString& server, const NetworkSet& set);

    // The server's login fragment from `xtljb` ("1" followed by "2"); empty when the server has no row.
    QString fragment(const QString& server) const;

private:
    RecordResult record(const QString& server, const QString& fragment, const QString& database, const QString& setName,
                        const QString& password, bool network);
    QSqlDatabase m_sysbase;
};

// The statement that makes the table of network sets where it is missing.
QString networkTableDdl();

// The server's reason for a failure, in one short line a clerk reads: a login that may not do it there (permission
// denied) is told so in Chinese, with the server's words and where README says what to grant; any other failure keeps
// its own short line. `database`: where it happened, when known.
QString serverReason(const Failure& failure, const QString& database = QString());
// True when the server refused for want of a right (permission denied): the login was taken.
bool lacksRight(const Failure& failure);

} // namespace servertools
