#include "driver.h"

#include "statements.h"

namespace sql {

const Driver& sqliteDriver();
const Driver& postgresDriver();

const Driver& Driver::of(const QSqlDatabase& db) {
    return isPostgres(db) ? postgresDriver() : sqliteDriver();
}

} // namespace sql
