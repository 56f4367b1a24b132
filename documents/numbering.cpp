#include "numbering.h"

#include "common/dates.h"
#include "common/schema.h"
#include "common/sql.h"

#include <algorithm>

namespace documents {

QString DocumentNumbering::format(const QString& prefix, const QDate& day, int serial) {
    const QString date = dates::shortDate(day);
    const QString s = QString::number(serial);
    // One text of its final length: a number is made for every new document.
    QString out;
    out.reserve(prefix.size() + date.size() + 1 + std::max<qsizetype>(s.size(), 5));
    out.append(prefix).append(date).append(QLatin1Char('-'));
    for (qsizetype i = s.size(); i < 5; ++i)
        out.append(QLatin1Char('0'));
    return out.append(s);
}

DocumentNumber DocumentNumbering::next(const QSqlDatabase& db, const QString& table, const QString& dateColumn,
                                       const QString& prefix, bool perDay, const QDate& today) {
    const schema::Table* t = schema::findTable(schema::Database::AccountSet, table);
    if (!t || !t->column(dateColumn))
        throw sql::Error(QStringLiteral("no numbered table ") + table);
    QString statement = QStringLiteral("SELECT max(bh) FROM ") + schema::quoteIdentifier(t->name);
    QVariantList values;
    if (perDay) {
        statement += QStringLiteral(" WHERE ") + schema::quoteIdentifier(dateColumn) + QStringLiteral("=?");
        values << dates::shortDate(today);
    }
    const QVariant last = sql::scalar(db, statement, values);
    const int serial = last.isNull() ? 1 : int(last.toLongLong()) + 1;
    return {format(prefix, today, serial), serial};
}

DocumentNumber DocumentNumbering::next(const QSqlDatabase& db, const DocumentKind& kind, const QDate& today) {
    return next(db, kind.headerTable, QStringLiteral("rdrq"), kind.prefix, kind.serialPerDay, today);
}

} // namespace documents
