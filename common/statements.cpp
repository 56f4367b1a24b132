#include "statements.h"

#include "binding.h"
#include "connectionstate.h"
#include "pqcalls.h"
#include "transactions.h"
#include "writecounts.h"

#include <QDate>
#include <QObject>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlResult>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <list>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace sql {
// One statement of a connection: the driver's prepared query and, on SQLite, its statement handle, which runs
// without the driver's per-call work (a value list, the column descriptions of every run). It holds no copy of the
// connection (the handles do): a cache holding one would keep the connection in use after it was closed.
struct Statement::Cached {
    const QSqlDriver* driver = nullptr; // the connection's, alive while a handle holds the connection
    QString text;
    std::unique_ptr<QSqlQuery> query; // null: the statement is run afresh each time (it cannot be prepared)
    sqlite3* connection = nullptr;
    sqlite3_stmt* stmt = nullptr; // its SQLite statement, stepped on its own; null on a server
    int places = 0;               // its "?" values
    bool busy = false;            // a run is stepping it: another run of the text prepares one of its own
    bool dropped = false;         // its connection closed since it was prepared: a handle prepares it again
    bool stale = false;           // the server refused it for a table changed since: the cache prepares it again
    QVariantList values;          // the values of a statement run afresh
    QList<QString> copies;        // texts bound on SQLite that must outlive the call
    QList<QByteArray> utf8Copies; // the same of texts bound as UTF-8
    QSqlRecord columns;           // on SQLite its columns' names and declared kinds, described once
    bool undeclared = false;      // ... some without a declared kind (expressions)
    int describedAt = -1;         // ... for the preparation SQLite counts this many re-preparations after
};

namespace {

// Statements run so far.
std::atomic<qint64> statements{0};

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

// The SQLite statement under the driver's prepared query; the driver finalises it (and forgets it) when the
// connection closes.
sqlite3_stmt* sqliteStatementOf(const QSqlQuery& query) {
    const QVariant v = query.result()->handle();
    return v.isValid() && qstrcmp(v.typeName(), "sqlite3_stmt*") == 0
               ? *static_cast<sqlite3_stmt* const*>(v.constData())
               : nullptr;
}

// Whether the statement is still its open connection's: closing a SQLite connection finalises its statements, even
// where the close went past dropStatements.
bool stillPrepared(const Statement::Cached& c) {
    return !c.dropped && !c.stale && (!c.stmt || sqliteStatementOf(*c.query) == c.stmt);
}

// Which opening of a connection this is: its handle, and on a server the session behind it (a handle's memory may
// be used again by the next opening).
struct Opening {
    const void* handle = nullptr;
    int session = 0;
    bool operator==(const Opening&) const = default;
};

Opening openingOf(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (qstrcmp(v.typeName(), "sqlite3*") == 0)
        return {*static_cast<sqlite3* const*>(v.constData()), 0};
    if (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0) {
        PGconn* c = *static_cast<PGconn* const*>(v.constData());
        return {c, c ? pq::backendPid(c) : 0};
    }
    return {};
}

// Prepares `statement` on `db` (a statement of the cache, or one of a run's own).
std::shared_ptr<Statement::Cached> prepare(const QSqlDatabase& db, const QString& statement) {
    auto c = std::make_shared<Statement::Cached>();
    c->driver = db.driver();
    c->text = statement;
    c->connection = binding::sqliteOf(db);
    c->query = std::make_unique<QSqlQuery>(db);
    // On a server the whole result comes at once: a statement run inside a read's callback leaves the read's rows
    // in place (a forward-only server read streams them, and the next statement discards what is left).
    c->query->setForwardOnly(c->connection != nullptr);
    if (!c->query->prepare(statement))
        statementFailed(db.driver(), c->query->lastError(), statement);
    if (c->connection)
        c->stmt = sqliteStatementOf(*c->query);
    c->places = c->stmt ? sqlite3_bind_parameter_count(c->stmt) : placesOf(statement);
    return c;
}

// Its connection closed: freed now, on the connection that made it, unless a read is still stepping it (a close
// inside a read's callback); the handles that hold it prepare their text again.
void drop(Statement::Cached& c) {
    c.dropped = true;
    if (c.busy)
        return;
    c.stmt = nullptr;
    c.query.reset();
}

// A connection's prepared statements by text, the most recently used first. It belongs to the connection's driver
// and goes with it; it is emptied when the connection closes (dropStatements), and a connection found opened again
// since (closed past dropStatements) empties it before it is used.
class StatementCache : public QObject {
public:
    // Texts built from varying lists come and go: the least recently used one goes past this many.
    static constexpr std::size_t limit = 256;

