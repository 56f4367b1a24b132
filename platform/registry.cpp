/*
 * Keeps registry-style keys in data/registry.ini through QSettings in INI format, turning
 * backslash key paths into slash-separated groups. repairDataSource overwrites the data source's
 * fixed entries and flushes them; value reads a single entry, opening the file anew on each call.
 */
#include "registry.h"

#include "common/paths.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace registry {
namespace {

const QString sourcesKey = QStringLiteral("software\\odbc\\odbc.ini\\odbc data sources");
const QString sourceKey = QStringLiteral("software\\odbc\\odbc.ini\\marvistal");
const QString jetKey = QStringLiteral("software\\odbc\\odbc.ini\\marvistal\\engines\\jet");

// Example: "software\odbc\odbc.ini\marvistal" with "driver" gives
// "software/odbc/odbc.ini/marvistal/driver".
QString settingsKey(const QString& keyPath, const QString& name) {
    QString group = keyPath;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return group + QLatin1Char('/') + name;
}

// Probed in this order; the last drive of the second list doubles as the answer when nothing is found.
QStringList driverCandidates() {
    QStringList candidates{QStringLiteral("c:\\windows\\system32\\odbcjt32.dll")};
    for (const char* drive : {"D", "E", "F", "G", "H"})
        candidates << QStringLiteral("%1:\\windows\\system32\\odbcjt32.dll").arg(QLatin1String(drive));
    for (const char* drive : {"C", "D", "E", "F", "G", "H", "I"})
        candidates << QStringLiteral("%1:\\winNT\\system32\\odbcjt32.dll").arg(QLatin1String(drive));
    return candidates;
}

// With no fileExists function given, the real file system is asked. If no candidate exists, the
// fixed I: windows path is returned.
QString findDriver(const std::function<bool(const QString&)>& fileExists) {
    for (const QString& candidate : driverCandidates())
        if (fileExists ? fileExists(candidate) : QFileInfo::exists(candidate))
            return candidate;
    return QStringLiteral("I:\\windows\\system32\\odbcjt32.dll");
}

} // namespace

void repairDataSource(const std::function<bool(const QString&)>& fileExists) {
    // This overload writes DriverID as an empty QByteArray.
    repairDataSource(QVariant(QByteArray()), fileExists);
}

void repairDataSource(const QVariant& driverId, const std::function<bool(const QString&)>& fileExists) {
    QSettings ini(paths::dataFile(QStringLiteral("registry.ini")), QSettings::IniFormat);
    const auto put = [&ini](const QString& keyPath, const QString& name, const QVariant& value) {
        ini.setValue(settingsKey(keyPath, name), value);
    };
    put(sourcesKey, QStringLiteral("marvistal"), QStringLiteral("Microsoft Access Driver(*.mdb)"));

    put(sourceKey, QStringLiteral("driver"), findDriver(fileExists));
    put(sourceKey, QStringLiteral("DriverID"), driverId);
    put(sourceKey, QStringLiteral("FIL"), QStringLiteral("Ms Access;"));
    put(sourceKey, QStringLiteral("UID"), QString());

    put(jetKey, QStringLiteral("implicitcommitsync"), QStringLiteral("yes"));
    // Numbers are written as integers, but INI values are stored as text, so value() reads them
    // back as strings.
    put(jetKey, QStringLiteral("maxbuffersize"), 512);
    put(jetKey, QStringLiteral("pagetimeout"), 10);
    put(jetKey, QStringLiteral("threeds"), 3);
    put(jetKey, QStringLiteral("usercommitsync"), QStringLiteral("yes"));
    ini.sync();
}

// Returns an invalid QVariant when the key is not in the file.
QVariant value(const QString& keyPath, const QString& name) {
    QSettings ini(paths::dataFile(QStringLiteral("registry.ini")), QSettings::IniFormat);
    return ini.value(settingsKey(keyPath, name));
}

} // namespace registry
