#pragma once
#include "common/schema.h"

#include <QSqlDatabase>
#include <QString>

// Makes the files the suite ships (system database, built-in set, report.mdb, help.mdb, settings, the server
// set script) and, for tests and benchmarks, account sets of any size.
namespace datagen {

// Creates the tables of `which` in an empty database.
void createSchema(const QSqlDatabase& db, schema::Database which);

// The rows every new account set starts with: the super administrator with every right, a valid settings row and
// the print column map.
void seedAccountSet(const QSqlDatabase& db);
void seedSuperAdministrator(const QSqlDatabase& db, const QString& passwordHash);
void seedSettingsRow(const QSqlDatabase& db);
void seedPrintColumns(const QSqlDatabase& db);

// The right keys a user can hold: "n5" to "n180".
QStringList rightKeys();
QString superAdministrator(); // "超级管理员"

// Our demo content of the built-in account set.
void fillDemoContent(const QSqlDatabase& db);

// Whole files.
void buildSystemDatabase(const QString& path);
void buildBuiltinSet(const QString& path);
void buildReportDatabase(const QString& path);
void buildHelpDatabase(const QString& path);
// ZELMAR's sc_model.mdb: the module's tables and the super administrator's rights.
void buildScModel(const QString& path);
// PLOVA's data/SysBase.mdb: no servers, no sets, and one template row, the settings row of a new set.
void buildSysBase(const QString& path);
void writeDefaultSettings(const QString& path);
// The PostgreSQL script that creates a server account set: extension, tables, indexes, seed rows (none in the
// template tables, whose rows PLOVA copies from SysBase.mdb).
QString serverSetScript();

// Everything the program folder ships, generated under `folder` (data/..., resrore/...).
void buildShipped(const QString& folder);
// Copies the shipped files into the program folder where they are missing; users' data survives a rebuild.
// Returns the relative paths copied.
QStringList installMissing(const QString& shippedFolder, const QString& programFolder);
// The relative paths of the shipped files.
QStringList shippedFiles();

} // namespace datagen
