/*
 * Builds every path of the suite from one program folder. Tests can replace that folder through a
 * mutex-guarded override. All data files derive from dataFolder, so changing the override moves
 * all of them together.
 */
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <mutex>

namespace paths {
namespace {
std::mutex folderMutex;
QString overrideFolder;
} // namespace

QString programFolder() {
    std::lock_guard lock(folderMutex);
    if (!overrideFolder.isEmpty())
        return overrideFolder;
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder) {
    std::lock_guard lock(folderMutex);
    // An empty folder clears the override and goes back to the application's directory. A relative
    // folder is made absolute against the current directory and cleaned, so "x/../y" becomes an
    // absolute path ending in "/y".
    overrideFolder = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

QString dataFolder() {
    return programFolder() + QStringLiteral("/data");
}

QString dataFile(const QString& name) {
    return dataFolder() + QLatin1Char('/') + name;
}

QString systemDatabase() {
    return dataFile(QStringLiteral("KORVEX.mdb"));
}

QString reportDatabase() {
    return dataFile(QStringLiteral("report.mdb"));
}

QString helpDatabase() {
    return dataFile(QStringLiteral("help.mdb"));
}

QString settingsFile() {
    return dataFile(QStringLiteral("settings.ini"));
}

QString builtinMarker() {
    return QStringLiteral("程序默认路径\\resrore\\VORDA_Soft 2000.mdb");
}

QString builtinSetPath() {
    return programFolder() + QStringLiteral("/resrore/vorda_soft 2000.mdb");
}

bool isBuiltinMarker(const QString& listPath) {
    // The comparison is exact and case-sensitive, so a marker that differs in case or slashes is
    // treated as an ordinary path.
    return listPath == builtinMarker();
}

QString resolveSetPath(const QString& listPath) {
    return isBuiltinMarker(listPath) ? builtinSetPath() : listPath;
}

} // namespace paths
