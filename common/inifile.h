#pragma once
#include <QString>

// Plain ini files that other programs read (help.ini): UTF-8 text with sections and keys written literally, Chinese
// keys included (QSettings would escape them).
namespace inifile {

// Sets `key` of `section` to `value`, keeping every other line; creates the file or the section when missing.
// False when the file cannot be written.
bool setValue(const QString& path, const QString& section, const QString& key, const QString& value);
// The value of `key` in `section`; empty when the file, the section or the key is missing.
QString value(const QString& path, const QString& section, const QString& key);

} // namespace inifile
