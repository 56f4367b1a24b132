/*
 * Builds INSERT and UPDATE statements whose table and column names come only from the schema
 * catalogue, quoted, with every value bound as a parameter. insertRow and updateWhere each form a
 * key from the statement kind, the table and the column set. writeText returns the text cached
 * under that key, or builds it once through catalogueTable and catalogueColumn, which throw on
 * unknown names. editFirstOrAppend reads the lowest order-column value inside one transaction and
 * then hands off to updateWhere or insertRow.
 */
#include "catalogwrites.h"

#include "schema.h"
#include "statements.h"
#include "transactions.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <mutex>

namespace sql {
namespace {

// The catalogue table of that name that has every one of `columns`.
const schema::Table& catalogueTable(const QString& table, const QStringList& columns) {
    // Several catalogue tables can share a name; the first whose columns cover the caller's set is
    // chosen, so the statement matches the columns actually written.
    const QList<const schema::Table*> candidates = schema::findTables(table);
    if (candidates.isEmpty())
        throw Error(QStringLiteral("unknown table: ") + table);
    for (const schema::Table* t : candidates)
        if (std::all_of(columns.begin(), columns.end(), [t](const QString& c) { return t->column(c) != nullptr; }))
            return *t;
    return *candidates.first(); // the unknown column is reported by the caller
}

QString catalogueColumn(const schema::Table& t, const QString& column) {
    const schema::Column* c = t.column(column);
    if (!c)
        throw Error(QStringLiteral("unknown column: ") + t.name + QLatin1Char('.') + column);
    // The catalogue's own spelling of the column is quoted, not the string the caller passed.
    return schema::quoteIdentifier(c->name);
}

// The texts insertRow and updateWhere build, by table and column set: the catalogue is asked once per shape.
std::mutex textMutex;
// Keyed by statement kind, table and columns, and shared by all threads, so every access holds
// textMutex.
QHash<QString, QString> writeTexts;

// A write's text from the cache of texts, or built (and the names checked) by `build`.
template <typename Build> QString writeText(const QString& key, Build build) {
    {
        std::lock_guard lock(textMutex);
        const auto it = writeTexts.constFind(key);
        if (it != writeTexts.constEnd())
            return *it;
    }
    // The text is built outside the lock, so a catalogue lookup does not block other writers; two
    // threads may build the same key at once, and the later insert stores the same text. A build
    // that throws caches nothing, so unknown names are checked again on every call.
    const QString text = build();
    std::lock_guard lock(textMutex);
    writeTexts.insert(key, text);
    return text;
}

} // namespace

void insertRow(const QSqlDatabase& db, const QString& table, const QVariantMap& values) {
    // QVariantMap keeps its keys sorted and values() follows the same order, so the bound values
    // line up with the column list and the key does not depend on insertion order.
    const QStringList names = values.keys();
    const QString statement = writeText(QStringLiteral("I\x1f") + table + QChar(0x1f) + names.join(QChar(0x1f)), [&] {
        const schema::Table& t = catalogueTable(table, names);
        QStringList cols, marks;
        for (const QString& name : names) {
            cols << catalogueColumn(t, name);
            marks << QStringLiteral("?");
        }
        // An empty map still inserts one row, with every column at its default.
        return cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(schema::quoteIdentifier(t.name))
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(schema::quoteIdentifier(t.name), cols.join(QLatin1Char(',')),
                                         marks.join(QLatin1Char(',')));
    });
    run(db, statement, values.values());
}

int updateWhere(const QSqlDatabase& db, const QString& table, const QVariantMap& values, const QVariantMap& where) {
    // The unit separator keeps the parts apart and the record separator ends the SET columns, so
    // SET a WHERE b and SET a,b with no WHERE give different keys.
    QString key = QStringLiteral("U\x1f") + table + QChar(0x1f) + values.keys().join(QChar(0x1f)) + QChar(0x1e);
    QVariantList binds = values.values();
    for (auto it = where.begin(); it != where.end(); ++it) {
        // A null where-value becomes IS NULL with nothing bound, so the null-ness of each
        // condition is part of the key: {status: null} and {status: 1} give two texts.
        key += it.key() + (it.value().isNull() ? QStringLiteral("\x1fN\x1f") : QStringLiteral("\x1f=\x1f"));
        if (!it.value().isNull())
            binds << it.value();
    }
    const QString statement = writeText(key, [&] {
        const schema::Table& t = catalogueTable(table, values.keys() + where.keys());
        // With nothing to set, an empty text is cached for this shape, and the caller returns 0
        // without running anything.
        if (values.isEmpty())
            return QString();
        QStringList sets, conds;
        for (auto it = values.begin(); it != values.end(); ++it)
            sets << catalogueColumn(t, it.key()) + QStringLiteral("=?");
        for (auto it = where.begin(); it != where.end(); ++it)
            conds << catalogueColumn(t, it.key()) +
                         (it.value().isNull() ? QStringLiteral(" IS NULL") : QStringLiteral("=?"));
        QString text =
            QStringLiteral("UPDATE %1 SET %2").arg(schema::quoteIdentifier(t.name), sets.join(QLatin1Char(',')));
        if (!conds.isEmpty())
            text += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        return text;
    });
    if (statement.isEmpty())
        return 0;
    // binds holds the SET values, then the non-null where values, both in key order, matching the
    // placeholders.
    return run(db, statement, binds);
}

void editFirstOrAppend(const QSqlDatabase& db, const QString& table, const QVariantMap& values) {
    const schema::Table& t = catalogueTable(table, values.keys());
    const QString order = schema::quoteIdentifier(t.orderColumn());
    Transaction tx(db);
    // Ascending order with LIMIT 1 picks the row with the lowest order value; it is read inside
    // the transaction, so the edit lands on the row just found.
    const QVariant first =
        scalar(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1").arg(order, schema::quoteIdentifier(t.name)));
    if (first.isValid())
        updateWhere(db, t.name, values, {{t.orderColumn(), first}});
    else
        insertRow(db, t.name, values);
    tx.commit();
}

} // namespace sql
