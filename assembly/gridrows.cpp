/*
 * Reads and writes the bghs count held in the first row of sys, ordered by seq, over the sc
 * connection. value returns nothing when there is no row or the column is null. set updates that
 * first row, or inserts one when the table is empty, inside a transaction.
 */
#include "gridrows.h"

#include "common/sql.h"

#include <QRegularExpression>

namespace zelmar {

std::optional<int> GridRows::value() const {
    const QVariant v = sql::scalar(m_sc, QStringLiteral("SELECT bghs FROM sys ORDER BY seq LIMIT 1"));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toInt();
}

int GridRows::rowsOr(int fallback) const {
    try {
        const auto v = value();
        // Stored values below 2 also fall back. For example, a stored 1 gives the fallback, while
        // a stored 20 gives 20.
        return v && *v >= 2 ? *v : fallback;
    } catch (const sql::Error&) {
        return fallback;
    }
}

void GridRows::set(int rows) {
    sql::Transaction tx(m_sc);
    const QVariant first = sql::scalar(m_sc, QStringLiteral("SELECT seq FROM sys ORDER BY seq LIMIT 1"));
    if (first.isValid())
        sql::run(m_sc, QStringLiteral("UPDATE sys SET bghs = ? WHERE seq = ?"), {rows, first});
    else
        sql::run(m_sc, QStringLiteral("INSERT INTO sys (bghs) VALUES (?)"), {rows});
    tx.commit();
}

std::optional<QString> gridRowsRefusal(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QStringLiteral("配料单表格行数不可为空！");
    bool ok = false;
    const int n = t.toInt(&ok);
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    // Both the conversion and the pattern must accept the text. For example, "15" and "+15" pass,
    // while "1.5" and "1e2" are refused as not integers.
    if (!ok || !integer.match(t).hasMatch())
        return QStringLiteral("配料单表格行数必须为整数！");
    if (n < 15)
        return QStringLiteral("配料单表格行数不得小于15！");
    return std::nullopt;
}

} // namespace zelmar
