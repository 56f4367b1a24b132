#pragma once
#include "documentkind.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The stock checks an entry window makes while the clerk picks goods and types a quantity, apart from its widgets:
// against the goods' stock row in the issuing warehouse, where the kind checks stock and the set forbids negative
// stock. Each gives the refusal to show, or nothing.
namespace documents::entrystock {

// The words of a refusal of goods shown as `name` that `warehouse` holds no stock row of (the lending window's too).
QString absenceText(const QString& warehouse, const QString& name);

// Whether a kind's window checks stock while typing, under the set's rule `fkc`.
bool checks(const DocumentKind& kind, const QString& fkc);
// The refusal of goods `code` (shown as `name`) that `warehouse` holds no row of.
std::optional<QString> absence(const QSqlDatabase& db, const QString& warehouse, const QString& code,
                               const QString& name);
// The refusal of `quantity` of goods `code` (shown as `name`, in `unit`) beyond what `warehouse` holds.
std::optional<QString> shortage(const QSqlDatabase& db, const QString& warehouse, const QString& code,
                                const QString& name, const QString& unit, double quantity);

} // namespace documents::entrystock
