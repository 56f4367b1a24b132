/*
 * Computes the next running number of a master table, formats it as a zero-padded code, and writes
 * rows containing only the values that count as filled. nextNumber checks the table and columns
 * against the account-set schema before it builds its statement. addFilled and modifyFilled both
 * go through filledOf, which starts from the `always` map and lays the filled values over it.
 */
#include "codes.h"

#include "common/schema.h"
#include "common/sql.h"

namespace codes {

int nextNumber(const QSqlDatabase& db, const QString& table, const QString& kindColumn, const QVariant& kind)
{
    // The table, `bh` and the kind column are all looked up in the schema first. A name not found
    // there raises sql::Error and never reaches the statement text.
    const schema::Table* t = schema::findTable(schema::Database::AccountSet, table);
    if (!t || !t->column(QStringLiteral("bh")) || (!kindColumn.isEmpty() && !t->column(kindColumn)))
        throw sql::Error(QStringLiteral("no running number in ") + table);
    QString statement = QStringLiteral("SELECT max(bh) FROM ") + schema::quoteIdentifier(t->name);
    QVariantList values;
    if (!kindColumn.isEmpty()) {
        statement += QStringLiteral(" WHERE ") + schema::quoteIdentifier(kindColumn) + QStringLiteral("=?");
        values << kind;
    }
    const QVariant last = sql::scalar(db, statement, values);
    // An empty table, or no row of the kind, gives max NULL, so numbering starts at 1. A stored
    // max of 41 gives 42.
    return last.isNull() ? 1 : int(last.toLongLong()) + 1;
}

QString code(const QString& prefix, int number, int width)
{
    const QString digits = QString::number(number);
    // code("GYS", 7, 4) makes the digits "7", shorter than 4, so three zeros go before it:
    // GYS0007. With 12345 no padding is added.
    return prefix + (digits.size() < width ? QString(width - digits.size(), QLatin1Char('0')) : QString()) + digits;
}

} // namespace codes

namespace records {

bool filled(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return false;
    // Non-text values such as 0 or false count as filled; only text is checked for emptiness.
    return value.typeId() != QMetaType::QString || !value.toString().isEmpty();
}

namespace {
QVariantMap filledOf(const QVariantMap& values, const QVariantMap& always)
{
    // A filled value under the same key as an `always` value replaces it, since insert overwrites.
    QVariantMap out = always;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (filled(it.value()))
            out.insert(it.key(), it.value());
    return out;
}
} // namespace

void addFilled(const QSqlDatabase& db, const QString& table, const QVariantMap& values, const QVariantMap& always)
{
    sql::insertRow(db, table, filledOf(values, always));
}

int modifyFilled(const QSqlDatabase& db, const QString& table, const QVariantMap& values, const QVariantMap& where,
                 const QVariantMap& always)
{
    const QVariantMap set = filledOf(values, always);
    // Nothing filled and no `always` values: no UPDATE runs and 0 rows are reported.
    if (set.isEmpty())
        return 0;
    return sql::updateWhere(db, table, set, where);
}

} // namespace records
