#pragma once
#include "querycriteria.h"

#include "common/number.h"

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

// Codes as the database compares them: case does not count.
inline QString codeKey(const QString& code) {
    return code.toLower();
}

} // namespace queries::summary
