#include "gridrows.h"

#include "common/sql.h"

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

} // namespace zelmar
