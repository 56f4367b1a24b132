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

// A forward-only read of many rows whose values are used at once and not kept as they come: summaries over years
// of lines, the stocktake listing. On a SQLite file it steps SQLite's own statement on the connection (the one
// the QSQLITE driver opened): no QVariant and no string object per value, texts as the UTF-8 bytes SQLite holds.
// Elsewhere it reads through QSqlQuery. The statement runs in the connection's transaction, if one is open.
namespace sql {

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

} // namespace sql
