#pragma once
// The cells the query benches compare: a hand statement's columns as the grid texts they become, and the first
// cell where a project's text grid and the hand's rows differ.
#include "handsqlite.h"

#include "queries/textgrid.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace hand {

// A text column as a QString (NULL: empty).
inline QString text(const Statement& st, int c) {
    const std::string_view t = st.text(c);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

// A number column as the totals write it: empty for NULL.
inline QString plain(const Statement& st, int c) {
    return st.isNull(c) ? QString() : hand::plain(st.real(c));
}

// The first cell where the grid and the expected rows differ; empty when they agree.
inline QString compareCells(const queries::TextGrid& grid, const QList<QStringList>& expected) {
    if (grid.rowCount() != expected.size())
        return QStringLiteral("%1 grid rows against %2 hand rows").arg(grid.rowCount()).arg(expected.size());
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.cell(r, c) != expected.at(r).value(c))
                return QStringLiteral("row %1 column %2: project \"%3\", hand \"%4\"")
                    .arg(r + 1)
                    .arg(c + 1)
                    .arg(grid.cell(r, c), expected.at(r).value(c));
    return {};
}

} // namespace hand
