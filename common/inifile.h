#pragma once
#include <QList>
#include <QString>
#include <optional>

// Plain ini files that other programs read (help.ini): UTF-8 text with sections and keys written literally, Chinese
// keys included (QSettings would escape them).
namespace inifile {

// Sets `key` of `section` to `value`, keeping every other line; creates the file or the section when missing.
// False when the file cannot be written.
bool setValue(const QString& path, const QString& section, const QString& key, const QString& value);
// The value of `key` in `section`; empty when the file, the section or the key is missing.
QString value(const QString& path, const QString& section, const QString& key);

// A whole ini file in memory, for files read and written as one (a grid's .PRN settings): sections and keys keep
// their order, names compare without case, values are written literally.
class Document {
public:
    // A missing or unreadable file gives an empty document.
    static Document load(const QString& path);
    // The value of a present key (possibly empty); nothing when the section or key is missing.
    std::optional<QString> find(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    // Integers read leniently: "12", " 12 ", "12.7" give 12; anything else gives `fallback`.
    int intValue(const QString& section, const QString& key, int fallback) const;
    // Flags: "1" on, "0" off (also "true"/"false"); anything else gives `fallback`.
    bool flag(const QString& section, const QString& key, bool fallback) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void setFlag(const QString& section, const QString& key, bool on);
    // Writes UTF-8 text atomically; false when the file cannot be written.
    bool save(const QString& path) const;

private:
    struct Section {
        QString name;
        QList<std::pair<QString, QString>> entries;
    };
    QList<Section> m_sections;
};

} // namespace inifile
