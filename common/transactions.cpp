#include "transactions.h"

#include "binding.h"
#include "connectionstate.h"
#include "dberror.h"
#include "pqcalls.h"
#include "statements.h"
#include "writecounts.h"

#include <QObject>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <utility>

// The nested transaction guard, and what each connection knows of its transaction: the engine's own state, the
// failure that ended it, and a server connection to open again.
namespace sql {
namespace {

// What the engine itself says of a connection's transaction, without a round trip.
enum class TxStatus { None, Open, Aborted, Gone };

TxStatus engineStatus(const QSqlDriver* driver) {
    if (!driver || !driver->isOpen()) // the server driver closes a connection it found broken
        return TxStatus::Gone;
    const QVariant handle = driver->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* s = *static_cast<sqlite3* const*>(handle.constData());
        if (!s)
            return TxStatus::Gone;
        return sqlite3_get_autocommit(s) ? TxStatus::None : TxStatus::Open;
    }
    if (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0) {
        PGconn* c = *static_cast<PGconn* const*>(handle.constData());
        if (!c || pq::status(c) != CONNECTION_OK)
            return TxStatus::Gone;
        switch (pq::transactionStatus(c)) {
        case PQTRANS_IDLE:
            return TxStatus::None;
        case PQTRANS_INERROR:
            return TxStatus::Aborted;
        case PQTRANS_UNKNOWN:
            return TxStatus::Gone;
        default:
            return TxStatus::Open;
        }
    }
    return TxStatus::Open; // another engine: the guards' own count is all there is
}

// Where a server snapshot's reads begin: a read the server refused goes back there and reads again, as of the same
// moment (a repeatable-read transaction keeps its snapshot through a savepoint's rollback).
const QString readMarkName = QStringLiteral("vorda_reads");

bool onServer(const QSqlDriver* driver) {
    return driver && driver->dbmsType() == QSqlDriver::PostgreSQL;
}

// What a connection knows of its transaction. A child of the connection's driver (as the statement cache is), so
// it goes with the connection; a connection is used by one thread only.
class TxState : public QObject {
public:
    explicit TxState(QObject* driver) : QObject(driver) {}
    int depth = 0;                    // open guards
    std::optional<Error> ended;       // why the database ended the open transaction on its own
    std::optional<Error> lastFailure; // the last failed statement inside the transaction (PostgreSQL aborts on it)
    bool reopen = false;              // the server connection went: the next action outside a transaction re-opens it
    bool readMark = false;            // a snapshot of its own on a server, marked where its reads begin
    bool inUse = false;               // the file opened and is in use: damage met now is damage in part
};

TxState* txState(const QSqlDriver* driver, bool create) {
    if (!driver)
        return nullptr;
    // Every statement asks: the last connection's state is kept, and dropped with its driver (the guard goes null).
    thread_local const QSqlDriver* lastDriver = nullptr;
    thread_local QPointer<TxState> lastState;
    if (driver == lastDriver && lastState && lastState->parent() == driver)
        return lastState.data();
    TxState* found = nullptr;
    for (QObject* child : driver->children())
        if ((found = dynamic_cast<TxState*>(child)))
            break;
    if (!found && create)
        found = new TxState(const_cast<QSqlDriver*>(driver));
    if (found) {
        lastDriver = driver;
        lastState = found;
    }
    return found;
}

// The failure a commit reports when the transaction is gone and no statement of ours saw why.
Error endedUnseen() {
    return Error(dberror::rolledBackText());
}

} // namespace

void markInUse(const QSqlDatabase& db) {
    if (TxState* s = txState(db.driver(), true))
        s->inUse = true;
}

bool insideTransaction(const QSqlDatabase& db) {
    const TxStatus now = engineStatus(db.driver());
    return now == TxStatus::Open || now == TxStatus::Aborted;
}

bool backToReadMark(const QSqlDatabase& db) {
    const TxState* s = txState(db.driver(), false);
    if (!s || !s->readMark || s->depth != 1)
        return false;
    QSqlQuery back(db);
    return back.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + readMarkName);
}

// Every failure the driver reports goes through the one classifier and log of Error. A server connection found
// gone is a lost connection whatever text came with it; a file is never "lost", it did not open. A transaction the
// database ended is noted for its guards.
void statementFailed(const QSqlDriver* driver, const QSqlError& e, const QString& statement) {
    const TxStatus now = engineStatus(driver);
    Error::Cause cause = dberror::classify(e);
    // The server's last word (it is shutting down, the session was ended) comes before the client sees it gone.
    const bool gone = onServer(driver) && (now == TxStatus::Gone || cause == Error::Cause::ConnectionLost);
    if (gone)
        cause = Error::Cause::ConnectionLost;
    else if (!onServer(driver) && cause == Error::Cause::ConnectionLost)
        cause = Error::Cause::Damaged;
    const TxState* known = txState(driver, false);
    const Error error(e, statement, QString(), cause, !onServer(driver) && known && known->inUse);
    if (TxState* s = txState(driver, gone)) {
        if (gone)
            s->reopen = true;
        if (s->depth > 0) {
            s->lastFailure = error;
            if (!s->ended && (gone || now == TxStatus::None || now == TxStatus::Gone))
                s->ended = error;
        }
    }
    throw error;
}

