#include "sql.h"

#include "schema.h"

#include "dberror.h"

#include <QHash>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlResult>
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

} // namespace

// One statement of a connection: the driver's prepared query and, on SQLite, its statement handle, which runs
// without the driver's per-call work (a value list, the column descriptions of every run).
struct Statement::Cached {
    QSqlDatabase db;
    QString text;
    std::unique_ptr<QSqlQuery> query; // null: the statement is run afresh each time (it cannot be prepared)
    sqlite3* connection = nullptr;
    sqlite3_stmt* raw = nullptr;
    int places = 0;        // its "?" values
    quint64 generation = 0; // the statements dropped before it was prepared
    QVariantList values;   // the values of a statement run afresh
    QList<QString> copies; // texts bound on SQLite that must outlive the call
};

namespace {

// How often the prepared statements of a connection were dropped (a server connection opened again): a handle
// prepared before finds its statement again.
std::atomic<quint64> dropped{0};

// The "?" of a statement outside quoted texts and names.
int placesOf(const QString& statement) {
    int n = 0;
    QChar quote;
    for (const QChar c : statement) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            ++n;
        }
    }
    return n;
}

template <typename T> T* driverHandle(const QVariant& v, const char* type) {
    return v.isValid() && qstrcmp(v.typeName(), type) == 0 ? *static_cast<T* const*>(v.constData()) : nullptr;
}

// A connection's prepared statements by text. It is a child of the connection's driver, so it goes when the
// connection is removed (the driver has finalised the statements by then).
class StatementCache : public QObject {
public:
    explicit StatementCache(QObject* driver) : QObject(driver) {}
    std::shared_ptr<Statement::Cached> find(const QSqlDatabase& db, const QString& statement) {
        auto it = m_queries.find(statement);
        if (it != m_queries.end())
            return it->second;
        if (m_queries.size() >= 256) // texts built from varying lists: start again rather than grow
            m_queries.clear();
        auto c = std::make_shared<Statement::Cached>();
        c->db = db;
        c->text = statement;
        c->generation = dropped.load();
        c->query = std::make_unique<QSqlQuery>(db);
        c->query->setForwardOnly(true);
        if (!c->query->prepare(statement))
            fail(db.driver(), c->query->lastError(), statement);
        c->connection = driverHandle<sqlite3>(db.driver()->handle(), "sqlite3*");
        if (c->connection)
            c->raw = driverHandle<sqlite3_stmt>(c->query->result()->handle(), "sqlite3_stmt*");
        c->places = c->raw ? sqlite3_bind_parameter_count(c->raw) : placesOf(statement);
        return m_queries.emplace(statement, std::move(c)).first->second;
    }
    void clear() { m_queries.clear(); }

private:
    std::unordered_map<QString, std::shared_ptr<Statement::Cached>> m_queries;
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
    ++dropped;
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

// A failure of a statement run on its SQLite handle, as the driver reports one.
[[noreturn]] void failRaw(const Statement::Cached& c, int code) {
    const QString message = QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(c.connection)));
    sqlite3_reset(c.raw);
    fail(c.db.driver(), QSqlError(QStringLiteral("Unable to fetch row"), message, QSqlError::StatementError,
                                  QString::number(code)),
         c.text);
}

// Ends a run whatever happened in between: the statement keeps no read open and no copied text.
struct Reset {
    Statement::Cached& c;
    ~Reset() {
        if (c.raw)
            sqlite3_reset(c.raw);
        else if (c.query)
            c.query->finish();
        c.copies.clear();
    }
};

} // namespace

qint64 statementCount() {
    return statements.load();
}

void countStatement() {
    ++statements;
}

// ---- Row ----

namespace {
sqlite3_stmt* rawOf(void* raw) {
    return static_cast<sqlite3_stmt*>(raw);
}
} // namespace

int Row::count() const {
    return m_raw ? sqlite3_column_count(rawOf(m_raw)) : m_query->record().count();
}

bool Row::isNull(int column) const {
    return m_raw ? sqlite3_column_type(rawOf(m_raw), column) == SQLITE_NULL : m_query->isNull(column);
}

QVariant Row::value(int column) const {
    if (!m_raw)
        return m_query->value(column);
    sqlite3_stmt* s = rawOf(m_raw);
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, column)), sqlite3_column_bytes(s, column));
    default:
        return text(column);
    }
}

QString Row::text(int column) const {
    if (!m_raw)
        return m_query->value(column).toString();
    sqlite3_stmt* s = rawOf(m_raw);
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_TEXT: {
        const auto* chars = static_cast<const QChar*>(sqlite3_column_text16(s, column));
        return QString(chars, sqlite3_column_bytes16(s, column) / int(sizeof(QChar)));
    }
    case SQLITE_NULL:
        return QString();
    default:
        return value(column).toString();
    }
}

