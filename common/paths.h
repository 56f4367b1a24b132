#pragma once
#include <QString>

// Where the suite's files live: the program folder holds the five programs, data/ and resrore/.
namespace paths {

QString programFolder();
void setProgramFolder(const QString& folder); // tests use a temporary program folder
QString dataFolder();
QString dataFile(const QString& name); // data/ + name
QString systemDatabase();              // data/KORVEX.mdb
QString reportDatabase();              // data/report.mdb
QString helpDatabase();                // data/help.mdb
QString settingsFile();                // data/settings.ini

// The list keeps the built-in set as this marker text instead of a path.
QString builtinMarker();
QString builtinSetPath();
// The file an account-set list path names: the built-in marker (exactly as the list keeps it) maps to the
// built-in set; any other text is a path.
QString resolveSetPath(const QString& listPath);
bool isBuiltinMarker(const QString& listPath);

} // namespace paths
