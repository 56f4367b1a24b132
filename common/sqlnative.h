#pragma once
#include "sql.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

// What goes straight to SQLite's own connection (the one the QSQLITE driver opened) where a set is a SQLite file:
// reads of many rows without an object per value, and arithmetic of ours inside statements. On a server the same
// work goes through Qt SQL and the server's own functions.
namespace sql {

// A forward-only read of many rows whose values are used at once and not kept as they come: summaries over years
// of lines, the stocktake listing. On a SQLite file it steps SQLite's own statement: no QVariant and no string
// object per value, texts as the UTF-8 bytes SQLite holds. Elsewhere it reads through QSqlQuery. The statement runs
// in the connection's transaction, if one is open.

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

private:
    struct Native;
    std::unique_ptr<Native> m_native;
    std::optional<QSqlQuery> m_query;
    mutable QList<QByteArray> m_bytes; // utf8() of a QSqlQuery read, per column
    QString m_statement;
};

// An expression that rounds `value` (an SQL expression) to `decimals` places exactly as num::roundAmount does, so
// that a statement over many rows stores the figures the program would: on SQLite our own function, registered on
// the connection; on PostgreSQL its decimal rounding of the value's 15 significant digits. NULL stays NULL.
QString roundedAmount(const QSqlDatabase& db, const QString& value, int decimals);

} // namespace sql