    explicit StatementCache(QObject* driver) : QObject(driver) {}
    ~StatementCache() override { clear(); }

    std::shared_ptr<Statement::Cached> find(const QSqlDatabase& db, const QString& statement) {
        const Opening now = openingOf(db);
        if (!(now == m_opening)) {
            clear();
            m_opening = now;
        }
        auto it = m_byText.find(statement);
        if (it != m_byText.end()) {
            Statement::Cached& found = **it->second;
            if (stillPrepared(found)) {
                m_recent.splice(m_recent.begin(), m_recent, it->second);
                return m_recent.front();
            }
            if (found.stale && !found.dropped) {
                // Refused for a table changed since: this one alone is prepared again.
                if (it->second->use_count() > 1)
                    m_evicted.push_back(*it->second);
                m_recent.erase(it->second);
                m_byText.erase(it);
            } else {
                clear(); // closed and opened again behind the cache's back: none of them is this connection's
            }
        }
        std::shared_ptr<Statement::Cached> c = prepare(db, statement);
        if (m_byText.size() >= limit) {
            m_byText.erase(m_recent.back()->text);
            // A handle still holding it keeps it until it is done, and learns of a close like the cached ones.
            if (m_recent.back().use_count() > 1)
                m_evicted.push_back(m_recent.back());
            m_recent.pop_back();
            std::erase_if(m_evicted, [](const std::weak_ptr<Statement::Cached>& e) { return e.expired(); });
        }
        m_recent.push_front(c);
        m_byText.emplace(statement, m_recent.begin());
        return c;
    }

    void clear() {
        for (const std::shared_ptr<Statement::Cached>& c : m_recent)
            drop(*c);
        for (const std::weak_ptr<Statement::Cached>& e : m_evicted)
            if (const std::shared_ptr<Statement::Cached> c = e.lock())
                drop(*c);
        m_byText.clear();
        m_recent.clear();
        m_evicted.clear();
    }

private:
    using Recent = std::list<std::shared_ptr<Statement::Cached>>;
    Recent m_recent;
    std::vector<std::weak_ptr<Statement::Cached>> m_evicted; // gone from the cache, still held by a handle
    std::unordered_map<QString, Recent::iterator> m_byText;
    Opening m_opening;
};

StatementCache* existingCacheOf(const QSqlDriver* driver) {
    if (driver)
        for (QObject* child : driver->children())
            if (auto* cache = dynamic_cast<StatementCache*>(child))
                return cache;
    return nullptr;
}

StatementCache* cacheOf(const QSqlDatabase& db) {
    QSqlDriver* driver = db.driver();
    if (!driver)
        return nullptr;
    StatementCache* cache = existingCacheOf(driver);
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
QSqlError stepError(const Statement::Cached& c, int code) {
    const QString message = QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(c.connection)));
    return QSqlError(QStringLiteral("Unable to fetch row"), message, QSqlError::StatementError, QString::number(code));
}

[[noreturn]] void failStep(const Statement::Cached& c, int code) {
    const QSqlError error = stepError(c, code);
    sqlite3_reset(c.stmt);
    statementFailed(c.driver, error, c.text);
}

// A statement whose connection closed under it.
[[noreturn]] void failClosed(const QSqlDriver* driver, const QString& text) {
    statementFailed(driver, QSqlError(QString(), QStringLiteral("connection not open")), text);
}

// Whether the server refused a prepared statement because a table it reads has other columns than when it was
// prepared (a later version's program added them).
bool resultChanged(const QSqlError& e) {
    return e.nativeErrorCode() == QLatin1String("0A000") &&
           e.databaseText().contains(QLatin1String("cached plan must not change result type"));
}

// Runs a statement on a server. One whose result the server says has changed is prepared again once, with its values,
// and run: outside a transaction, and in a snapshot's reads, which go back to where they began (nothing was written);
// inside a writing transaction the refusal has ended it, so the statement is only prepared again for its next run.
// False with the query's error when it failed.
bool runOnServer(Statement::Cached& c, const QSqlDatabase& db) {
    if (c.query->exec())
        return true;
    if (!resultChanged(c.query->lastError()))
        return false;
    if (insideTransaction(db) && !backToReadMark(db)) {
        c.stale = true;
        return false;
    }
    const QVariantList values = c.query->boundValues();
    auto again = std::make_unique<QSqlQuery>(db);
    if (!again->prepare(c.text))
        return false; // the first refusal is the one reported
    for (qsizetype i = 0; i < values.size(); ++i)
        again->bindValue(int(i), values.at(i));
    c.query = std::move(again);
    return c.query->exec();
}

