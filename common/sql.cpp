#include "sql.h"

#include "schema.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <atomic>
#include <mutex>

namespace sql {
namespace {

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

struct TxState {
    int depth = 0;
    bool doomed = false;
};
std::atomic<qint64> statements{0};
std::mutex txMutex;
QHash<QString, TxState> txStates;

} // namespace

qint64 statementCount() {
    return statements.load();
}

Prepared::Prepared(const QSqlDatabase& db, const QString& statement) : m_query(db), m_statement(statement) {
    ++statements;
    if (!m_query.prepare(statement))
        throw Error(m_query.lastError(), statement);
}

void Prepared::run(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    if (!m_query.exec())
        throw Error(m_query.lastError(), m_statement);
}

QSqlQuery exec(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    ++statements;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        // Statements without values run as they stand (some, like CREATE DATABASE, cannot be prepared).
        if (!q.exec(statement))
            throw Error(q.lastError(), statement);
        return q;
    }
    if (!q.prepare(statement))
        throw Error(q.lastError(), statement);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw Error(q.lastError(), statement);
    return q;
}

QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    QSqlQuery q = exec(db, statement, values);
    return q.next() ? q.value(0) : QVariant();
}

QList<QSqlRecord> rows(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    QSqlQuery q = exec(db, statement, values);
    QList<QSqlRecord> out;
    while (q.next())
        out << q.record();
    return out;
}

void insertRow(const QSqlDatabase& db, const QString& table, const QVariantMap& values) {
    const schema::Table& t = catalogueTable(table, values.keys());
    QStringList cols, marks;
    QVariantList binds;
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols << catalogueColumn(t, it.key());
        marks << QStringLiteral("?");
        binds << it.value();
    }
    const QString statement =
        cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(schema::quoteIdentifier(t.name))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(schema::quoteIdentifier(t.name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    exec(db, statement, binds);
}

int updateWhere(const QSqlDatabase& db, const QString& table, const QVariantMap& values, const QVariantMap& where) {
    const schema::Table& t = catalogueTable(table, values.keys() + where.keys());
    if (values.isEmpty())
        return 0;
    QStringList sets, conds;
    QVariantList binds;
    for (auto it = values.begin(); it != values.end(); ++it) {
        sets << catalogueColumn(t, it.key()) + QStringLiteral("=?");
        binds << it.value();
    }
    for (auto it = where.begin(); it != where.end(); ++it) {
        if (it.value().isNull()) {
            conds << catalogueColumn(t, it.key()) + QStringLiteral(" IS NULL");
        } else {
            conds << catalogueColumn(t, it.key()) + QStringLiteral("=?");
            binds << it.value();
        }
    }
    QString statement =
        QStringLiteral("UPDATE %1 SET %2").arg(schema::quoteIdentifier(t.name), sets.join(QLatin1Char(',')));
    if (!conds.isEmpty())
        statement += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    QSqlQuery q = exec(db, statement, binds);
    return q.numRowsAffected();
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

QString likePrefix(const QString& prefix) {
    return likeLiteral(prefix) + QLatin1Char('%');
}

QString likeContains(const QString& part) {
    return QLatin1Char('%') + likePrefix(part);
}

bool isPostgres(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL");
}

Transaction::Transaction(const QSqlDatabase& db) : m_db(db) {
    {
        std::lock_guard lock(txMutex);
        TxState& s = txStates[db.connectionName()];
        m_outer = s.depth == 0;
        ++s.depth;
        if (m_outer)
            s.doomed = false;
    }
    if (m_outer) {
        try {
            exec(m_db, isPostgres(m_db) ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        } catch (...) {
            std::lock_guard lock(txMutex);
            txStates.remove(m_db.connectionName());
            throw;
        }
    }
}

void Transaction::commit() {
    if (m_done)
        return;
    if (!m_outer) {
        m_done = true;
        return;
    }
    {
        std::lock_guard lock(txMutex);
        if (txStates[m_db.connectionName()].doomed)
            throw Error(QStringLiteral("the change was abandoned by an inner step and has been rolled back"));
    }
    exec(m_db, QStringLiteral("COMMIT"));
    m_done = true;
    // Committed: the connection is free for the next transaction even while this guard stays in scope.
    std::lock_guard lock(txMutex);
    TxState& st = txStates[m_db.connectionName()];
    if (--st.depth <= 0)
        txStates.remove(m_db.connectionName());
    m_released = true;
}

Transaction::~Transaction() {
    bool rollback = false;
    {
        std::lock_guard lock(txMutex);
        TxState& s = txStates[m_db.connectionName()];
        if (!m_done)
            s.doomed = true;
        --s.depth;
        rollback = m_outer && !m_done;
        if (s.depth <= 0)
            txStates.remove(m_db.connectionName());
    }
    if (rollback) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

} // namespace sql
