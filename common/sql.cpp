#include "sql.h"

#include "schema.h"

#include "dberror.h"

#include <QHash>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <atomic>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <unordered_map>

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
        if (!c || PQstatus(c) != CONNECTION_OK)
            return TxStatus::Gone;
        switch (PQtransactionStatus(c)) {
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
};

TxState* txState(const QSqlDriver* driver, bool create) {
    if (!driver)
        return nullptr;
    for (QObject* child : driver->children())
        if (auto* s = dynamic_cast<TxState*>(child))
            return s;
    return create ? new TxState(const_cast<QSqlDriver*>(driver)) : nullptr;
}

// The failure a commit reports when the transaction is gone and no statement of ours saw why.
Error endedUnseen() {
    return Error(dberror::rolledBackText());
}

// Every failure the driver reports goes through the one classifier and log of Error. A server connection found
// gone is a lost connection whatever text came with it; a file is never "lost", it did not open. A transaction the
// database ended is noted for its guards.
[[noreturn]] void fail(const QSqlDriver* driver, const QSqlError& e, const QString& statement) {
    const TxStatus now = engineStatus(driver);
    Error::Cause cause = dberror::classify(e);
    // The server's last word (it is shutting down, the session was ended) comes before the client sees it gone.
    const bool gone = onServer(driver) && (now == TxStatus::Gone || cause == Error::Cause::ConnectionLost);
    if (gone)
        cause = Error::Cause::ConnectionLost;
    else if (!onServer(driver) && cause == Error::Cause::ConnectionLost)
        cause = Error::Cause::Damaged;
    const Error error(e, statement, QString(), cause);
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

void dropStatements(const QSqlDatabase& db);

// Before a statement: inside a transaction the database has ended, nothing more runs (it would run on its own,
// outside any transaction); outside one, a server connection that went is opened again, once per action.
void ready(const QSqlDatabase& db, const QSqlDriver* driver) {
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
    if (!db.isValid() || !(s->reopen || (onServer(driver) && !db.isOpen())))
        return;
    dropStatements(db);
    QSqlDatabase connection = db;
    connection.close(); // the settings stay: host, user, database and the lock timeout among the options
    if (!connection.open())
        throw Error(connection.lastError(), QStringLiteral("reconnect %1/%2").arg(db.hostName(), db.databaseName()),
                    QString(), Error::Cause::ConnectionLost);
    s->reopen = false;
}

// The catalogue table of that name that has every one of `columns`.
const schema::Table& catalogueTable(const QString& table, const QStringList& columns) {
    const QList<const schema::Table*> candidates = schema::findTables(table);
    if (candidates.isEmpty())
        throw Error(QStringLiteral("unknown table: ") + table);
    for (const schema::Table* t : candidates)
        if (std::all_of(columns.begin(), columns.end(), [t](const QString& c) { return t->column(c) != nullptr; }))
            return *t;
    return *candidates.first(); // the unknown column is reported by the caller
}

QString catalogueColumn(const schema::Table& t, const QString& column) {
    const schema::Column* c = t.column(column);
    if (!c)
        throw Error(QStringLiteral("unknown column: ") + t.name + QLatin1Char('.') + column);
    return schema::quoteIdentifier(c->name);
}

std::atomic<qint64> statements{0};

// The texts insertRow and updateWhere build, by table and column set: the catalogue is asked once per shape.
std::mutex textMutex;
QHash<QString, QString> writeTexts;

// A connection's prepared statements by text. It is a child of the connection's driver, so it goes when the
// connection is removed (the driver has finalised the statements by then).
class StatementCache : public QObject {
public:
    explicit StatementCache(QObject* driver) : QObject(driver) {}
    QSqlQuery* find(const QSqlDatabase& db, const QString& statement) {
        auto it = m_queries.find(statement);
        if (it != m_queries.end())
            return it->second.get();
        if (m_queries.size() >= 256) // texts built from varying lists: start again rather than grow
            m_queries.clear();
        auto q = std::make_unique<QSqlQuery>(db);
        q->setForwardOnly(true);
        if (!q->prepare(statement))
            fail(db.driver(), q->lastError(), statement);
        return m_queries.emplace(statement, std::move(q)).first->second.get();
    }
    void clear() { m_queries.clear(); }

private:
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_queries;
};

StatementCache* cacheOf(const QSqlDatabase& db) {
    QSqlDriver* driver = db.driver();
    if (!driver)
        return nullptr;
    StatementCache* cache = nullptr;
    for (QObject* child : driver->children())
        if ((cache = dynamic_cast<StatementCache*>(child)))
            break;
    if (!db.isOpen()) {
        if (cache)
            cache->clear();
        return nullptr;
    }
    return cache ? cache : new StatementCache(driver);
}

void dropStatements(const QSqlDatabase& db) {
    if (QSqlDriver* driver = db.driver())
        for (QObject* child : driver->children())
            if (auto* cache = dynamic_cast<StatementCache*>(child))
                cache->clear();
}

// Statements that both engines can prepare (PostgreSQL prepares no SHOW, SET, CREATE ...).
bool preparable(const QString& statement) {
    static const QLatin1String heads[] = {QLatin1String("SELECT"), QLatin1String("INSERT"), QLatin1String("UPDATE"),
                                          QLatin1String("DELETE"), QLatin1String("WITH")};
    const QStringView s = QStringView(statement).trimmed();
    for (const QLatin1String& h : heads)
        if (s.startsWith(h, Qt::CaseInsensitive) && (s.size() == h.size() || !s.at(h.size()).isLetterOrNumber()))
            return true;
    return false;
}

// Prepares and runs a statement of its own (not counted: the callers count it).
QSqlQuery fresh(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    ready(db, db.driver());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        // Statements without values run as they stand (some, like CREATE DATABASE, cannot be prepared).
        if (!q.exec(statement))
            fail(db.driver(), q.lastError(), statement);
        return q;
    }
    if (!q.prepare(statement))
        fail(db.driver(), q.lastError(), statement);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(db.driver(), q.lastError(), statement);
    return q;
}

