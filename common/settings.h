#pragma once
#include <QString>
#include <QVariant>

// data/settings.ini: every built-in password, key, URL and command lives here with its original value as default.
namespace settings {

// The value of a key ("database/password"); a key missing from the file gives its default.
QString value(const QString& key);
void setValue(const QString& key, const QString& value);
// The built-in default of a key; empty for a key nobody declared.
QString defaultValue(const QString& key);
// Every declared key with its default, in declaration order (for writing a fresh settings file).
QList<QPair<QString, QString>> declaredDefaults();

} // namespace settings
