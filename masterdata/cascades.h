#pragma once
#include <QSqlDatabase>
#include <QString>

// Carrying a master record's new name into the documents and the stock rows that copied it. Each runs inside the
// caller's transaction (the master row and its copies change together or not at all). Throws sql::Error.
namespace cascades {

// Stock rows, goods-in, goods-out, transfer (both warehouses), loss and stocktake lines; locations and location
// texts keep the old name.
void warehouseRenamed(const QSqlDatabase& db, const QString& oldName, const QString& newName);
// Goods-in and goods-out headers and lines (of either partner kind).
void partnerRenamed(const QSqlDatabase& db, const QString& oldName, const QString& newName);
// After every change of a goods: its stored short name, model, size (规格) and unit into the goods-in,
// goods-out, transfer and loss lines, the stock rows and the stocktake lines.
void goodsChanged(const QSqlDatabase& db, const QString& code);

} // namespace cascades