// Runs a statement through the connection's cache; `use` reads what it needs before the statement is reset.
template <typename Use> auto cached(const QSqlDatabase& db, const QString& statement, const QVariantList& values, Use use) {
    ++statements;
    StatementCache* cache = preparable(statement) ? cacheOf(db) : nullptr;
    if (!cache) {
        QSqlQuery q = fresh(db, statement, values);
        return use(q);
    }
    ready(db, db.driver());
    QSqlQuery* q = cache->find(db, statement);
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values.at(i));
    if (!q->exec()) {
        const QSqlError e = q->lastError();
        q->finish();
        fail(db.driver(), e, statement);
    }
    struct Reset {
        QSqlQuery* q;
        ~Reset() { q->finish(); } // no statement stays open between calls (a read would hold its snapshot)
    } reset{q};
    return use(*q);
}

} // namespace

qint64 statementCount() {
    return statements.load();
}

void countStatement() {
    ++statements;
}

Prepared::Prepared(const QSqlDatabase& db, const QString& statement) : m_query(db), m_statement(statement) {
    ++statements;
    ready(db, db.driver());
    if (!m_query.prepare(statement))
        fail(db.driver(), m_query.lastError(), statement);
}

void Prepared::run(const QVariantList& values) {
    ready(QSqlDatabase(), m_query.driver());
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    if (!m_query.exec())
        fail(m_query.driver(), m_query.lastError(), m_statement);
}

QSqlQuery exec(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    // The caller keeps the query and reads it at its pace: a statement of its own, not a shared one.
    ++statements;
    return fresh(db, statement, values);
}

QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    return cached(db, statement, values, [](QSqlQuery& q) { return q.next() ? q.value(0) : QVariant(); });
}

QList<QSqlRecord> rows(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    return cached(db, statement, values, [](QSqlQuery& q) {
        QList<QSqlRecord> out;
        while (q.next())
            out << q.record();
        return out;
    });
}