// Ends a run whatever happened in between: the statement keeps no read open and no copied text, and is free for
// the next run.
struct Reset {
    Statement::Cached& c;
    ~Reset() {
        c.busy = false;
        if (c.dropped) // its connection closed during the run: it is not stepped again
            drop(c);
        else if (c.stmt)
            sqlite3_reset(c.stmt);
        else if (c.query)
            c.query->finish();
        c.copies.clear();
        c.utf8Copies.clear();
    }
};

} // namespace

void dropStatements(const QSqlDatabase& db) {
    if (StatementCache* cache = existingCacheOf(db.driver()))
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

// Whether QString::fromUtf8 reads these bytes as SQLite's own conversion to UTF-16 does: well-formed UTF-8 without
// U+FFFE and U+FFFF, which SQLite turns into U+FFFD, and not opening with a byte order mark, which fromUtf8 drops.
// Anything else is left to SQLite.
bool readsAsUtf16(QByteArrayView utf8) {
    if (utf8.startsWith("\xEF\xBB\xBF"))
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p < end) {
        // Eight ASCII bytes at a time: most texts are mostly ASCII.
        for (quint64 w; end - p >= 8; p += 8) {
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ULL)
                break;
        }
        if (p == end)
            break;
        const unsigned lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int more;
        char32_t c;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF) ||
            c == 0xFFFE || c == 0xFFFF)
            return false;
        p += more + 1;
    }
    return true;
}
} // namespace

namespace {
// The types of PostgreSQL's catalogue that the driver reads otherwise than as a text (pg_type's oids).
enum ServerType : unsigned {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kRegproc = 24,
    kOid = 26,
    kXid = 28,
    kCid = 29,
    kFloat4 = 700,
    kFloat8 = 701,
    kAbstime = 702,
    kReltime = 703,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestamptz = 1184,
    kTimetz = 1266,
    kNumeric = 1700,
    kOtherwise = 0, // read by the driver alone
    kUnasked = ~0u  // not asked of the result yet
};

// Whether the driver reads a value of the type as a text (the driver's own rule: every type it does not name).
bool readAsText(unsigned type) {
    switch (type) {
    case kBool:
    case kBytea:
    case kInt8:
    case kInt2:
    case kInt4:
    case kRegproc:
    case kOid:
    case kXid:
    case kCid:
    case kFloat4:
    case kFloat8:
    case kAbstime:
    case kReltime:
    case kDate:
    case kTime:
    case kTimestamp:
    case kTimestamptz:
    case kTimetz:
    case kNumeric:
        return false;
    default:
        return true;
    }
}

template <typename Number> bool readNumber(const char* text, int length, Number& out) {
    const auto [end, error] = std::from_chars(text, text + length, out);
    return error == std::errc() && end == text + length;
}

// A number written in decimal (as the server writes a double or a numeric) to the nearest double; false for any other
// text. Where its digits make an integer of at most 2^53 and its power of ten is within 10^22, both are doubles
// exactly and one multiplication or division rounds them as a whole parse does; any other goes to the library's.
bool readReal(const char* text, int length, double& out) {
    const char* p = text;
    const char* const end = text + length;
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    quint64 digits = 0;
    int significant = 0, scale = 0;
    bool any = false, point = false;
    for (; p < end; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9')
            break;
        any = true;
        if (significant == 0 && *p == '0') {
            scale -= point ? 1 : 0;
            continue;
        }
        if (++significant > 19)
            return readNumber(text, length, out);
        digits = digits * 10 + quint64(*p - '0');
        scale -= point ? 1 : 0;
    }
    if (!any)
        return readNumber(text, length, out); // NaN, Infinity
    if (p < end && (*p == 'e' || *p == 'E')) {
        int exponent = 0;
        if (!readNumber(p + 1 + (p + 1 < end && p[1] == '+' ? 1 : 0), int(end - p - 1 - (p + 1 < end && p[1] == '+')),
                        exponent))
            return false;
        scale += exponent;
        p = end;
    }
    if (p != end)
        return false;
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits > (quint64(1) << 53) || scale < -22 || scale > 22)
        return readNumber(text, length, out);
    const double whole = double(digits);
    out = scale < 0 ? whole / kTens[-scale] : whole * kTens[scale];
    out = negative ? -out : out;
    return true;
}

