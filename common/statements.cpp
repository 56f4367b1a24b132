#include "statements.h"

#include "binding.h"
#include "connectionstate.h"

#include <QObject>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlResult>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <unordered_map>

namespace sql {
// One statement of a connection: the driver's prepared query and, on SQLite, its statement handle, which runs
// without the driver's per-call work (a value list, the column descriptions of every run).
struct Statement::Cached {
    QSqlDatabase db;
    QString text;
    std::unique_ptr<QSqlQuery> query; // null: the statement is run afresh each time (it cannot be prepared)
    sqlite3* connection = nullptr;
    sqlite3_stmt* stmt = nullptr; // its SQLite statement, stepped on its own; null on a server
    int places = 0;               // its "?" values
    quint64 generation = 0;       // the statements dropped before it was prepared
    QVariantList values;          // the values of a statement run afresh
    QList<QString> copies;        // texts bound on SQLite that must outlive the call
};

namespace {

// Statements run so far.
std::atomic<qint64> statements{0};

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

// The SQLite statement under the driver's prepared query.
sqlite3_stmt* sqliteStatementOf(const QSqlQuery& query) {
    const QVariant v = query.result()->handle();
    return v.isValid() && qstrcmp(v.typeName(), "sqlite3_stmt*") == 0
               ? *static_cast<sqlite3_stmt* const*>(v.constData())
               : nullptr;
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
            statementFailed(db.driver(), c->query->lastError(), statement);
        c->connection = binding::sqliteOf(db);
        if (c->connection)
            c->stmt = sqliteStatementOf(*c->query);
        c->places = c->stmt ? sqlite3_bind_parameter_count(c->stmt) : placesOf(statement);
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
    readyToRun(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        // Statements without values run as they stand (some, like CREATE DATABASE, cannot be prepared).
        if (!q.exec(statement))
            statementFailed(db.driver(), q.lastError(), statement);
        return q;
    }
    if (!q.prepare(statement))
        statementFailed(db.driver(), q.lastError(), statement);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        statementFailed(db.driver(), q.lastError(), statement);
    return q;
}

// A failure of a statement run on its SQLite handle, as the driver reports one.
[[noreturn]] void failStep(const Statement::Cached& c, int code) {
    const QString message = QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(c.connection)));
    sqlite3_reset(c.stmt);
    statementFailed(
        c.db.driver(),
        QSqlError(QStringLiteral("Unable to fetch row"), message, QSqlError::StatementError, QString::number(code)),
        c.text);
}

// Ends a run whatever happened in between: the statement keeps no read open and no copied text.
struct Reset {
    Statement::Cached& c;
    ~Reset() {
        if (c.stmt)
            sqlite3_reset(c.stmt);
        else if (c.query)
            c.query->finish();
        c.copies.clear();
    }
};

} // namespace

void dropStatements(const QSqlDatabase& db) {
    ++dropped;
    if (QSqlDriver* driver = db.driver())
        for (QObject* child : driver->children())
            if (auto* cache = dynamic_cast<StatementCache*>(child))
                cache->clear();
}

qint64 statementCount() {
    return statements.load();
}

void countStatement() {
    ++statements;
}

// ---- Row ----

namespace {
sqlite3_stmt* stepOf(void* sqlite) {
    return static_cast<sqlite3_stmt*>(sqlite);
}
} // namespace

int Row::count() const {
    return m_sqlite ? sqlite3_column_count(stepOf(m_sqlite)) : m_query->record().count();
}

bool Row::isNull(int column) const {
    return m_sqlite ? sqlite3_column_type(stepOf(m_sqlite), column) == SQLITE_NULL : m_query->isNull(column);
}

QVariant Row::value(int column) const {
    if (!m_sqlite)
        return m_query->value(column);
    sqlite3_stmt* s = stepOf(m_sqlite);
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
    if (!m_sqlite)
        return m_query->value(column).toString();
    sqlite3_stmt* s = stepOf(m_sqlite);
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
    if (!m_sqlite)
        return m_query->value(column).toDouble();
    sqlite3_stmt* s = stepOf(m_sqlite);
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
    if (!m_sqlite)
        return m_query->value(column).toLongLong();
    sqlite3_stmt* s = stepOf(m_sqlite);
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
    if (!m_sqlite)
        return m_query->record().fieldName(column);
    return QString(static_cast<const QChar*>(sqlite3_column_name16(stepOf(m_sqlite), column)));
}

