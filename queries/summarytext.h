#pragma once
#include "querycriteria.h"

#include "common/number.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// Small pieces the period summaries share: cell texts read back as numbers and the audit condition of lines.
namespace queries::summary {

// A cell's number; an empty or unreadable text counts 0.
inline double number(const QString& text) {
    return num::parseNumber(text.trimmed()).value_or(0);
}

// " and shbz=?" with its value, or nothing for 全部.
inline Bound auditCondition(AuditFilter audit) {
    if (audit == AuditFilter::All)
        return {};
    return {QStringLiteral(" and shbz=?"),
            {audit == AuditFilter::Audited ? QStringLiteral("已审核") : QStringLiteral("未审核")}};
}

// Adds " and column=?" when the value is not empty.
inline void addEquals(Bound& b, const QString& column, const QString& value) {
    if (value.isEmpty())
        return;
    b.text += QStringLiteral(" and %1=?").arg(column);
    b.values << value;
}

// The date column of a read of the lines dated from `from` to `to` (no end when invalid), as the statement's
// conditions name it: on a SQLite file the lines are read through the date index when they are a small part of the
// table, and in file order (the column written "+column", which keeps the index out) when they are not, as walking
// the index then costs a lookup per line. The part is judged from the table's first and last date.
QString dateTerm(const QSqlDatabase& db, const QString& table, const QString& column, const QDate& from,
                 const QDate& to = QDate());

// Codes as the database compares them: case does not count.
inline QString codeKey(const QString& code) {
    return code.toLower();
}

} // namespace queries::summary
