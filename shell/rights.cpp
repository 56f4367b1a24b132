/*
 * Reads and seeds 用户权限表. It checks one granted key for a user, and inserts a new user's rows "n5"
 * to "n180" through one prepared statement inside a transaction.
 */
#include "rights.h"

#include "common/sql.h"

namespace rights {

bool granted(const QSqlDatabase& set, const QString& user, const QString& key) {
    // A matching row yields 1, which is valid; no row yields an invalid value, hence false.
    return sql::scalar(set, QStringLiteral("SELECT 1 FROM 用户权限表 WHERE yhmc=? AND yhqx=? AND pd='true' LIMIT 1"),
                       {user, key})
        .isValid();
}

void seedNewUser(const QSqlDatabase& set, const QString& user) {
    sql::Transaction tx(set);
    sql::Statement insert(set, QStringLiteral("INSERT INTO 用户权限表 (yhmc, yhqx, pd) VALUES (?, ?, 'false')"));
    for (int n = 5; n <= 180; ++n)
        insert.run(user, QStringLiteral("n%1").arg(n));
    tx.commit();
}

} // namespace rights
