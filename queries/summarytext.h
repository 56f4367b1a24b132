#pragma once
#include "querycriteria.h"

#include "common/exactsum.h"
#include "common/number.h"

#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Small pieces the period summaries share: cell texts read back as numbers and the audit condition of lines.
namespace queries::summary {

// A cell's number; an empty or unreadable text counts 0.
inline double number(const QString& text) {
    return num::parseNumber(text.trimmed()).value_or(0);
}

// The number num::plainNumber(value) reads back as (a quantity as its shortest text of 15 significant digits),
// found without writing the text where the value is whole or whole millionths.
inline double asQuantity(double value) {
    if (value == 0 || !std::isfinite(value))
        return 0;
    // A whole number below 10^15, or whole millionths below 10^9, reads back as itself.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return value;
    if (const std::optional<qint64> m = num::ExactSum::millionths(value))
        return double(*m) / 1e6;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    return std::strtod(buf, nullptr);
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
