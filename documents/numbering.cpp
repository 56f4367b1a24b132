#include "numbering.h"

#include "common/dates.h"
#include "common/schema.h"
#include "common/sql.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace documents {

QString DocumentNumbering::format(const QString& prefix, const QDate& day, int serial) {
    const QString date = dates::shortDate(day);
    char digits[16];
    const qsizetype n = std::to_chars(digits, digits + sizeof digits, serial).ptr - digits;
    // One text of its final length: a number is made for every new document.
    QString out;
    out.reserve(prefix.size() + date.size() + 1 + std::max<qsizetype>(n, 5));
    out.append(prefix).append(date).append(QLatin1Char('-'));
    for (qsizetype i = n; i < 5; ++i)
        out.append(QLatin1Char('0'));
    return out.append(QLatin1StringView(digits, n));
}

DocumentNumber DocumentNumbering::next(const QSqlDatabase& db, const QString& table, const QString& dateColumn,
                                       const QString& prefix, bool perDay, const QDate& today) {
    const schema::Table* t = schema::findTable(schema::Database::AccountSet, table);
    if (!t || !t->column(dateColumn))
        throw sql::Error(QStringLiteral("no numbered table ") + table);
    QString statement = QStringLiteral("SELECT max(bh) FROM ") + schema::quoteIdentifier(t->name);
    if (perDay)
        statement += QStringLiteral(" WHERE ") + schema::quoteIdentifier(dateColumn) + QStringLiteral("=?");
    // The largest serial read as the file holds it, its values bound as they are: no variant made for either.
    std::optional<qint64> last;
    const auto take = [&last](const sql::Row& r) {
        if (!r.isNull(0))
            last = r.integer(0);
    };
    sql::Statement read(db, statement);
    if (perDay)
        read.each(take, dates::shortDate(today));
    else
        read.each(take);
    const int serial = last ? int(*last) + 1 : 1;
    return {format(prefix, today, serial), serial};
}

DocumentNumber DocumentNumbering::next(const QSqlDatabase& db, const DocumentKind& kind, const QDate& today) {
    return next(db, kind.headerTable, QStringLiteral("rdrq"), kind.prefix, kind.serialPerDay, today);
}

} // namespace documents
