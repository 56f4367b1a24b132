#pragma once
#include <QSqlDatabase>
#include <QString>

namespace sql {

// One transaction per change that writes more than one row: all of it lands or none of it does. Guards on the
// same connection nest: the outermost one begins and commits the transaction; an inner one is a savepoint, so an
// inner guard left without commit undoes its own part only and the outer change goes on. The depth lives with the
// connection. When the database ends the whole transaction on its own (SQLite after an I/O error, a full disk or
// RAISE(ROLLBACK); a lost server connection), every open guard knows it: later statements (statements.h) and
// every commit throw the failure that ended it, so the outermost guard reports it instead of committing. On
// PostgreSQL a commit of a transaction that a failed statement aborted throws as well.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    QString savepoint() const;
    void leave();
    QSqlDatabase m_db;
    int m_level = 0;
    bool m_done = false;
};

// Reads that must agree with each other (a list's count and sums, and the keys of its rows) read one state of the
// database: on SQLite a deferred transaction (the file's shared lock from its first read to its end), on PostgreSQL
// a repeatable-read, read-only one. Inside a transaction already open it adds nothing. Nothing is written under it,
// and it lasts only for the reads of one action, never while a window waits for the clerk.
class Snapshot {
public:
    explicit Snapshot(const QSqlDatabase& db);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    // Ends it now (it also ends when it goes).
    void end();
    // Whether it began a transaction of its own (else its reads are the open transaction's).
    bool began() const { return m_open; }

private:
    bool leave();
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace sql
