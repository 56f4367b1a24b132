#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The parts of a statement in which SQLite and PostgreSQL differ (row locks, texts compared as the set compares
// them, many rows given as values, sums made by the program or by the server, the use of a date index), answered by
// one implementation per engine (driversqlite.cpp, driverpostgres.cpp), chosen once from the connection. Services,
// queries and windows ask the driver, never which engine a connection is.
namespace sql {

// One column of rows given as values (Driver::rowsTable).
struct ValuesColumn {
    enum class Type { Integer, Text };
    QString name;
    Type type = Type::Text;
    QVariantList values; // one per row; every column has as many
};

class Driver {
public:
    // The driver of the connection's engine.
    static const Driver& of(const QSqlDatabase& db);
    virtual ~Driver() = default;

    // Whether clerks' write transactions run side by side (a server) rather than one after another on the file's
    // lock: a number another clerk takes meanwhile is then met at the save, and is best replaced, not refused.
    virtual bool writersSideBySide() const = 0;
    // The end of a read of rows the transaction is about to change: " FOR UPDATE" where writers run side by side;
    // nothing on a file, whose write transaction already holds it whole.
    virtual QString lockRead() const = 0;
    // Whether a statement costs no round trip (a file read in this process): many small reads, each by an index
    // through one statement made once, then beat one large read of many rows given as values.
    virtual bool statementsLocal() const = 0;
    // A bound text compared as the set compares texts (a server's parameter is plain text, not its citext).
    virtual QString textParameter() const = 0;

    // A table `alias`(i, columns…) of rows given as values, i numbering them from 0, as a FROM item; its values are
    // appended to `values`. A file takes VALUES rows (one text per count of rows), a server one array per column
    // (one text whatever their count). At least one row.
    virtual QString rowsTable(const QList<ValuesColumn>& columns, const QString& alias, QVariantList& values) const = 0;

    // A read of rows summed per key: the columns `keys` (with their values) tell the groups apart, the columns `sums`
    // are added up, over `from` (" from … where …", with its values). The result's columns are the keys, then the
    // sums; each row adds its sums to its keys' group, where a file sends its rows as they are for the program to add
    // (a grouped statement there sorts every row first) and a server sends one row per group (its rows would
    // otherwise travel). A server adds in decimals, each value as its 15 significant digits, so that a group's sum
    // is exact and does not depend on the order the server reads its rows in. A sum over NULLs alone stays NULL.
    virtual QString summedRows(const QString& keys, int keyCount, const QStringList& sums,
                               const QString& from) const = 0;

    // The date column of a read of `table`'s rows dated from `from` to `to` (no end when invalid), as the read's
    // conditions name it: on a file the rows are read through the date index when they are a small part of the
    // table, and in file order when they are not, as walking the index then costs a lookup per row.
    virtual QString dateTerm(const QSqlDatabase& db, const QString& table, const QString& column, const QDate& from,
                             const QDate& to) const = 0;
};

} // namespace sql
