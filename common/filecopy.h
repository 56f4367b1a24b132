#pragma once
#include <QString>
#include <functional>
#include <stdexcept>

// Copies of database files (new account sets, backups, restores): whole databases, never half-made files.
namespace filecopy {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Bytes copied so far and the source's length.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Copies the SQLite database file `source` into `target` (created or truncated) block by block. The source is
// opened read-only and read under a read transaction on a connection of its own for the whole copy, so a file
// that is open elsewhere (the template, the open set) is copied as one consistent database. Throws Error.
void copy(const QString& source, const QString& target, const Progress& progress = {});

// A name typed for a file (a new set, a backup) is a file name: no separator, no "..".
bool isPlainFileName(const QString& name);

// `folder` + "/" + `name` + ".mdb", the name as typed (blanks kept).
QString mdbPath(const QString& folder, const QString& name);

// A file made beside its final place: removed when the object goes away unless it was moved there.
class PendingFile {
public:
    // Creates an empty file of a unique name in `folder`. Throws Error.
    explicit PendingFile(const QString& folder);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    QString path() const { return m_path; }
    // Renames the file to `target` in one step; without `replace` an existing target is refused. Throws Error.
    void moveTo(const QString& target, bool replace);

private:
    QString m_path;
    bool m_moved = false;
};

} // namespace filecopy
