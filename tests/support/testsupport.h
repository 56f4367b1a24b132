#pragma once
#include "common/sqlitefile.h"
#include "platform/dialogs.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace testsupport {

// A temporary program folder with data/ (and the settings file), set as the program folder while it lives.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

// An empty account set in a temporary SQLite file, with the whole schema.
class TempAccountSet {
public:
    explicit TempAccountSet(bool seeded = false);
    QSqlDatabase db() const { return m_file.db(); }
    QString path() const { return m_file.path(); }
    const SqliteFile& file() const { return m_file; }

private:
    QTemporaryDir m_dir;
    SqliteFile m_file;
};

// The private PostgreSQL server of the test run. `available()` is false when the binaries are absent; tests then
// skip with the reason.
struct PgServer {
    QString socket, host, user, password;
    int port = 0;
    static std::optional<PgServer> get(QString* whyNot);
    // The server a state file of scripts/pg-test-server.sh describes.
    static std::optional<PgServer> fromState(const QString& statePath, QString* whyNot);
};

// A PostgreSQL server of one test alone, which it may restart without disturbing the other tests: started in a
// temporary folder by scripts/pg-test-server.sh and stopped when the object goes away. `server()` is empty (and
// `whyNot()` says why) where the server binaries are absent.
class OwnPgServer {
public:
    OwnPgServer();
    ~OwnPgServer();
    OwnPgServer(const OwnPgServer&) = delete;
    OwnPgServer& operator=(const OwnPgServer&) = delete;
    const std::optional<PgServer>& server() const { return m_server; }
    QString whyNot() const { return m_whyNot; }
    // Stops the server (every client loses its connection) and starts it again on the same port.
    bool restart();

private:
    QTemporaryDir m_dir;
    std::optional<PgServer> m_server;
    QString m_whyNot;
};

// A fresh database on the test server, dropped again when the object goes away.
class PgDatabase {
public:
    PgDatabase(const PgServer& server, const QString& name);
    ~PgDatabase();
    QSqlDatabase db() const;
    QString name() const { return m_name; }

private:
    PgServer m_server;
    QString m_name;
    QString m_connection;
};

// Another program's connection to a set a test has open, opened as the programs open theirs: a SQLite file by its
// path (with a short busy timeout: a hang guard, as no test relies on waiting), a database of the test server by
// its name (with the lock timeout of the settings). Closed when the object goes.
class OtherConnection {
public:
    explicit OtherConnection(const QString& path);
    OtherConnection(const PgServer& server, const QString& database);
    ~OtherConnection();
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    QSqlDatabase db() const;
    // The waits for another program's lock its connection has begun (none on a server).
    int busyWaits() const { return m_file ? m_file->busyWaits() : 0; }

private:
    std::optional<SqliteFile> m_file;
    QString m_connection;
};

// A clerk's own login on a server set, made as the README tells an administrator to make one: a role that may log
// in, given SELECT, INSERT, UPDATE and DELETE on every table of the set and the use of its sequences, nothing more.
// `connect` opens a connection of that login as the programs open theirs (each program its own). The role goes, its
// rights with it, when the object goes (before the set's database does).
class PgClerk {
public:
    PgClerk(const PgServer& server, const QSqlDatabase& owner);
    ~PgClerk();
    PgClerk(const PgClerk&) = delete;
    PgClerk& operator=(const PgClerk&) = delete;
    QString role() const { return m_role; }
    QSqlDatabase connect(const QString& connectionName);

private:
    PgServer m_server;
    QSqlDatabase m_owner;
    QString m_role;
    QStringList m_connections;
};

// A statement of three rows on a server giving every kind of value the driver reads, at its edges, then a NULL of
// each: numbers, dates, texts, bools, times, bytes.
QString serverKindsStatement();

// A unique database name for this test.
QString uniqueDatabaseName(const QString& stem);
// Whether the server that `maintenance` is connected to holds a database of that name.
bool databaseExists(const QSqlDatabase& maintenance, const QString& name);

// The text layer of a PDF file as an independent reader gives it back (pdftotext, in reading order); a null string
// when the file cannot be read.
QString pdfText(const QString& path);

// Records message boxes; a question without a scripted answer fails the test.
class Boxes : public dialogs::Recorder {
public:
    Boxes();
};

} // namespace testsupport

#define SKIP_WITHOUT_PG(var)                                                                                           \
    QString pgWhyNot_;                                                                                                 \
    auto var = testsupport::PgServer::get(&pgWhyNot_);                                                                 \
    if (!var)                                                                                                          \
    GTEST_SKIP() << pgWhyNot_.toStdString()

#include <ostream>
// Readable test output for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
