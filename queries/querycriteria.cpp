/*
 * Turns plain criteria data into SQL pieces and status texts, without widgets. Conditions are
 * built as text with positional placeholders, and the values are collected in the same order, so
 * the two must stay in step.
 */
#include "querycriteria.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"

namespace queries {

// Each piece is prefixed with " AND ", so the result is appended after an existing condition. For
// example, with CheckBox1 ticked, Edit1 holding "A01" and column djbh, the text gets " AND djbh=?"
// and the values get ["A01"]. A ticked Equals criterion whose control is empty adds nothing.
Bound criteriaCondition(const QList<Criterion>& criteria, const CriteriaValues& values, bool forLines, bool withAudit) {
    Bound out;
    const auto add = [&out](const QString& piece, const QVariantList& bound) {
        out.text += QStringLiteral(" AND ") + piece;
        out.values += bound;
    };
    for (const Criterion& c : criteria) {
        if (!values.ticked.contains(c.box) || (c.linesOnly && !forLines))
            continue;
        if (c.kind == Criterion::Period) {
            add(QStringLiteral("%1>=? AND %1<=?").arg(c.column),
                {dates::shortDate(values.from), dates::shortDate(values.to)});
            continue;
        }
        const QString text = values.texts.value(c.control);
        if (!text.isEmpty())
            add(c.column + QStringLiteral("=?"), {text});
    }
    if (withAudit && values.audit != AuditFilter::All)
        add(QStringLiteral("shbz=?"),
            {values.audit == AuditFilter::Unaudited ? QStringLiteral("未审核") : QStringLiteral("已审核")});
    return out;
}

bool anyQueryBoxTicked(const QList<Criterion>& criteria, const CriteriaValues& values) {
    for (const Criterion& c : criteria)
        if (c.countsForQuery && values.ticked.contains(c.box))
            return true;
    return false;
}

// A matching caption is remembered and returned. With no match, the remembered column is kept;
// before any match, the first entry's column is returned but not stored. Entries with an empty
// column never match.
QString SortMemory::columnFor(const QList<SortEntry>& entries, const QString& text) {
    for (const SortEntry& e : entries)
        if (!e.column.isEmpty() && e.caption == text) {
            m_column = e.column;
            return m_column;
        }
    if (m_column.isEmpty() && !entries.isEmpty())
        return entries.first().column;
    return m_column;
}

// The first field whose caption matches decides the result; later fields with the same caption are
// never reached.
std::optional<Bound> findCondition(const QList<FindField>& fields, const QString& caption, const QString& comparison,
                                   const QString& value) {
    for (const FindField& f : fields) {
        if (f.caption != caption)
            continue;
        if (comparison == QLatin1String("="))
            return Bound{f.column + QStringLiteral("=?"), {value}};
        return Bound{f.column + QStringLiteral(" LIKE ? ESCAPE '\\'"), {sql::likePrefix(value)}};
    }
    return std::nullopt;
}

// A column that was never summed shows "0". -1 is passed as the places when the column has no
// fixed places.
QString Totals::sum(const QString& column) const {
    const auto it = sums.constFind(column);
    return it == sums.cend() ? QStringLiteral("0") : it->totalText(places.value(column, -1));
}

void Totals::showFixed(const QStringList& columns, int decimals) {
    for (const QString& c : columns)
        places.insert(c, decimals);
}

// "{n}" is replaced first, then one "{key}" for each summed column. A placeholder naming a column
// without a sum stays in the text as written.
QString statusText(const QString& templ, const Totals& totals) {
    QString out = templ;
    out.replace(QStringLiteral("{n}"), QString::number(totals.count));
    for (auto it = totals.sums.cbegin(); it != totals.sums.cend(); ++it)
        out.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), totals.sum(it.key()));
    return out;
}

} // namespace queries
