#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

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

// Runs a statement with positional "?" values; the query is positioned before the first row.
QSqlQuery exec(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
// First column of the first row; an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
// Every row of a result, each as a record (fields by name).
QList<QSqlRecord> rows(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
// The same with each row as its values in column order (cheaper where a loop reads many rows).
QList<QVariantList> rowValues(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});

// Runs a statement that returns no rows; the count of rows it changed.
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

// Statements prepared or run so far through these helpers; a test compares it around a service call.
qint64 statementCount();
// Counts one statement run by another reader of this library (sql::RowStream).
void countStatement();

// One statement prepared once and run once per row with fresh values (a write-back of many rows).
class Prepared {
public:
    Prepared(const QSqlDatabase& db, const QString& statement);
    void run(const QVariantList& values);

private:
    QSqlQuery m_query;
    QString m_statement;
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