double Row::real(int column) const {
    if (!m_raw)
        return m_query->value(column).toDouble();
    sqlite3_stmt* s = rawOf(m_raw);
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_FLOAT:
    case SQLITE_INTEGER:
        return sqlite3_column_double(s, column);
    case SQLITE_NULL:
        return 0;
    default:
        return value(column).toDouble();
    }
}

qint64 Row::integer(int column) const {
    if (!m_raw)
        return m_query->value(column).toLongLong();
    sqlite3_stmt* s = rawOf(m_raw);
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(s, column);
    case SQLITE_NULL:
        return 0;
    default:
        return value(column).toLongLong();
    }
}

QString Row::name(int column) const {
    if (!m_raw)
        return m_query->record().fieldName(column);
    return QString(static_cast<const QChar*>(sqlite3_column_name16(rawOf(m_raw), column)));
}

// ---- Statement ----

Statement::Statement(const QSqlDatabase& db, const QString& text) {
    ++statements; // the runs of one handle count once: one statement, prepared once
    const bool prepared = preparable(text);
    if (prepared)
        ready(db, db.driver()); // a server connection that went is opened again before the statement is prepared
    StatementCache* cache = prepared ? cacheOf(db) : nullptr;
    if (cache) {
        m_cached = cache->find(db, text);
    } else {
        m_cached = std::make_shared<Cached>();
        m_cached->db = db;
        m_cached->text = text;
        m_cached->places = placesOf(text);
    }
}

int Statement::places() const {
    return m_cached->places;
}

QString Statement::text() const {
    return m_cached->text;
}

// A run begins: `count` values follow (-1: added one by one, counted when it runs).
void Statement::start(int count) {
    if (m_cached->query) {
        ready(m_cached->db, m_cached->db.driver());
        if (m_cached->generation != dropped.load()) { // the connection was opened again: prepared anew
            StatementCache* cache = cacheOf(m_cached->db);
            if (!cache)
                fail(m_cached->db.driver(), QSqlError(QString(), QStringLiteral("connection not open")), m_cached->text);
            std::shared_ptr<Cached> again = cache->find(m_cached->db, m_cached->text);
            again->generation = dropped.load(); // the same one where another connection was opened again
            m_cached = std::move(again);
        }
    }
    Cached& c = *m_cached;
    if (c.raw && sqlite3_stmt_busy(c.raw))
        sqlite3_reset(c.raw);
    if (!c.query) {
        c.values.clear();
        c.values.resize(std::max(count, 0));
    }
    if (count >= 0)
        checkCount(count);
}

void Statement::checkCount(int count) {
    const Cached& c = *m_cached;
    if (count != c.places) {
        m_cached->copies.clear();
        fail(c.db.driver(),
             QSqlError(QStringLiteral("Parameter count mismatch"),
                       QStringLiteral("%1 values for %2 places").arg(count).arg(c.places), QSqlError::StatementError),
             c.text);
    }
}

void Statement::bindText(int i, const QString& v) {
    Cached& c = *m_cached;
    if (c.raw) {
        if (m_keeping)
            c.copies.append(v); // shares the text: its characters stay where they are until the run ends
        if (v.isNull())
            sqlite3_bind_null(c.raw, i + 1);
        else
            sqlite3_bind_text16(c.raw, i + 1, v.constData(), int(v.size() * sizeof(QChar)), SQLITE_STATIC);
    } else {
        bindVariant(i, QVariant(v)); // as the driver binds any text
    }
}

void Statement::bindTextCopy(int i, const QString& v) {
    const bool keeping = m_keeping;
    m_keeping = true; // a text made for the call is kept until the run ends
    bindText(i, v);
    m_keeping = keeping;
}

void Statement::bindNull(int i) {
    if (m_cached->raw)
        sqlite3_bind_null(m_cached->raw, i + 1);
    else
        bindVariant(i, QVariant());
}

void Statement::bindInteger(int i, qint64 v) {
    if (m_cached->raw)
        sqlite3_bind_int64(m_cached->raw, i + 1, v);
    else
        bindVariant(i, QVariant(qlonglong(v)));
}

void Statement::bindReal(int i, double v) {
    if (m_cached->raw)
        sqlite3_bind_double(m_cached->raw, i + 1, v);
    else
        bindVariant(i, QVariant(v));
}