QList<QVariantList> rowValues(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    return cached(db, statement, values, [](QSqlQuery& q) {
        QList<QVariantList> out;
        int columns = -1;
        while (q.next()) {
            if (columns < 0)
                columns = q.record().count();
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    });
}

int run(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    return cached(db, statement, values, [](QSqlQuery& q) { return q.numRowsAffected(); });
}

namespace {

// A write's text from the cache of texts, or built (and the names checked) by `build`.
template <typename Build> QString writeText(const QString& key, Build build) {
    {
        std::lock_guard lock(textMutex);
        const auto it = writeTexts.constFind(key);
        if (it != writeTexts.constEnd())
            return *it;
    }
    const QString text = build();
    std::lock_guard lock(textMutex);
    writeTexts.insert(key, text);
    return text;
}

} // namespace

void insertRow(const QSqlDatabase& db, const QString& table, const QVariantMap& values) {
    const QStringList names = values.keys();
    const QString statement =
        writeText(QStringLiteral("I\x1f") + table + QChar(0x1f) + names.join(QChar(0x1f)), [&] {
            const schema::Table& t = catalogueTable(table, names);
            QStringList cols, marks;
            for (const QString& name : names) {
                cols << catalogueColumn(t, name);
                marks << QStringLiteral("?");
            }
            return cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(schema::quoteIdentifier(t.name))
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(schema::quoteIdentifier(t.name), cols.join(QLatin1Char(',')),
                                             marks.join(QLatin1Char(',')));
        });
    run(db, statement, values.values());
}

int updateWhere(const QSqlDatabase& db, const QString& table, const QVariantMap& values, const QVariantMap& where) {
    QString key = QStringLiteral("U\x1f") + table + QChar(0x1f) + values.keys().join(QChar(0x1f)) + QChar(0x1e);
    QVariantList binds = values.values();
    for (auto it = where.begin(); it != where.end(); ++it) {
        key += it.key() + (it.value().isNull() ? QStringLiteral("\x1fN\x1f") : QStringLiteral("\x1f=\x1f"));
        if (!it.value().isNull())
            binds << it.value();
    }
    const QString statement = writeText(key, [&] {
        const schema::Table& t = catalogueTable(table, values.keys() + where.keys());
        if (values.isEmpty())
            return QString();
        QStringList sets, conds;
        for (auto it = values.begin(); it != values.end(); ++it)
            sets << catalogueColumn(t, it.key()) + QStringLiteral("=?");
        for (auto it = where.begin(); it != where.end(); ++it)
            conds << catalogueColumn(t, it.key()) +
                         (it.value().isNull() ? QStringLiteral(" IS NULL") : QStringLiteral("=?"));
        QString text =
            QStringLiteral("UPDATE %1 SET %2").arg(schema::quoteIdentifier(t.name), sets.join(QLatin1Char(',')));
        if (!conds.isEmpty())
            text += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        return text;
    });
    if (statement.isEmpty())
        return 0;
    return run(db, statement, binds);
}

void editFirstOrAppend(const QSqlDatabase& db, const QString& table, const QVariantMap& values) {
    const schema::Table& t = catalogueTable(table, values.keys());
    const QString order = schema::quoteIdentifier(t.orderColumn());
    Transaction tx(db);
    const QVariant first =
        scalar(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1").arg(order, schema::quoteIdentifier(t.name)));
    if (first.isValid())
        updateWhere(db, t.name, values, {{t.orderColumn(), first}});
    else
        insertRow(db, t.name, values);
    tx.commit();
}

QString likeLiteral(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return escaped;
}

bool likeTooLong(const QString& pattern) {
    return pattern.size() > 12500 && pattern.toUtf8().size() > 50000;
}

QString likePrefix(const QString& prefix) {
    return likeLiteral(prefix) + QLatin1Char('%');
}

QString likeContains(const QString& part) {
    return QLatin1Char('%') + likePrefix(part);
}

bool isPostgres(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL");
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

} // namespace sql
