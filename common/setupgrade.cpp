#include "setupgrade.h"

#include "schema.h"
#include "sql.h"

#include <QSqlRecord>
#include <QStringList>

namespace setupgrade {
namespace {

// The tables whose columns grew since the first sets were made.
const QStringList& grownTables() {
    static const QStringList tables{QStringLiteral("库存信息表")};
    return tables;
}

// The statements that give a table the columns it lacks; none when it has them all (or the set lacks the table).
QStringList missing(const QSqlDatabase& db, const QString& table) {
    const QSqlRecord record = db.record(table);
    if (record.isEmpty())
        return {};
    QStringList present;
    for (int i = 0; i < record.count(); ++i)
        present << record.fieldName(i);
    return schema::addedColumnsDdl(*schema::findTable(schema::Database::AccountSet, table), present,
                                   sql::isPostgres(db) ? schema::Engine::Postgres : schema::Engine::Sqlite);
}

} // namespace

void addLaterColumns(const QSqlDatabase& set) {
    for (const QString& table : grownTables()) {
        if (missing(set, table).isEmpty())
            continue;
        sql::Transaction tx(set);
        if (sql::isPostgres(set)) {
            // A change waiting for the table holds up every reader queued behind it: a set in use tries next time.
            sql::exec(set, QStringLiteral("SET LOCAL lock_timeout = 2000"));
            sql::exec(set,
                      QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(schema::quoteIdentifier(table)));
        }
        // Read again inside the transaction: another program may have added them meanwhile.
        for (const QString& statement : missing(set, table))
            sql::exec(set, statement);
        tx.commit();
    }
}

} // namespace setupgrade