// A server's date as the driver reads it ("YYYY-MM-DD" with DateStyle ISO); an invalid date for any other text.
QDate serverDate(const char* text, int length) {
    const auto digits = [&](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    if (length != 10 || text[4] != '-' || text[7] != '-')
        return {};
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}
} // namespace

const pg_result* Row::serverRow() const {
    if (m_at != kMoved)
        return m_result;
    const int at = m_query->at();
    m_at = std::max(at, -1);
    m_result = nullptr;
    if (!m_pg)
        m_pg = pq::resultCalls();
    // A forward-only read keeps one row at a time, not at its place in a whole result: the driver reads it.
    if (at < 0 || !m_pg || m_query->isForwardOnly())
        return nullptr;
    const QVariant handle = m_query->result()->handle();
    if (qstrcmp(handle.typeName(), "PGresult*") != 0 && qstrcmp(handle.typeName(), "pg_result*") != 0)
        return nullptr;
    const pg_result* result = *static_cast<pg_result* const*>(handle.constData());
    if (!result || at >= m_pg->rows(result))
        return nullptr;
    if (result != m_typesOf) {
        m_typesOf = result;
        m_types.clear();
        m_nullKinds.clear();
    }
    m_result = result;
    return m_result;
}

unsigned Row::serverType(int column) const {
    if (!serverRow() || column < 0)
        return kOtherwise;
    if (size_t(column) >= m_types.size())
        m_types.resize(size_t(column) + 1, kUnasked);
    unsigned& type = m_types[size_t(column)];
    if (type == kUnasked) {
        type = m_pg->type(m_result, column);
        // A numeric read at high precision is the driver's text.
        if (type == kNumeric && m_query->numericalPrecisionPolicy() != QSql::LowPrecisionDouble)
            type = kOtherwise;
    }
    return type;
}

QMetaType::Type Row::nullKind(int column) const {
    // As the driver gives a NULL: a null value of the kind it reads the column as, asked of it once per result.
    if (size_t(column) >= m_nullKinds.size())
        m_nullKinds.resize(size_t(column) + 1, QMetaType::UnknownType);
    QMetaType::Type& kind = m_nullKinds[size_t(column)];
    if (kind == QMetaType::UnknownType)
        kind = QMetaType::Type(m_query->value(column).typeId());
    return kind;
}

Row::ServerCell Row::serverCell(int column) const {
    // NULL reads as an empty text: only an empty one is asked whether it is NULL.
    const int length = m_pg->length(m_result, m_at, column);
    if (length == 0 && m_pg->isNull(m_result, m_at, column))
        return {nullptr, 0};
    return {m_pg->value(m_result, m_at, column), length};
}

int Row::count() const {
    return m_sqlite ? sqlite3_column_count(stepOf(m_sqlite)) : m_query->record().count();
}

bool Row::isNull(int column) const {
    if (m_sqlite)
        return sqlite3_column_type(stepOf(m_sqlite), column) == SQLITE_NULL;
    if (const pg_result* result = serverRow())
        return m_pg->isNull(result, m_at, column);
    return m_query->isNull(column);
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
    if (!m_sqlite) {
        if (const unsigned type = serverType(column); type != kOtherwise && readAsText(type)) {
            const ServerCell cell = serverCell(column);
            return cell.text ? QString::fromUtf8(cell.text, cell.length) : QString();
        }
        return m_query->value(column).toString();
    }
    sqlite3_stmt* s = stepOf(m_sqlite);
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_TEXT: {
        sqlite3_value* v = sqlite3_column_value(s, column);
        if (sqlite3_value_encoding(v) == SQLITE_UTF8) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const QByteArrayView utf8(bytes ? bytes : "", sqlite3_value_bytes(v));
            if (readsAsUtf16(utf8))
                return QString::fromUtf8(utf8);
        }
        // Other bytes as SQLite itself turns them into UTF-16, as the Qt driver reads every text.
        const auto* chars = static_cast<const QChar*>(sqlite3_column_text16(s, column));
        return QString(chars, sqlite3_column_bytes16(s, column) / int(sizeof(QChar)));
    }
    case SQLITE_NULL:
        return QString();
    default:
        return value(column).toString();
    }
}

