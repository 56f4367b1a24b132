#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The parts of a statement in which SQLite and PostgreSQL differ (row locks, texts compared as the set compares
// them, many rows given as values, sums made by the program or by the server, the use of a date index, transactions
// asked about after they ended), answered by one implementation per engine (driversqlite.cpp, driverpostgres.cpp),
// chosen once from the connection. Services, queries and windows ask the driver, never which engine a connection is.
namespace sql {

// The table of the commits counted to each table of a set: its name (bm), and the count (cs) in as many rows as
// the engine needs to count without writers waiting for one another.
inline const QString kChangeCounts = QStringLiteral("改动计数表");

// One column of rows given as values (Driver::rowsTable).
struct ValuesColumn {
    enum class Type { Integer, Text };
    QString name;
    Type type = Type::Text;
    QVariantList values; // one per row; every column has as many
};

// Which server and database answer for a transaction: the server's own identifier (another server, or the same one
// rebuilt, has another, however its host is spelled) and the database's within it. An empty cluster names none.
struct ServerIdentity {
    QString cluster;
    qint64 database = 0;
};

// A transaction named so that a later run, on another connection, can ask what became of it.
struct TransactionName {
    qint64 id = 0;
    ServerIdentity server;
};

enum class TransactionOutcome { Committed, Aborted, Running, Unknown };

class Driver {
public:
    // The driver of the connection's engine.
    static const Driver& of(const QSqlDatabase& db);
    virtual ~Driver() = default;

    // Whether clerks' write transactions run side by side (a server) rather than one after another on the file's
    // lock: a number another clerk takes meanwhile is then met at the save, and is best replaced, not refused.
    virtual bool writersSideBySide() const = 0;
    // The end of a read of rows the transaction is about to change: " FOR UPDATE" where writers run side by side;
    // nothing on a file, whose write transaction already holds it whole.
    virtual QString lockRead() const = 0;
    // Makes the current transaction the only stock writer until it ends: where writers run side by side, a lock of
    // the transaction (row locks cannot hold a row that does not exist yet); a file's write transaction already is.
    virtual void lockStockWriters(const QSqlDatabase& db) const = 0;
    // Whether another connection waits for a lock this one holds, so that a long write should commit to let it in; a
    // file cannot tell (a program waiting for it only retries), and answers yes.
    virtual bool othersWait(const QSqlDatabase& db) const = 0;
    // Whether a statement costs no round trip (a file read in this process): many small reads, each by an index
    // through one statement made once, then beat one large read of many rows given as values.
    virtual bool statementsLocal() const = 0;
    // A bound text compared as the set compares texts (a server's parameter is plain text, not its citext).
    virtual QString textParameter() const = 0;
    // The column that tells `table`'s rows apart, as a list names its rows by: a file's rowid (every table has
    // one), a server's numbering column of a table the schema knows; empty where there is none.
    virtual QString rowKey(const QString& table) const = 0;
    // A mark of the state the connection's reads saw, read after the reads it vouches for (inside their transaction,
    // or after the last of them): read again after later reads, the same mark means nothing was committed in
    // between, by another connection or this one (a different one means something may have been). Throws sql::Error.
    virtual QString changeMark(const QSqlDatabase& db) const = 0;
    // Whether changeMark costs no statement (a file's count kept by this process).
    virtual bool changeMarkFree() const = 0;
    // Whether the set counts the commits to its tables (kChangeCounts: on a server kept by triggers, on a file by
    // the program's own commits, writecounts.h). Throws sql::Error.
    virtual bool countsChanges(const QSqlDatabase& db) const = 0;
    // A mark as changeMark's, of `tables` alone: the same mark means nothing was committed to them in between, and
    // a commit to another table or database leaves it (on a file, a commit made outside the counting road moves
    // every table's mark). Empty where the set does not count them all. Throws Error.
    virtual QString tablesMark(const QSqlDatabase& db, const QStringList& tables) const;

    // A table `alias`(i, columns…) of rows given as values, i numbering them from 0, as a FROM item; its values are
    // appended to `values`. A file takes VALUES rows (one text per count of rows), a server one array per column
    // (one text whatever their count). At least one row.
    virtual QString rowsTable(const QList<ValuesColumn>& columns, const QString& alias, QVariantList& values) const = 0;

    // A read of rows summed per key: the columns `keys` (with their values) tell the groups apart, the columns `sums`
    // are added up, over `from` (" from … where …", with its values). The result's columns are the keys, then the
    // sums; each row adds its sums to its keys' group, where a file sends its rows as they are for the program to add
    // (a grouped statement there sorts every row first) and a server sends one row per group (its rows would
    // otherwise travel). A server adds in decimals, each value as its 15 significant digits, so that a group's sum
    // is exact and does not depend on the order the server reads its rows in. A sum over NULLs alone stays NULL.
    virtual QString summedRows(const QString& keys, int keyCount, const QStringList& sums,
                               const QString& from) const = 0;

    // The date column of a read of `table`'s rows dated from `from` to `to` (no end when invalid), as the read's
    // conditions name it: on a file the rows are read through the date index when they are a small part of the
    // table, and in file order when they are not, as walking the index then costs a lookup per row.
    virtual QString dateTerm(const QSqlDatabase& db, const QString& table, const QString& column, const QDate& from,
                             const QDate& to) const = 0;

    // Whether a transaction can be named and asked about after the connection that ran it has gone: a server
    // remembers what became of its transactions; a file's transaction leaves nothing to ask.
    virtual bool namesTransactions() const = 0;
    // The connection's current transaction (begun by the question where none is open), with the server and database
    // that answer for it. Where transactions are not named: none (an id of 0 on no server). Throws sql::Error.
    virtual TransactionName currentTransaction(const QSqlDatabase& db) const = 0;
    // The server and database this connection reaches, as currentTransaction names them. Throws sql::Error.
    virtual ServerIdentity identity(const QSqlDatabase& db) const = 0;
    // What became of transaction `id` of this server and database: Unknown for an id it has not given yet or no
    // longer remembers. Asked inside a savepoint where the connection has a transaction, so that a refusal leaves
    // the transaction usable. Throws sql::Error when the server refuses to look.
    virtual TransactionOutcome outcome(const QSqlDatabase& db, qint64 id) const = 0;
};

} // namespace sql
