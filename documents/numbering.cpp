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

namespace {

// The largest serial of a numbered header table (of the day, where counted per day). Throws for a table or date
// column the catalogue does not know: the names go into the statement.
QString lastSerialStatement(const QString& table, const QString& dateColumn, bool perDay) {
    const schema::Table* t = schema::findTable(schema::Database::AccountSet, table);
    if (!t || !t->column(dateColumn))
        throw sql::Error(QStringLiteral("no numbered table ") + table);
    QString statement = QStringLiteral("SELECT max(bh) FROM ") + schema::quoteIdentifier(t->name);
    if (perDay)
        statement += QStringLiteral(" WHERE ") + schema::quoteIdentifier(dateColumn) + QStringLiteral("=?");
    return statement;
}

// The kinds are fixed: each one's statement is made once, not for every new document.
QString lastSerialStatement(const DocumentKind& kind) {
    static const QStringList texts = [] {
        QStringList out;
        for (const DocumentKind& k : kinds())
            out << lastSerialStatement(k.headerTable, QStringLiteral("rdrq"), k.serialPerDay);
        return out;
    }();
    const QList<DocumentKind>& all = kinds();
    if (&kind >= all.constData() && &kind < all.constData() + all.size())
        return texts.at(&kind - all.constData());
    return lastSerialStatement(kind.headerTable, QStringLiteral("rdrq"), kind.serialPerDay);
}

DocumentNumber nextBy(const QSqlDatabase& db, const QString& statement, const QString& prefix, bool perDay,
                      const QDate& today) {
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
    return {DocumentNumbering::format(prefix, today, serial), serial};
}

} // namespace

DocumentNumber DocumentNumbering::next(const QSqlDatabase& db, const QString& table, const QString& dateColumn,
                                       const QString& prefix, bool perDay, const QDate& today) {
    return nextBy(db, lastSerialStatement(table, dateColumn, perDay), prefix, perDay, today);
}

DocumentNumber DocumentNumbering::next(const QSqlDatabase& db, const DocumentKind& kind, const QDate& today) {
    return nextBy(db, lastSerialStatement(kind), kind.prefix, kind.serialPerDay, today);
}

} // namespace documents
