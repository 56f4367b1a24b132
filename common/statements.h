#pragma once
#include "dberror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

struct pg_result;

// Running statements: every value is bound, every failure throws an Error whose text a clerk can read (see
// dberror.h). Statements are prepared once per connection and statement text and reused: the cache belongs to the
// connection's driver, keeps the texts used most recently (256 of them) and is emptied when the connection closes, so
// a connection opened again prepares afresh. On a SQLite file a prepared statement is stepped on SQLite's own handle,
// its values bound exactly as the QSQLITE driver binds them. On a server statements go through the driver, and a row's
// numbers, dates and texts are read from the result the driver holds, as the driver reads them.
namespace sql {

namespace pq {
struct ResultCalls;
}

// A statement whose rows the caller reads at its own pace (a query of its own, positioned before the first row), or
// one that cannot be prepared (PRAGMA, CREATE ...). Everything else goes through the cached helpers below.
QSqlQuery exec(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
// First column of the first row; an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
// Every row of a result, each as a record (fields by name).
QList<QSqlRecord> rows(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
// The same with each row as its values in column order (cheaper where a loop reads many rows).
QList<QVariantList> rowValues(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});

// Runs a write (INSERT, UPDATE, DELETE): the one name for writes. The count of rows it changed.
int run(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});

bool isPostgres(const QSqlDatabase& db);
// The condition that `column` holds the value bound in its place, NULL matching NULL.
QString sameAs(const QSqlDatabase& db, const QString& column);

// The rows of a VALUES list that sends many rows in one statement: `count` copies of `row` ("(?, ?)") joined by
// commas, a "%1" in `row` replaced by the row's number from 0.
QString valuesRows(int count, const QString& row);

// Statements run so far through these helpers (each call of a helper above counts one, a Statement handle counts
// one however often it runs, a RowStream one); a test compares it around a service call.
qint64 statementCount();
// Counts one statement run by another reader of this library.
void countStatement();

// NULL as a value of Statement::run and the other typed calls.
struct Null {};
inline constexpr Null null{};

// The row a read stands on, inside the callback of Statement::each: its columns by position.
class Row {
public:
    int count() const;
    bool isNull(int column) const;
    QString text(int column) const; // a null QString for NULL
    // text() in UTF-8 (null for NULL), without a string made where the database holds a text (on SQLite the file's
    // own bytes). Valid until the read moves on.
    QByteArrayView utf8(int column) const;
    // How a value is held: SQLite's storage class on a SQLite file. On a server the kind the driver reads it as: a
    // date as its day, and Other for what only value() reads as the driver does (a bool, a time, bytes).
    enum class Type { Null, Integer, Real, Text, Blob, Date, Other };
    // The value as the engine holds it, its type looked at once: a number as its number, a date as its Julian day
    // (in `integer`), a text or blob as its bytes (valid until the read moves on).
    struct Raw {
        Type type = Type::Null;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView bytes;
        // On a server, the kind of value the driver gives for it where that is not the engine's own: an int column's
        // int, a bigint's qulonglong when it is not negative, a NULL's column kind (value() gives a null of it).
        QMetaType::Type given = QMetaType::UnknownType;
    };
    Raw raw(int column) const;
    double real(int column) const; // 0 for NULL
    // real() of a column, nothing for NULL: one look at the value where millions are read.
    std::optional<double> number(int column) const;
    qint64 integer(int column) const;
    // As QSqlQuery::value gives it (NULL: a null QVariant of type QString).
    QVariant value(int column) const;
    QString name(int column) const;
    // The row with its field names, as QSqlQuery::record gives it (slower: for small reads).
    QSqlRecord record() const;

private:
    friend class Statement;
    friend class Cursor;
    Row(void* sqlite, QSqlQuery* query) : m_sqlite(sqlite), m_query(query) {}
    // The server's result the driver holds whole and the row the query stands on (m_at), read without the driver's
    // values; null where the driver reads row by row or libpq's calls are not at hand.
    const pg_result* serverRow() const;
    // A server column's type, where serverRow() holds it and the driver reads it as a number or a text.
    unsigned serverType(int column) const;
    Raw serverRaw(int column) const;
    void* m_sqlite;                    // the SQLite statement, or null
    QSqlQuery* m_query;                // otherwise the driver's query
    mutable QList<QByteArray> m_bytes; // utf8() of a QSqlQuery read, per column
    // A server cell's text, null for NULL (valid while the driver holds its result).
    struct ServerCell {
        const char* text;
        int length;
    };
    // Of the row serverRow() stands on.
    ServerCell serverCell(int column) const;
    // The kind of a NULL of a server column, as the driver gives it.
    QMetaType::Type nullKind(int column) const;
    // The read moved to another row: serverRow() looks again.
    void moved() const { m_at = kMoved; }
    static constexpr int kMoved = -2;
    mutable const pg_result* m_result = nullptr;
    mutable int m_at = kMoved;
    mutable const pq::ResultCalls* m_pg = nullptr;
    mutable const pg_result* m_typesOf = nullptr;     // the result whose columns' types m_types holds
    mutable std::vector<unsigned> m_types;            // as serverType() gives them, asked as they are read
    mutable std::vector<QMetaType::Type> m_nullKinds; // as nullKind() gives them, asked as they are read
};

// THE way to run one statement many times (a loop over lines, documents, rows): prepared once per connection and
// text in the connection's cache (the helpers above use the same cache), looked up once when the handle is made,
// and run with its "?" values bound in order, typed, without a list per run. Make the handle before the loop:
//
//     sql::Statement update(db, "UPDATE 库存信息表 SET sl=?, je=?, pjdj=? WHERE seq=?");
//     for (const Change& c : changes)
//         update.run(c.sl, c.je, c.pjdj, c.seq);
//     sql::Statement read(db, "SELECT seq, sl FROM 库存信息表 WHERE ckmc=? AND bm=? ORDER BY seq LIMIT 1");
//     read.each([&](const sql::Row& r) { seq = r.integer(0); sl = r.real(1); }, warehouse, code);
//
// Values: QString (bound as the driver binds a text), QByteArray (a text in UTF-8: on SQLite bound as it stands, so
// that SQLite compares it without translating it), double, any integer or bool, sql::null, or a QVariant (bound as
// the driver's own query binds it, on SQLite too: one table serves this and RowStream); a list of QVariants where the
// values are gathered first. On SQLite the values go straight to the prepared statement, on PostgreSQL through the
// driver. Every run reads what it needs and resets the statement, so that no run holds a read open. A run of a text
// whose read is still going (inside the callback of each()) gets a statement of its own. A handle is cheap to copy;
// used after its connection was closed and opened again, it prepares its text anew.
class Statement {
public:
    Statement(const QSqlDatabase& db, const QString& text);