void Statement::bindVariant(int i, const QVariant& v) {
    Cached& c = *m_cached;
    if (!c.raw) {
        if (c.query) {
            c.query->bindValue(i, v);
        } else {
            if (c.values.size() <= i)
                c.values.resize(i + 1);
            c.values[i] = v;
        }
        return;
    }
    // As the SQLite driver binds a value.
    const auto isNull = [](const QVariant& x) {
        if (x.isNull())
            return true;
        if (x.typeId() == QMetaType::QString)
            return static_cast<const QString*>(x.constData())->isNull();
        if (x.typeId() == QMetaType::QByteArray)
            return static_cast<const QByteArray*>(x.constData())->isNull();
        return false;
    };
    if (isNull(v)) {
        sqlite3_bind_null(c.raw, i + 1);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        bindText(i, *static_cast<const QString*>(v.constData())); // the caller's list outlives the run
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(c.raw, i + 1, v.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        sqlite3_bind_int64(c.raw, i + 1, v.toLongLong());
        break;
    case QMetaType::QByteArray: {
        const QByteArray* bytes = static_cast<const QByteArray*>(v.constData());
        sqlite3_bind_blob(c.raw, i + 1, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        bindTextCopy(i, v.toString());
        break;
    }
}

int Statement::finishRun() {
    Cached& c = *m_cached;
    if (!c.query) {
        QSqlQuery q = fresh(c.db, c.text, c.values);
        return q.numRowsAffected();
    }
    Reset reset{c};
    if (!c.raw) {
        if (!c.query->exec())
            fail(c.db.driver(), c.query->lastError(), c.text);
        return c.query->numRowsAffected();
    }
    int code;
    while ((code = sqlite3_step(c.raw)) == SQLITE_ROW) {
    }
    if (code != SQLITE_DONE)
        failRaw(c, code);
    return sqlite3_stmt_readonly(c.raw) ? 0 : sqlite3_changes(c.connection);
}

int Statement::read(const std::function<void(const Row&)>& row) {
    Cached& c = *m_cached;
    int n = 0;
    if (!c.query) {
        QSqlQuery q = fresh(c.db, c.text, c.values);
        const Row r(nullptr, &q);
        for (; q.next(); ++n)
            row(r);
        return n;
    }
    Reset reset{c};
    if (!c.raw) {
        if (!c.query->exec())
            fail(c.db.driver(), c.query->lastError(), c.text);
        const Row r(nullptr, c.query.get());
        for (; c.query->next(); ++n)
            row(r);
        return n;
    }
    const Row r(c.raw, nullptr);
    int code;
    for (; (code = sqlite3_step(c.raw)) == SQLITE_ROW; ++n)
        row(r);
    if (code != SQLITE_DONE)
        failRaw(c, code);
    return n;
}

int Statement::run(const QVariantList& values) {
    start(int(values.size()));
    for (int i = 0; i < values.size(); ++i)
        bindVariant(i, values.at(i));
    return finishRun();
}

int Statement::eachOf(const std::function<void(const Row&)>& row, const QVariantList& values) {
    start(int(values.size()));
    for (int i = 0; i < values.size(); ++i)
        bindVariant(i, values.at(i));
    return read(row);
}

QSqlRecord Row::record() const {
    if (!m_raw)
        return m_query->record();
    QSqlRecord out;
    for (int i = 0; i < count(); ++i) {
        const QVariant v = value(i);
        QSqlField f(name(i), v.metaType());
        f.setValue(v);
        out.append(f);
    }
    return out;
}

// ---- the helpers over the cache ----

QSqlQuery exec(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    // The caller keeps the query and reads it at its pace: a statement of its own, not a shared one.
    ++statements;
    return fresh(db, statement, values);
}

QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    QVariant out;
    Statement(db, statement)
        .each(
            [&out](const Row& r) {
                if (!out.isValid())
                    out = r.value(0);
            },
            values);
    return out;
}

QList<QSqlRecord> rows(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    QList<QSqlRecord> out;
    Statement(db, statement).each([&out](const Row& r) { out << r.record(); }, values);
    return out;
}

QList<QVariantList> rowValues(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    QList<QVariantList> out;
    int columns = -1;
    Statement(db, statement)
        .each(
            [&](const Row& r) {
                if (columns < 0)
                    columns = r.count();
                QVariantList row;
                row.reserve(columns);
                for (int i = 0; i < columns; ++i)
                    row << r.value(i);
                out << row;
            },
            values);
    return out;
}

int run(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    return Statement(db, statement).run(values);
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

QString valuesRows(int count, const QString& row) {
    const bool numbered = row.contains(QLatin1String("%1"));
    QString out;
    out.reserve(count * (row.size() + 4));
    for (int i = 0; i < count; ++i) {
        if (i)
            out += QLatin1Char(',');
        out += numbered ? row.arg(i) : row;
    }
    return out;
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