// ---- Statement ----

Statement::Statement(const QSqlDatabase& db, const QString& text) {
    countStatement(); // the runs of one handle count once: one statement, prepared once
    const bool prepared = preparable(text);
    if (prepared)
        readyToRun(db); // a server connection that went is opened again before the statement is prepared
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
        readyToRun(m_cached->db);
        if (m_cached->generation != dropped.load()) { // the connection was opened again: prepared anew
            StatementCache* cache = cacheOf(m_cached->db);
            if (!cache)
                statementFailed(m_cached->db.driver(), QSqlError(QString(), QStringLiteral("connection not open")),
                                m_cached->text);
            std::shared_ptr<Cached> again = cache->find(m_cached->db, m_cached->text);
            again->generation = dropped.load(); // the same one where another connection was opened again
            m_cached = std::move(again);
        }
    }
    Cached& c = *m_cached;
    if (c.stmt && sqlite3_stmt_busy(c.stmt))
        sqlite3_reset(c.stmt);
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
        statementFailed(c.db.driver(),
                        QSqlError(QStringLiteral("Parameter count mismatch"),
                                  QStringLiteral("%1 values for %2 places").arg(count).arg(c.places),
                                  QSqlError::StatementError),
                        c.text);
    }
}

void Statement::bindText(int i, const QString& v) {
    Cached& c = *m_cached;
    if (c.stmt) {
        if (m_keeping)
            c.copies.append(v); // shares the text: its characters stay where they are until the run ends
        binding::bindText(c.stmt, i + 1, v);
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
    if (m_cached->stmt)
        sqlite3_bind_null(m_cached->stmt, i + 1);
    else
        bindVariant(i, QVariant());
}

void Statement::bindInteger(int i, qint64 v) {
    if (m_cached->stmt)
        sqlite3_bind_int64(m_cached->stmt, i + 1, v);
    else
        bindVariant(i, QVariant(qlonglong(v)));
}

void Statement::bindReal(int i, double v) {
    if (m_cached->stmt)
        sqlite3_bind_double(m_cached->stmt, i + 1, v);
    else
        bindVariant(i, QVariant(v));
}

void Statement::bindVariant(int i, const QVariant& v) {
    Cached& c = *m_cached;
    if (c.stmt) {
        binding::bindValue(c.stmt, i + 1, v, c.copies, m_keeping ? binding::Kept::None : binding::Kept::Held);
    } else if (c.query) {
        c.query->bindValue(i, v);
    } else {
        if (c.values.size() <= i)
            c.values.resize(i + 1);
        c.values[i] = v;
    }
}

int Statement::finishRun() {
    Cached& c = *m_cached;
    if (!c.query) {
        QSqlQuery q = fresh(c.db, c.text, c.values);
        return q.numRowsAffected();
    }
    Reset reset{c};
    if (!c.stmt) {
        if (!c.query->exec())
            statementFailed(c.db.driver(), c.query->lastError(), c.text);
        return c.query->numRowsAffected();
    }
    int code;
    while ((code = sqlite3_step(c.stmt)) == SQLITE_ROW) {
    }
    if (code != SQLITE_DONE)
        failStep(c, code);
    return sqlite3_stmt_readonly(c.stmt) ? 0 : sqlite3_changes(c.connection);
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
    if (!c.stmt) {
        if (!c.query->exec())
            statementFailed(c.db.driver(), c.query->lastError(), c.text);
        const Row r(nullptr, c.query.get());
        for (; c.query->next(); ++n)
            row(r);
        return n;
    }
    const Row r(c.stmt, nullptr);
    int code;
    for (; (code = sqlite3_step(c.stmt)) == SQLITE_ROW; ++n)
        row(r);
    if (code != SQLITE_DONE)
        failStep(c, code);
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
    if (!m_sqlite)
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
    countStatement();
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

} // namespace sql