namespace {

// The server connection that went is opened again, its prepared statements dropped.
void reconnect(const QSqlDatabase& db, TxState& s) {
    dropStatements(db);
    QSqlDatabase connection = db;
    connection.close(); // the settings stay: host, user, database and the lock timeout among the options
    if (!connection.open())
        throw Error(connection.lastError(), QStringLiteral("reconnect %1/%2").arg(db.hostName(), db.databaseName()),
                    QString(), Error::Cause::ConnectionLost);
    s.reopen = false;
}

} // namespace

// Inside a transaction the database has ended, a statement would run on its own, outside any transaction.
void readyToRun(const QSqlDatabase& db) {
    const QSqlDriver* driver = db.driver();
    TxState* s = txState(driver, false);
    if (!s)
        return;
    if (s->depth > 0) {
        if (!s->ended) {
            const TxStatus now = engineStatus(driver);
            if (now == TxStatus::None || now == TxStatus::Gone)
                s->ended = endedUnseen();
        }
        if (s->ended)
            throw *s->ended;
        return;
    }
    if (db.isValid() && (s->reopen || (onServer(driver) && !db.isOpen())))
        reconnect(db, *s);
}

QString Transaction::savepoint() const {
    return QStringLiteral("tx_level_%1").arg(m_level);
}

Transaction::Transaction(const QSqlDatabase& db) : m_db(db) {
    TxState* s = txState(db.driver(), true);
    m_level = s ? s->depth : 0;
    if (m_level == 0 && s) {
        s->ended.reset();
        s->lastFailure.reset();
    }
    exec(m_db, m_level > 0        ? QStringLiteral("SAVEPOINT ") + savepoint()
               : isPostgres(m_db) ? QStringLiteral("BEGIN")
                                  : QStringLiteral("BEGIN IMMEDIATE"));
    if (s)
        ++s->depth;
    if (m_level == 0)
        writecounts::begun(m_db);
}

// This guard is over: the connection is free for the next transaction (or savepoint) even while it stays in scope.
void Transaction::leave() {
    m_done = true;
    TxState* s = txState(m_db.driver(), false);
    if (!s)
        return;
    s->depth = std::max(0, s->depth - 1);
    if (m_level == 0) {
        s->ended.reset();
        s->lastFailure.reset();
    }
}

void Transaction::commit() {
    if (m_done)
        return;
    const QSqlDriver* driver = m_db.driver();
    if (m_level == 0 && onServer(driver) && engineStatus(driver) == TxStatus::Aborted) {
        // PostgreSQL answers COMMIT of an aborted transaction with a rollback, not an error: say what happened.
        TxState* s = txState(driver, false);
        const Error why = s && s->lastFailure ? *s->lastFailure : endedUnseen();
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        leave();
        throw why;
    }
    if (m_level == 0)
        writecounts::beforeCommit(m_db);
    exec(m_db, m_level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + savepoint());
    leave();
}

Transaction::~Transaction() {
    if (m_done)
        return;
    TxState* s = txState(m_db.driver(), false);
    const bool ended = s && s->ended;
    leave();
    QSqlQuery q(m_db);
    if (m_level == 0) {
        if (engineStatus(m_db.driver()) != TxStatus::None)
            q.exec(QStringLiteral("ROLLBACK"));
    } else if (!ended) {
        // Undoes this guard's part only (and on PostgreSQL clears a failed statement's abort). Where the database
        // has ended the whole transaction meanwhile, the outer guards learn it from the state.
        if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint()) && s) {
            const TxStatus now = engineStatus(m_db.driver());
            if (now == TxStatus::None || now == TxStatus::Gone)
                s->ended = endedUnseen();
        }
        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint());
    }
}

namespace {

// Begins or ends a snapshot's transaction; on a SQLite file on SQLite's own handle (the driver would make a query of
// its own for each).
void control(const QSqlDatabase& db, const QString& text) {
    sqlite3* h = binding::sqliteOf(db);
    if (!h) {
        exec(db, text);
        return;
    }
    countStatement();
    if (sqlite3_exec(h, text.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        binding::sqliteFailed(db.driver(), h, text);
}

} // namespace

Snapshot::Snapshot(const QSqlDatabase& db) : m_db(db) {
    TxState* s = txState(db.driver(), true);
    if (!s || s->depth > 0)
        return; // the reads are the open transaction's
    s->ended.reset();
    s->lastFailure.reset();
    const bool server = isPostgres(m_db);
    control(m_db, server ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SAVEPOINT ") + readMarkName
                         : QStringLiteral("BEGIN"));
    ++s->depth;
    s->readMark = server;
    m_open = true;
}

// Whether the snapshot's own transaction is still to be ended.
bool Snapshot::leave() {
    if (!std::exchange(m_open, false))
        return false;
    if (TxState* s = txState(m_db.driver(), false)) {
        s->depth = std::max(0, s->depth - 1);
        s->ended.reset();
        s->lastFailure.reset();
        s->readMark = false;
    }
    return engineStatus(m_db.driver()) != TxStatus::None;
}

void Snapshot::end() {
    if (leave())
        control(m_db, QStringLiteral("COMMIT"));
}

Snapshot::~Snapshot() {
    if (leave())
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}

} // namespace sql