    // Runs it with these values; the count of rows changed (for a write). Without values: with the ones add()ed.
    template <typename... Values> int run(const Values&... values) {
        if constexpr (sizeof...(Values) > 0) {
            start(int(sizeof...(Values)));
            int i = 0;
            (bindOne(i++, values), ...);
        } else {
            const int added = std::exchange(m_added, 0);
            if (added == 0)
                start(0);
            else
                checkCount(added);
        }
        return finishRun();
    }
    int run(const QVariantList& values);
    // The values one at a time, where which ones go depends on the case; run() then runs it with them:
    //     insert.add(number).add(line.sl);
    //     if (kind.hasPartner)
    //         insert.add(partner);
    //     insert.run();
    template <typename Value> Statement& add(const Value& value) {
        if (m_added == 0)
            start(-1);
        if (m_added >= places()) {
            m_added = 0;
            checkCount(places() + 1); // more values than places: throws
        }
        m_keeping = true; // the value may be a temporary: its text is kept until the run
        bindOne(m_added++, value);
        m_keeping = false;
        return *this;
    }
    // Runs it with these values and hands every row to `row` (a callable taking const sql::Row&); the count of rows.
    template <typename Each, typename... Values> int each(Each&& row, const Values&... values) {
        if constexpr (sizeof...(Values) == 1 && (std::is_same_v<Values, QVariantList> && ...)) {
            return eachOf(row, values...);
        } else {
            start(int(sizeof...(Values)));
            int i = 0;
            (bindOne(i++, values), ...);
            return read(row);
        }
    }
    // First column of the first row; an invalid QVariant when there is no row.
    template <typename... Values> QVariant scalar(const Values&... values) {
        QVariant out;
        each(
            [&out](const Row& r) {
                if (!out.isValid())
                    out = r.value(0);
            },
            values...);
        return out;
    }
    QString text() const;
    // How many "?" values it takes.
    int places() const;

