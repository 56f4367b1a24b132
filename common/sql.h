#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "failure.h"

// Small SQL helpers shared by all programs: every value is bound, every failure throws an Error whose text a
// clerk can read (see dberror.h). Statements run through them are prepared once per connection and statement text
// and reused; the prepared statements go with the connection.
namespace sql {

// A failure of the database; what a clerk typed that cannot be used is a plain Failure.
class Error : public Failure {
public:
    // What went wrong, as far as a clerk needs to know.
    // Damaged: a file that cannot be opened as a database (damaged, not one at all, out of reach).
    enum class Cause { Other, Busy, ReadOnly, DiskFull, ConnectionLost, LoginRefused, Damaged };

    // A message of our own about the database, shown as it stands (cut when huge).
    explicit Error(const QString& text, Cause cause = Cause::Other);
    // A failure the database reported while running `statement`: classified (unless the caller knows the cause
    // better, e.g. a server connection found gone), and its detail written to the program's log. `lead` (our own
    // words, e.g. which file) comes before the short line.
    Error(const QSqlError& error, const QString& statement, const QString& lead = QString(),
          std::optional<Cause> cause = std::nullopt);

    Cause cause() const { return m_cause; }
    // The statement and the driver's full text, for the log.
    QString detail() const { return m_detail; }

private:
    QString m_detail;
    Cause m_cause = Cause::Other;
};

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

// Writes take table and column names from the schema catalogue only; an unknown name throws.
void insertRow(const QSqlDatabase& db, const QString& table, const QVariantMap& values);
// Sets `values` on the rows whose columns equal `where` (all rows when `where` is empty); returns the count.
int updateWhere(const QSqlDatabase& db, const QString& table, const QVariantMap& values, const QVariantMap& where);
// Edits the table's first row (in the order written), or appends it when the table is empty.
void editFirstOrAppend(const QSqlDatabase& db, const QString& table, const QVariantMap& values);

// A pattern for `like ? escape '\'` that matches text starting with `prefix` taken literally.
QString likePrefix(const QString& prefix);
// The same for text containing `part`.
QString likeContains(const QString& part);
// A pattern that matches exactly `text`, its wildcards taken literally.
QString likeLiteral(const QString& text);
// Whether a like pattern is longer than the databases compare (SQLite refuses one over 50,000 bytes). No text the
// system stores is that long, so such a pattern matches nothing.
bool likeTooLong(const QString& pattern);

bool isPostgres(const QSqlDatabase& db);

// The rows of a VALUES list that sends many rows in one statement: `count` copies of `row` ("(?, ?)") joined by
// commas, a "%1" in `row` replaced by the row's number from 0.
QString valuesRows(int count, const QString& row);

// Statements run so far through these helpers (each call of a helper above counts one, a Statement handle counts
// one however often it runs); a test compares it around a service call.
qint64 statementCount();
// Counts one statement run by another reader of this library (sql::RowStream).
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
    double real(int column) const;  // 0 for NULL
    qint64 integer(int column) const;
    // As QSqlQuery::value gives it (NULL: a null QVariant of type QString).
    QVariant value(int column) const;
    QString name(int column) const;
    // The row with its field names, as QSqlQuery::record gives it (slower: for small reads).
    QSqlRecord record() const;

private:
    friend class Statement;
    Row(void* raw, QSqlQuery* query) : m_raw(raw), m_query(query) {}
    void* m_raw;        // the SQLite statement, or null
    QSqlQuery* m_query; // otherwise the driver's query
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
// Values: QString (bound as the driver binds a text), double, any integer or bool, sql::null, or a QVariant (bound as
// the cached helpers bind it); a list of QVariants where the values are gathered first. On SQLite the values go
// straight to the prepared statement, on PostgreSQL through the driver. Every run reads what it needs and resets the
// statement, so that no run holds a read open; the callback of each() must not run a statement of the same text
// (it is the same prepared statement). A handle is cheap to copy and stays valid while its connection is open.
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

    struct Cached; // the connection's prepared statement (common/sql.cpp)

private:
    template <typename T> void bindOne(int i, const T& v) {
        if constexpr (std::is_same_v<T, QString>)
            bindText(i, v);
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
    void bindNull(int i);
    void bindInteger(int i, qint64 v);
    void bindReal(int i, double v);
    void bindVariant(int i, const QVariant& v);
    int finishRun();
    int eachOf(const std::function<void(const Row&)>& row, const QVariantList& values);
    int read(const std::function<void(const Row&)>& row);

    std::shared_ptr<Cached> m_cached;
    int m_added = 0;
    bool m_keeping = false;
};

// One transaction per change that writes more than one row: all of it lands or none of it does. Guards on the
// same connection nest: the outermost one begins and commits the transaction; an inner one is a savepoint, so an
// inner guard left without commit undoes its own part only and the outer change goes on. The depth lives with the
// connection. When the database ends the whole transaction on its own (SQLite after an I/O error, a full disk or
// RAISE(ROLLBACK); a lost server connection), every open guard knows it: later statements through these helpers
// and every commit throw the failure that ended it, so the outermost guard reports it instead of committing. On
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

} // namespace sql
