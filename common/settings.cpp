/*
 * Reads and writes string settings in the INI file at paths::settingsFile(), falling back to a
 * fixed list of declared defaults for keys the file lacks. Each value or setValue call opens the
 * file afresh, so the only state they share is the file itself.
 */
#include "settings.h"

#include "paths.h"

#include <QSettings>

namespace settings {

QList<QPair<QString, QString>> declaredDefaults() {
    // The list is rebuilt on every call, and its order is the order a fresh settings file is
    // written in.
    return {
        {QStringLiteral("database/password"), QStringLiteral("quimbertz8270916")},
        {QStringLiteral("superadmin/initial_password"), QStringLiteral("8888")},
        {QStringLiteral("server/maintenance_database"), QStringLiteral("postgres")},
        {QStringLiteral("server/lock_timeout_seconds"), QStringLiteral("10")},
        {QStringLiteral("tools/calculator"), QStringLiteral("gnome-calculator")},
        {QStringLiteral("tools/pg_dump"), QStringLiteral("pg_dump")},
        {QStringLiteral("tools/pg_restore"), QStringLiteral("pg_restore")},
        {QStringLiteral("plova/proposed_user"), QStringLiteral("sa")},
        {QStringLiteral("plova/search_hosts"), QString()},
        {QStringLiteral("plova/search_timeout_ms"), QStringLiteral("1000")},
        {QStringLiteral("plova/help_viewer"), QStringLiteral("help")},
        {QStringLiteral("web/home"), QStringLiteral("https://www.vorda.example/")},
        {QStringLiteral("web/online_demo"), QStringLiteral("https://www.vorda.example/demo/")},
        {QStringLiteral("web/help_download"), QStringLiteral("https://www.vorda.example/download/help/")},
        {QStringLiteral("web/demo_download"), QStringLiteral("https://www.vorda.example/download/demo/")},
        {QStringLiteral("format/currency_symbol"), QStringLiteral("¥")},
        {QStringLiteral("zelmar/backup_folder"), QString()},
    };
}

QString defaultValue(const QString& key) {
    // Linear search; the first entry with the key wins.
    for (const auto& [k, v] : declaredDefaults())
        if (k == key)
            return v;
    return {};
}

QString value(const QString& key) {
    QSettings ini(paths::settingsFile(), QSettings::IniFormat);
    const QVariant v = ini.value(key);
    // Only a key absent from the file falls back; a key present with an empty value returns empty.
    return v.isValid() ? v.toString() : defaultValue(key);
}

void setValue(const QString& key, const QString& value) {
    QSettings ini(paths::settingsFile(), QSettings::IniFormat);
    ini.setValue(key, value);
    // Syncing writes to disk at once, so the next read sees the change.
    ini.sync();
}

} // namespace settings
