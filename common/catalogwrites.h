#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// Writes by name: rows written and edited through the schema catalogue, so that no table or column name a caller
// passes reaches a statement unchecked. Values are bound; the statement texts are built once per shape.
namespace sql {

// Writes take table and column names from the schema catalogue only; an unknown name throws.
void insertRow(const QSqlDatabase& db, const QString& table, const QVariantMap& values);
// Sets `values` on the rows whose columns equal `where` (all rows when `where` is empty); returns the count.
int updateWhere(const QSqlDatabase& db, const QString& table, const QVariantMap& values, const QVariantMap& where);
// Edits the table's first row (in the order written), or appends it when the table is empty.
void editFirstOrAppend(const QSqlDatabase& db, const QString& table, const QVariantMap& values);

} // namespace sql
