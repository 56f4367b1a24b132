#include "summarytext.h"

#include "common/dates.h"
#include "common/sql.h"

#include <algorithm>

namespace queries::summary {

namespace {
// Lines of more than this part of the table's dates are read in file order.
constexpr double kIndexedPart = 0.2;
} // namespace

QString dateTerm(const QSqlDatabase& db, const QString& table, const QString& column, const QDate& from,
                 const QDate& to) {
    if (sql::isPostgres(db))
        return column;
    // Two single-ended reads of the date index.
    const std::optional<QDate> first =
        dates::parseShortDate(sql::scalar(db, QStringLiteral("select min(%1) from %2").arg(column, table)).toString());
    const std::optional<QDate> last =
        dates::parseShortDate(sql::scalar(db, QStringLiteral("select max(%1) from %2").arg(column, table)).toString());
    if (!first || !last)
        return column;
    const QDate start = std::max(from, *first);
    const QDate end = to.isValid() ? std::min(to, *last) : *last;
    if (start > end)
        return column;
    const double part = double(start.daysTo(end) + 1) / double(first->daysTo(*last) + 1);
    return part > kIndexedPart ? QStringLiteral("+") + column : column;
}

} // namespace queries::summary