QByteArrayView Row::utf8(int column) const {
    if (m_sqlite) {
        sqlite3_stmt* s = stepOf(m_sqlite);
        const int type = sqlite3_column_type(s, column);
        if (type == SQLITE_NULL)
            return {};
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            return QByteArrayView(bytes ? bytes : "", sqlite3_column_bytes(s, column));
        }
    } else if (const unsigned type = serverType(column); type != kOtherwise && readAsText(type)) {
        const ServerCell cell = serverCell(column);
        return cell.text ? QByteArrayView(cell.text, cell.length) : QByteArrayView();
    }
    // A number (written as text() writes it), or a server's value.
    if (m_bytes.size() <= column)
        m_bytes.resize(column + 1);
    const QString t = text(column);
    m_bytes[column] = t.isNull() ? QByteArray() : t.toUtf8();
    return m_bytes.at(column);
}

Row::Raw Row::raw(int column) const {
    if (!m_sqlite)
        return serverRaw(column);
    Raw out;
    // The column looked up once, its type and value read from it: a list reads millions of them. The value is
    // read on this connection's one thread, as every call of a statement here is.
    sqlite3_value* v = sqlite3_column_value(stepOf(m_sqlite), column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out.type = Type::Integer;
        out.integer = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        out.type = Type::Real;
        out.real = sqlite3_value_double(v);
        break;
    case SQLITE_NULL:
        break;
    case SQLITE_BLOB:
        out.type = Type::Blob;
        out.bytes = QByteArrayView(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        break;
    default: {
        out.type = Type::Text;
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
        out.bytes = QByteArrayView(bytes ? bytes : "", sqlite3_value_bytes(v));
    }
    }
    return out;
}

Row::Raw Row::serverRaw(int column) const {
    Raw out;
    out.type = Type::Other;
    const unsigned type = serverType(column);
    if (type == kOtherwise)
        return out;
    const auto [text, length] = serverCell(column);
    if (!text) {
        out.type = Type::Null;
        out.given = nullKind(column);
        return out;
    }
    switch (type) {
    case kInt2:
    case kInt4: {
        int value = 0; // as the driver reads them: an int
        if (readNumber(text, length, value)) {
            out = {Type::Integer, value, 0, {}, QMetaType::Int};
        }
        break;
    }
    case kInt8: // the driver's qulonglong where the value is not negative
        if (readNumber(text, length, out.integer))
            out.type = Type::Integer, out.given = out.integer < 0 ? QMetaType::LongLong : QMetaType::ULongLong;
        break;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        if (readReal(text, length, out.real))
            out.type = Type::Real;
        break;
    case kDate:
        if (const QDate day = serverDate(text, length); day.isValid())
            out.type = Type::Date, out.integer = day.toJulianDay();
        break;
    default:
        if (readAsText(type))
            out.type = Type::Text, out.bytes = QByteArrayView(text, length);
    }
    return out;
}

double Row::real(int column) const {
    return number(column).value_or(0);
}

std::optional<double> Row::number(int column) const {
    if (!m_sqlite) {
        const Raw v = serverRaw(column);
        if (v.type == Type::Real)
            return v.real;
        if (v.type == Type::Integer)
            return double(v.integer);
        if (m_query->isNull(column))
            return std::nullopt;
        return m_query->value(column).toDouble();
    }
    sqlite3_value* v = sqlite3_column_value(stepOf(m_sqlite), column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_FLOAT:
    case SQLITE_INTEGER:
        return sqlite3_value_double(v);
    case SQLITE_NULL:
        return std::nullopt;
    default:
        return value(column).toDouble();
    }
}

qint64 Row::integer(int column) const {
    if (!m_sqlite) {
        if (const Raw v = serverRaw(column); v.type == Type::Integer)
            return v.integer;
        return m_query->value(column).toLongLong();
    }
    sqlite3_value* v = sqlite3_column_value(stepOf(m_sqlite), column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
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

Statement::Statement(const QSqlDatabase& db, const QString& text) : m_db(db) {
    countStatement(); // the runs of one handle count once: one statement, prepared once
    const bool prepared = preparable(text);
    if (prepared)
        readyToRun(db); // a server connection that went is opened again before the statement is prepared
    StatementCache* cache = prepared ? cacheOf(db) : nullptr;
    if (cache) {
        m_cached = cache->find(db, text);
    } else {
        m_cached = std::make_shared<Cached>();
        m_cached->driver = db.driver();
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
    if (m_cached->query || m_cached->dropped) {
        readyToRun(m_db);
        if (!stillPrepared(*m_cached)) { // its connection closed since (and opened again): prepared anew
            StatementCache* cache = cacheOf(m_db);
            if (!cache)
                failClosed(m_db.driver(), m_cached->text);
            m_cached = cache->find(m_db, QString(m_cached->text));
        }
        if (m_cached->busy) // a read of this text is still going (this run is inside its callback): one of its own
            m_cached = prepare(m_db, QString(m_cached->text));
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
        m_cached->utf8Copies.clear();
        statementFailed(c.driver,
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

void Statement::bindUtf8(int i, const QByteArray& v) {
    Cached& c = *m_cached;
    if (!c.stmt) {
        bindVariant(i, QVariant(QString::fromUtf8(v))); // as the same text in a QString
    } else if (v.isNull()) {
        sqlite3_bind_null(c.stmt, i + 1);
    } else {
        if (m_keeping)
            c.utf8Copies.append(v); // shares the bytes: they stay where they are until the run ends
        sqlite3_bind_text(c.stmt, i + 1, v.constData(), int(v.size()), SQLITE_STATIC);
    }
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
    if (c.stmt && !sqlite3_stmt_readonly(c.stmt) && writecounts::wantsTransaction(m_db)) {
        // A write outside any transaction runs in one of its own, so that it is counted as every write of a
        // transaction is.
        std::optional<Transaction> tx;
        try {
            tx.emplace(m_db);
        } catch (...) {
            { Reset undo{c}; }
            throw;
        }
        const int changed = finishRun();
        tx->commit();
        return changed;
    }
    if (!c.query) {
        if (c.dropped)
            failClosed(c.driver, c.text);
        QSqlQuery q = fresh(m_db, c.text, c.values);
        return q.numRowsAffected();
    }
    c.busy = true;
    Reset reset{c};
    if (!c.stmt) {
        if (!runOnServer(c, m_db))
            statementFailed(c.driver, c.query->lastError(), c.text);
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
    const std::shared_ptr<Cached> held = m_cached; // the callback may give this handle a statement of its own
    Cached& c = *held;
    int n = 0;
    if (!c.query) {
        if (c.dropped)
            failClosed(c.driver, c.text);
        QSqlQuery q = fresh(m_db, c.text, c.values);
        const Row r(nullptr, &q);
        for (; q.next(); ++n) {
            r.moved();
            row(r);
        }
        return n;
    }
    c.busy = true;
    Reset reset{c};
    if (!c.stmt) {
        if (!runOnServer(c, m_db))
            statementFailed(c.driver, c.query->lastError(), c.text);
        const Row r(nullptr, c.query.get());
        for (; !c.dropped && c.query->next(); ++n) {
            r.moved();
            row(r);
        }
        if (c.dropped)
            failClosed(c.driver, c.text);
        return n;
    }
    const Row r(c.stmt, nullptr);
    int code = SQLITE_DONE;
    for (; !c.dropped && (code = sqlite3_step(c.stmt)) == SQLITE_ROW; ++n)
        row(r);
    if (c.dropped)
        failClosed(c.driver, c.text);
    if (code != SQLITE_DONE)
        failStep(c, code);
    return n;
}

std::shared_ptr<Statement::Cached> Statement::open(const QVariantList& values) {
    start(int(values.size()));
    m_keeping = true;
    for (int i = 0; i < values.size(); ++i)
        bindVariant(i, values.at(i));
    m_keeping = false;
    return m_cached;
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

// ---- Cursor ----

namespace {
// A column's kind from its declared type, as the QSQLITE driver names it.
QMetaType declaredKind(const char* declared) {
    const QByteArray t = QByteArray(declared).toLower();
    if (t == "integer" || t == "int")
        return QMetaType::fromType<int>();
    if (t == "double" || t == "float" || t == "real" || t.startsWith("numeric"))
        return QMetaType::fromType<double>();
    if (t == "blob")
        return QMetaType::fromType<QByteArray>();
    if (t == "boolean" || t == "bool")
        return QMetaType::fromType<bool>();
    return QMetaType::fromType<QString>();
}

// The kind of an undeclared column (an expression) from the value of its first row, as the driver takes it.
QMetaType storedKind(Row::Type type) {
    switch (type) {
    case Row::Type::Integer:
        return QMetaType::fromType<int>();
    case Row::Type::Real:
        return QMetaType::fromType<double>();
    case Row::Type::Blob:
        return QMetaType::fromType<QByteArray>();
    case Row::Type::Text:
        return QMetaType::fromType<QString>();
    default:
        return QMetaType();
    }
}
} // namespace

namespace {
// The columns of a SQLite statement, described once for each of its preparations (a change of the schema prepares
// it again when it runs, its columns perhaps with it).
const QSqlRecord& describe(Statement::Cached& c) {
    const int preparation = sqlite3_stmt_status(c.stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (c.describedAt == preparation)
        return c.columns;
    c.columns.clear();
    c.undeclared = false;
    for (int i = 0; i < sqlite3_column_count(c.stmt); ++i) {
        const char* declared = sqlite3_column_decltype(c.stmt, i);
        // The driver's names: without the quotes of a quoted alias.
        const QString name = QString(static_cast<const QChar*>(sqlite3_column_name16(c.stmt, i)));
        c.columns.append(
            QSqlField(QString(name).remove(QLatin1Char('"')), declared ? declaredKind(declared) : QMetaType()));
        c.undeclared = c.undeclared || !declared;
    }
    c.describedAt = preparation;
    return c.columns;
}
} // namespace

Cursor::Cursor(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
    : m_statement(db, statement) {
    std::shared_ptr<Statement::Cached> held = m_statement.open(values);
    Statement::Cached& c = *held;
    if (!c.query) {
        if (c.dropped)
            failClosed(c.driver, c.text);
        c.copies.clear();
        m_fresh.emplace(fresh(db, c.text, c.values));
        m_row = Row(nullptr, &*m_fresh);
        m_columns = m_fresh->record();
        return;
    }
    c.busy = true;
    m_held = std::move(held);
    if (!c.stmt) {
        if (!runOnServer(c, m_statement.m_db)) {
            const QSqlError error = c.query->lastError();
            const QSqlDriver* driver = c.driver;
            const QString text = c.text;
            close();
            statementFailed(driver, error, text);
        }
        m_row = Row(nullptr, c.query.get());
        m_columns = c.query->record();
        return;
    }
    m_row = Row(c.stmt, nullptr);
    m_columns = describe(c);
}

Cursor::~Cursor() {
    close();
}

bool Cursor::next() {
    if (m_fresh) {
        if (m_fresh->next()) {
            m_row.moved();
            return true;
        }
        const QSqlError error = m_fresh->lastError();
        close();
        if (error.isValid())
            statementFailed(m_statement.m_db.driver(), error, m_statement.text());
        return false;
    }
    if (!m_held)
        return false;
    Statement::Cached& c = *m_held;
    const QSqlDriver* driver = c.driver;
    const QString text = c.text;
    if (c.dropped) {
        close();
        failClosed(driver, text);
    }
    if (!c.stmt) {
        if (c.query->next()) {
            m_row.moved();
            return true;
        }
        const QSqlError error = c.query->lastError();
        close();
        if (error.isValid())
            statementFailed(driver, error, text);
        return false;
    }
    const int code = sqlite3_step(c.stmt);
    if (!m_stepped && (code == SQLITE_ROW || code == SQLITE_DONE))
        m_columns = describe(c); // as prepared for this run
    if (code == SQLITE_ROW) {
        if (!m_stepped) {
            m_stepped = true;
            for (int i = 0; c.undeclared && i < m_columns.count(); ++i) {
                QSqlField f = m_columns.field(i);
                if (!f.metaType().isValid()) {
                    f.setMetaType(storedKind(m_row.raw(i).type));
                    m_columns.replace(i, f);
                }
            }
        }
        return true;
    }
    const QSqlError error = code == SQLITE_DONE ? QSqlError() : stepError(c, code);
    close();
    if (error.isValid())
        statementFailed(driver, error, text);
    return false;
}

void Cursor::close() {
    m_fresh.reset();
    if (const std::shared_ptr<Statement::Cached> c = std::move(m_held)) {
        m_held.reset();
        Reset reset{*c};
    }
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

QString sameAs(const QSqlDatabase& db, const QString& column) {
    return column + (isPostgres(db) ? QStringLiteral(" IS NOT DISTINCT FROM ?") : QStringLiteral(" IS ?"));
}

} // namespace sql