    struct Cached; // the connection's prepared statement (common/statements.cpp)

private:
    friend class Cursor;
    // Binds `values` for a read that the caller steps and ends itself; their texts are kept until it ends.
    std::shared_ptr<Cached> open(const QVariantList& values);
    template <typename T> void bindOne(int i, const T& v) {
        if constexpr (std::is_same_v<T, QString>)
            bindText(i, v);
        else if constexpr (std::is_same_v<T, QByteArray>)
            bindUtf8(i, v);
        else if constexpr (std::is_same_v<T, Null> || std::is_same_v<T, std::nullptr_t>)
            bindNull(i);
        else if constexpr (std::is_same_v<T, QVariant>)
            bindVariant(i, v);
        else if constexpr (std::is_same_v<T, bool>)
            bindInteger(i, v ? 1 : 0);
        else if constexpr (std::is_integral_v<T>)
            bindInteger(i, qint64(v));
        else if constexpr (std::is_floating_point_v<T>)
            bindReal(i, double(v));
        else
            bindTextCopy(i, QString(v)); // QLatin1String, a literal ...: a copy that outlives the call
    }
    void start(int count);
    void checkCount(int count);
    void bindText(int i, const QString& v);
    void bindTextCopy(int i, const QString& v);
    void bindUtf8(int i, const QByteArray& v);
    void bindNull(int i);
    void bindInteger(int i, qint64 v);
    void bindReal(int i, double v);
    void bindVariant(int i, const QVariant& v);
    int finishRun();
    int eachOf(const std::function<void(const Row&)>& row, const QVariantList& values);
    int read(const std::function<void(const Row&)>& row);

    QSqlDatabase m_db; // the handle's, never the cache's: a cache holding its connection would keep it in use
    std::shared_ptr<Cached> m_cached;
    int m_added = 0;
    bool m_keeping = false;
};

// A read on the connection's cached statement whose rows come as the caller asks for them (a list's rows, with the
// columns' names and kinds). On a SQLite file an open read holds the file's shared lock: a caller reads to the end
// or closes it within one action, never while a window waits for the clerk. While it is open the statement is its
// own (a run of the same text meanwhile prepares one of its own); closing it, reading past the last row or
// destroying it leaves the statement reset for the next run. After its connection closed, next() throws. Throws
// Error.
class Cursor {
public:
    Cursor(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // The next row; false after the last (the read is then closed). Throws Error.
    bool next();
    // The row next() stands on.
    const Row& row() const { return m_row; }
    bool isOpen() const { return m_held || m_fresh; }
    // The columns, each with its name and kind, as the driver's record gives them (no values); on SQLite final
    // once next() has been called (an undeclared column's kind is its first value's).
    QSqlRecord columns() const { return m_columns; }
    void close();

private:
    Statement m_statement;
    std::shared_ptr<Statement::Cached> m_held;
    std::optional<QSqlQuery> m_fresh; // a statement the cache cannot hold, run as it stands
    Row m_row{nullptr, nullptr};
    QSqlRecord m_columns;
    bool m_stepped = false; // the first row read: the kinds of undeclared columns are taken from it
};

// A forward-only read of many rows whose values are used at once and not kept as they come: summaries over years
// of lines, the stocktake listing. On a SQLite file it steps SQLite's own statement: no QVariant and no string
// object per value, texts as the UTF-8 bytes SQLite holds. Elsewhere it reads through QSqlQuery. The statement runs
// in the connection's transaction, if one is open. Its values are bound as a Statement binds them, and its failures
// are reported as a Statement's are (a lost server connection is opened again by the next action).
class RowStream {
public:
    // Prepares and starts the statement with positional "?" values. Throws Error.
    RowStream(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // The next row; false after the last. Throws Error.
    bool next();

    bool isNull(int column) const;
    // A number column's value; NULL reads 0.
    double real(int column) const;
    qint64 integer(int column) const;
    // A text column's bytes in UTF-8 (empty for NULL), valid until the next call of next().
    QByteArrayView utf8(int column) const;
    QString text(int column) const;
    // `count` columns from `first` on at once, as utf8() and real() read them: `out` gets the texts or the numbers,
    // the result has bit i set where column first + i is NULL.
    quint32 utf8(int first, int count, QByteArrayView* out) const;
    quint32 reals(int first, int count, double* out) const;

private:
    struct OnSqlite; // the SQLite statement it steps
    std::unique_ptr<OnSqlite> m_sqlite;
    std::optional<QSqlQuery> m_query;
    mutable QList<QByteArray> m_bytes; // utf8() of a QSqlQuery read, per column
    QString m_statement;
};

} // namespace sql
