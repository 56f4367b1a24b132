/*
 * Builds an entry window's stock messages: whether a kind checks stock at all, and the texts for a
 * good missing from a warehouse or short there, both read through StockPosting::readStock.
 */
#include "entrystock.h"
#include "namecheck.h"
#include "stockposting.h"

#include "common/number.h"
#include "common/stocksteps.h"

namespace documents::entrystock {

QString absenceText(const QString& warehouse, const QString& name) {
    return QStringLiteral("仓库【%1】中,没有货品【%2】的信息！").arg(quotedName(warehouse), quotedName(name));
}

// True only for kinds with a checkEnding, and only where the fkc setting requires the check.
bool checks(const DocumentKind& kind, const QString& fkc) {
    return !kind.checkEnding.isEmpty() && stockCheckRequired(fkc);
}

std::optional<QString> absence(const QSqlDatabase& db, const QString& warehouse, const QString& code,
                               const QString& name) {
    if (StockPosting::readStock(db, warehouse, code).exists)
        return std::nullopt;
    return absenceText(warehouse, name);
}

std::optional<QString> shortage(const QSqlDatabase& db, const QString& warehouse, const QString& code,
                                const QString& name, const QString& unit, double quantity) {
    const stock::Row row = StockPosting::readStock(db, warehouse, code);
    // The stored quantity is rounded with stock::round15 before the comparison. Example: 5 in
    // stock and 6 asked gives the shortage text showing 5.
    if (stock::round15(row.sl) >= quantity)
        return std::nullopt;
    // With no stock row, the quantity left is shown blank rather than as a number.
    const QString left = row.exists ? num::plainNumber(row.sl) : QString();
    return QStringLiteral("注意：仓库【%1】中,货品【%2】仅剩下   %3%4 ，数量不够！")
        .arg(quotedName(warehouse), quotedName(name), left, quotedName(unit));
}

} // namespace documents::entrystock
