/*
 * Reads and writes UTF-8 ini text line by line, with section and key names compared without case.
 * The free setValue changes one entry in place and keeps every other line, comments included,
 * while value reads one entry straight from the file. Document::load keeps only sections and their
 * entries, in order, so a loaded and saved file loses its comments and any lines before the first
 * section. Both writers go through QSaveFile, which replaces the old file only on commit.
 */
#include "inifile.h"

#include "number.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace inifile {
namespace {

// A file that cannot be opened reads as no lines, so setValue then writes a new file holding just
// the section and its entry.
QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and "", so the last piece is dropped and a rewrite adds no
    // blank line at the end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSection(const QString& line, QString* name = nullptr) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// The key of a "key=value" line; empty for comments and other lines.
QString keyOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return {};
    const int eq = t.indexOf(QLatin1Char('='));
    // No '=' gives -1 and a leading '=' gives 0, so both "=x" and "plain text" have no key.
    return eq <= 0 ? QString() : t.left(eq).trimmed();
}

} // namespace

// Only the first section of that name is searched, because the next header after it ends the loop.
// insertAt follows the last non-blank line inside the section. In "[A]", "x=1", "", "[B]" a new
// "y=2" lands at index 2, before the blank line that parts the sections.
bool setValue(const QString& path, const QString& section, const QString& key, const QString& value) {
    QStringList lines = readLines(path);
    const QString entry = key + QLatin1Char('=') + value;
    int sectionStart = -1;
    int insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        QString name;
        if (isSection(lines.at(i), &name)) {
            if (sectionStart >= 0)
                break;
            if (name.compare(section, Qt::CaseInsensitive) == 0) {
                sectionStart = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (keyOf(lines.at(i)).compare(key, Qt::CaseInsensitive) == 0) {
            // The whole line is replaced, so spacing such as "key = old" becomes "key=new".
            lines[i] = entry;
            done = true;
        } else if (!lines.at(i).trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (sectionStart < 0) {
            // A new section goes at the end, parted by a blank line from the last non-blank one.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The text always ends with one newline. A failed open or commit returns false and leaves the
    // old file as it was.
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return out.commit();
}

QString value(const QString& path, const QString& section, const QString& key) {
    bool inSection = false;
    for (const QString& line : readLines(path)) {
        QString name;
        if (isSection(line, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Each header switches inSection, so a later section of the same name is searched too. The
        // value is everything after the first '=', trimmed: "k = a=b" gives "a=b".
        if (inSection && keyOf(line).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    }
    return {};
}

Document Document::load(const QString& path) {
    Document doc;
    for (const QString& line : readLines(path)) {
        QString name;
        if (isSection(line, &name)) {
            doc.m_sections.append({name, {}});
            continue;
        }
        const QString key = keyOf(line);
        // Entries before any section header, comments and lines without a key are dropped.
        if (key.isEmpty() || doc.m_sections.isEmpty())
            continue;
        doc.m_sections.last().entries.append({key, line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed()});
    }
    return doc;
}

// Sections are scanned in file order, so with two sections of one name a key in the first wins.
std::optional<QString> Document::find(const QString& section, const QString& key) const {
    for (const Section& s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& [k, v] : s.entries)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return v;
    }
    return std::nullopt;
}

QString Document::value(const QString& section, const QString& key, const QString& fallback) const {
    return find(section, key).value_or(fallback);
}

int Document::intValue(const QString& section, const QString& key, int fallback) const {
    const auto text = find(section, key);
    if (!text)
        return fallback;
    const auto number = num::parseNumber(text->trimmed());
    // The range check keeps the conversion defined, and int() then cuts toward zero, so 12.7 gives
    // 12 and -12.7 gives -12.
    if (!number || *number > 2147483647.0 || *number < -2147483648.0)
        return fallback;
    return int(*number);
}

bool Document::flag(const QString& section, const QString& key, bool fallback) const {
    const QString text = value(section, key).trimmed();
    if (text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

void Document::setValue(const QString& section, const QString& key, const QString& value) {
    Section* target = nullptr;
    for (Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            target = &s;
    if (!target) {
        m_sections.append({section, {}});
        target = &m_sections.last();
    }
    for (auto& [k, v] : target->entries)
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    target->entries.append({key, value});
}

void Document::setFlag(const QString& section, const QString& key, bool on) {
    setValue(section, key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Document::save(const QString& path) const {
    QStringList lines;
    for (const Section& s : m_sections) {
        // A blank line parts each section from the one before, and keys are written with no spaces
        // around '='.
        if (!lines.isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + s.name + QLatin1Char(']');
        for (const auto& [k, v] : s.entries)
            lines << k + QLatin1Char('=') + v;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return out.commit();
}

} // namespace inifile
