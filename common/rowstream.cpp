/*
 * Runs one statement and hands out its rows one at a time. At construction it picks between
 * SQLite's C interface on the driver's own handle and a forward-only QSqlQuery, and each accessor
 * branches the same way. Callers construct the stream, call next() until it returns false, and
 * read columns only after a true next(). Text views point into SQLite's current row or into
 * m_bytes, so they last only until the next step or the next read of that column.
 */
#include "statements.h"

#include "binding.h"
#include "connectionstate.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace sql {

struct RowStream::OnSqlite {
    const QSqlDriver* driver = nullptr;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    // Texts are bound with SQLITE_STATIC, so SQLite reads the caller's buffers at each step; both
    // lists live exactly as long as the statement.
    QList<QString> texts;   // the texts bound, kept while it steps
    QList<QByteArray> utf8; // and those bound as UTF-8
    ~OnSqlite() { sqlite3_finalize(st); }
};

RowStream::RowStream(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
    : m_statement(statement) {
    countStatement();
    readyToRun(db); // as every statement: a server connection that went is opened again first
    const QSqlDriver* driver = db.driver();
    if (sqlite3* h = binding::sqliteOf(db)) {
        m_sqlite = std::make_unique<OnSqlite>();
        m_sqlite->driver = driver;
        m_sqlite->db = h;
        const QByteArray text = statement.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &m_sqlite->st, nullptr) != SQLITE_OK)
            binding::sqliteFailed(driver, h, statement);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values.at(i);
            int rc = SQLITE_OK;
            // A text goes as UTF-8, the file's own encoding: bound as UTF-16 it would be translated afresh for each
            // row it is compared with.
            if (v.typeId() == QMetaType::QString && !static_cast<const QString*>(v.constData())->isNull()) {
                // A null QString skips this branch and goes to binding::bindValue; SQLite numbers
                // parameters from 1, hence i + 1.
                m_sqlite->utf8 << v.toString().toUtf8();
                const QByteArray& text = m_sqlite->utf8.constLast();
                rc = sqlite3_bind_text(m_sqlite->st, i + 1, text.constData(), int(text.size()), SQLITE_STATIC);
            } else {
                rc = binding::bindValue(m_sqlite->st, i + 1, v, m_sqlite->texts, binding::Kept::None);
            }
            if (rc != SQLITE_OK)
                binding::sqliteFailed(driver, h, statement);
        }
        // On SQLite nothing has run yet: the first sqlite3_step in next() executes the statement,
        // whereas the QSqlQuery path below executes at once.
        return;
    }
    m_query.emplace(db);
    m_query->setForwardOnly(true);
    if (!m_query->prepare(statement))
        statementFailed(driver, m_query->lastError(), statement);
    for (int i = 0; i < values.size(); ++i)
        m_query->bindValue(i, values.at(i));
    if (!m_query->exec())
        statementFailed(driver, m_query->lastError(), statement);
}

RowStream::~RowStream() = default;

bool RowStream::next() {
    if (m_sqlite) {
        const int rc = sqlite3_step(m_sqlite->st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        binding::sqliteFailed(m_sqlite->driver, m_sqlite->db, m_statement);
    }
    if (m_query->next())
        return true;
    // QSqlQuery::next() also returns false on failure; an error set on the query tells that apart
    // from the end of the rows.
    if (m_query->lastError().isValid())
        statementFailed(m_query->driver(), m_query->lastError(), m_statement);
    return false;
}

bool RowStream::isNull(int column) const {
    if (m_sqlite)
        return sqlite3_column_type(m_sqlite->st, column) == SQLITE_NULL;
    return m_query->isNull(column);
}

double RowStream::real(int column) const {
    if (m_sqlite)
        return sqlite3_column_double(m_sqlite->st, column);
    return m_query->value(column).toDouble();
}

qint64 RowStream::integer(int column) const {
    if (m_sqlite)
        return sqlite3_column_int64(m_sqlite->st, column);
    return m_query->value(column).toLongLong();
}

QByteArrayView RowStream::utf8(int column) const {
    if (m_sqlite) {
        // sqlite3_column_text is called before sqlite3_column_bytes so the byte count matches the
        // converted text; a NULL pointer means an SQL NULL and gives a null view.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_sqlite->st, column));
        return text ? QByteArrayView(text, sqlite3_column_bytes(m_sqlite->st, column)) : QByteArrayView();
    }
    // The converted bytes are kept per column so the returned view has storage to point at;
    // reading column 3 first grows m_bytes to 4 entries.
    if (m_bytes.size() <= column)
        m_bytes.resize(column + 1);
    m_bytes[column] = m_query->value(column).toString().toUtf8();
    return m_bytes.at(column);
}

quint32 RowStream::utf8(int first, int count, QByteArrayView* out) const {
    // Bit i of the result is set when column first + i is NULL; with first 2, count 3 and only
    // column 3 NULL it returns 2.
    quint32 nulls = 0;
    if (m_sqlite) {
        // One call per row for many columns: a listing reads hundreds of thousands of rows.
        for (int i = 0; i < count; ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_sqlite->st, first + i));
            out[i] = text ? QByteArrayView(text, sqlite3_column_bytes(m_sqlite->st, first + i)) : QByteArrayView();
            if (!text)
                nulls |= 1u << i;
        }
        return nulls;
    }
    for (int i = 0; i < count; ++i) {
        // NULL is tested before converting, so it gives a null view rather than the bytes of an
        // empty string.
        const bool null = isNull(first + i);
        out[i] = null ? QByteArrayView() : utf8(first + i);
        if (null)
            nulls |= 1u << i;
    }
    return nulls;
}

quint32 RowStream::reals(int first, int count, double* out) const {
    quint32 nulls = 0;
    for (int i = 0; i < count; ++i) {
        const bool null = m_sqlite ? sqlite3_column_type(m_sqlite->st, first + i) == SQLITE_NULL : isNull(first + i);
        if (null)
            nulls |= 1u << i;
        // A NULL column writes 0 to out and is told apart only by its bit.
        out[i] = null ? 0 : m_sqlite ? sqlite3_column_double(m_sqlite->st, first + i) : real(first + i);
    }
    return nulls;
}

QString RowStream::text(int column) const {
    if (m_sqlite) {
        const QByteArrayView b = utf8(column);
        return b.isNull() ? QString() : QString::fromUtf8(b);
    }
    return m_query->value(column).toString();
}

} // namespace sql
