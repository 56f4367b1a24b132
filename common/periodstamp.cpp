/*
 * Writes both period dates into the first row of 日期表, appending that row when the table is empty.
 */
#include "periodstamp.h"

#include "sql.h"

void PeriodStamp::write(const QSqlDatabase& set, const QString& date1, const QString& date2) {
    sql::editFirstOrAppend(set, QStringLiteral("日期表"),
                           {{QStringLiteral("date1"), date1}, {QStringLiteral("date2"), date2}});
}
