#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Running codes of master records and the writer that stores only the fields a dialog filled.
namespace codes {

// The largest running number `bh` of the table (of one kind where kindColumn is given) + 1; 1 for none.
int nextNumber(const QSqlDatabase& db, const QString& table, const QString& kindColumn = QString(),
               const QVariant& kind = QVariant());
// Prefix + number zero-padded to `width` digits; a longer number is appended unpadded (GYS1000, YG100).
QString code(const QString& prefix, int number, int width);

} // namespace codes

namespace records {

// A value counts as filled when it is not NULL and, for text, not empty.
bool filled(const QVariant& value);
// Appends a row with the filled values (the others stay NULL) and every `always` value.
void addFilled(const QSqlDatabase& db, const QString& table, const QVariantMap& values,
               const QVariantMap& always = {});
// Writes the filled values (and every `always` value) into the rows matching `where`; an emptied field keeps
// the stored value. Returns the rows changed.
int modifyFilled(const QSqlDatabase& db, const QString& table, const QVariantMap& values, const QVariantMap& where,
                 const QVariantMap& always = {});

} // namespace records
