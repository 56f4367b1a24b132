#pragma once
#include <QObject>
#include <QString>

// The master-data windows of the start-up list; nullptr for a class this folder does not own.
QObject* createMasterdataForm(const QString& className);

// The windows of the warehouse list and the find dialog, and of the goods list and dialog (nullptr for others).
QObject* createWarehouseForm(const QString& className);
QObject* createGoodsForm(const QString& className);
// Partners, employees, employee categories and document types; goods categories, locations, units and unit
// conversions (nullptr for others).
QObject* createPartnerForm(const QString& className);
QObject* createCatalogForm(const QString& className);
