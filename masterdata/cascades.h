#pragma once
#include <QSqlDatabase>
#include <QString>

// Carrying a master record's new name into the documents and the stock rows that copied it. Each runs inside the
// caller's transaction.
namespace cascades {

void warehouseRenamed(const QSqlDatabase& db, const QString& oldName, const QString& newName);
// After every change of a goods: its short name, model, specification and unit into every copy.
void goodsChanged(const QSqlDatabase& db, const QString& code);

} // namespace cascades
