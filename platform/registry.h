#pragma once
#include <QString>
#include <QVariant>
#include <functional>

// The registry keys the programs keep, held in data/registry.ini. Key paths are written with "\" as the documents
// write them; in the file each becomes a "/"-separated group.
namespace registry {

// Writes the ODBC data source "marvistal" and its Jet engine keys again. The driver is the first candidate DLL that
// `fileExists` reports (default: QFileInfo::exists). KORVEX writes "DriverID" as empty binary data, ZELMAR as the
// string "25".
void repairDataSource(const std::function<bool(const QString&)>& fileExists = {});
void repairDataSource(const QVariant& driverId, const std::function<bool(const QString&)>& fileExists = {});

// One value under a key path ("software\odbc\odbc.ini\marvistal", "driver"); invalid when absent.
QVariant value(const QString& keyPath, const QString& name);

} // namespace registry
