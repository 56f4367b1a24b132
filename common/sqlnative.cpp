/*
 * Reads rows and rounds amounts straight on the sqlite3 handle under a QSQLITE connection, and
 * uses QSqlQuery and PostgreSQL's own SQL for any other driver. nativeHandle decides which way is
 * taken. RowStream decides once, in its constructor: it holds either a Native statement or a
 * QSqlQuery, and each reader branches on which one is set. SQLite failures become Error through
 * fail, with SQLite's message and extended code.
 */
#include "sqlnative.h"

#include "number.h"

#include <QMetaType>
#include <QSqlDriver>
#include <QSqlError>
#include <cstring>
#include <sqlite3.h>

namespace sql {
namespace {

// The sqlite3 connection under a QSQLITE connection; null for any other driver. The driver is built against the
// system's SQLite library, the one this program links.
sqlite3* nativeHandle(const QSqlDatabase& db) {
    // A closed connection or a missing driver gives null, so the caller takes the Qt SQL way.
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The variant's bytes are read as a sqlite3* only when its type name says that is what it
    // holds.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

[[noreturn]] void fail(sqlite3* h, const QString& statement) {
    // The extended result code is carried as the native error code, written as decimal text.
    throw Error(QSqlError(QStringLiteral("Unable to fetch row"), QString::fromUtf8(sqlite3_errmsg(h)),
                          QSqlError::StatementError, QString::number(sqlite3_extended_errcode(h))),
                statement);
}

// Binds as the QSQLITE driver does: NULL, whole numbers, doubles, and anything else as its text.
int bind(sqlite3_stmt* st, int index, const QVariant& v) {
    // A null QString binds NULL, while an empty but non-null one binds empty text.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull()))
        return sqlite3_bind_null(st, index);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
        // A bool binds as the integer 1 or 0.
        return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is destroyed when this case
        // ends.
        return sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

// round_amount(value, decimals): num::roundAmount on a SQLite connection.
void roundAmountFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    // NULL in gives NULL out. The decimals are read with sqlite3_value_int, so a NULL there reads
    // as 0.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_double(context, num::roundAmount(sqlite3_value_double(argv[0]), sqlite3_value_int(argv[1])));
}

} // namespace

QString roundedAmount(const QSqlDatabase& db, const QString& value, int decimals) {
    // Clamped to 0..6: for example, 9 becomes 6 and -1 becomes 0.
    decimals = qBound(0, decimals, 6);
    if (sqlite3* h = nativeHandle(db)) {
        // Registered once per connection: a statement naming it prepares once it is there.
        sqlite3_stmt* probe = nullptr;
        // Preparing fails while the function is unknown to this connection, so it is registered
        // only on the first call. Finalizing a null probe does nothing.
        const bool known = sqlite3_prepare_v2(h, "SELECT round_amount(0,0)", -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        if (!known && sqlite3_create_function_v2(h, "round_amount", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                 roundAmountFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(h, QStringLiteral("round_amount"));
        // The value is pasted in as SQL text, unquoted: roundedAmount(db, "amount", 2) gives
        // "round_amount(amount,2)".
        return QStringLiteral("round_amount(%1,%2)").arg(value).arg(decimals);
    }
    // float8 to numeric keeps 15 significant digits; numeric rounds half away from zero.
    return QStringLiteral("round((%1)::numeric,%2)::float8").arg(value).arg(decimals);
}

struct RowStream::Native {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    ~Native() { sqlite3_finalize(st); }
};

RowStream::RowStream(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
    : m_statement(statement) {
    // Counted before preparing, so a statement that then fails is counted too.
    countStatement();
    if (sqlite3* h = nativeHandle(db)) {
        m_native = std::make_unique<Native>();
        m_native->db = h;
        const QByteArray text = statement.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &m_native->st, nullptr) != SQLITE_OK)
            fail(h, statement);
        // SQLite numbers its parameters from 1, so values[0] binds to the first "?".
        for (int i = 0; i < values.size(); ++i)
            if (bind(m_native->st, i + 1, values.at(i)) != SQLITE_OK)
                fail(h, statement);
        // Nothing is stepped yet; the first next() runs the statement. The Qt path below already
        // runs it with exec().
        return;
    }
    m_query.emplace(db);
    m_query->setForwardOnly(true);
    if (!m_query->prepare(statement))
        throw Error(m_query->lastError(), statement);
    for (int i = 0; i < values.size(); ++i)
        m_query->bindValue(i, values.at(i));
    if (!m_query->exec())
        throw Error(m_query->lastError(), statement);
}

RowStream::~RowStream() = default;

bool RowStream::next() {
    if (m_native) {
        const int rc = sqlite3_step(m_native->st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // fail never returns, so a native read never reaches m_query, which is empty here.
        fail(m_native->db, m_statement);
    }
    if (m_query->next())
        return true;
    // A false from next() means either the end or an error; only a valid lastError makes it a
    // failure.
    if (m_query->lastError().isValid())
        throw Error(m_query->lastError(), m_statement);
    return false;
}

bool RowStream::isNull(int column) const {
    if (m_native)
        return sqlite3_column_type(m_native->st, column) == SQLITE_NULL;
    return m_query->isNull(column);
}

double RowStream::real(int column) const {
    if (m_native)
        return sqlite3_column_double(m_native->st, column);
    return m_query->value(column).toDouble();
}

qint64 RowStream::integer(int column) const {
    if (m_native)
        return sqlite3_column_int64(m_native->st, column);
    return m_query->value(column).toLongLong();
}

QByteArrayView RowStream::utf8(int column) const {
    if (m_native) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_native->st, column));
        // A NULL column gives a null pointer and so a null view. The bytes stay valid until the
        // statement steps again.
        return text ? QByteArrayView(text, sqlite3_column_bytes(m_native->st, column)) : QByteArrayView();
    }
    // On the Qt path the bytes are kept per column in m_bytes, so the view lasts until the same
    // column is read again.
    if (m_bytes.size() <= column)
        m_bytes.resize(column + 1);
    m_bytes[column] = m_query->value(column).toString().toUtf8();
    return m_bytes.at(column);
}

QString RowStream::text(int column) const {
    if (m_native) {
        const QByteArrayView b = utf8(column);
        // A null view gives a null QString, so NULL stays apart from an empty text.
        return b.isNull() ? QString() : QString::fromUtf8(b);
    }
    return m_query->value(column).toString();
}

} // namespace sql
