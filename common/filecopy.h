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

// Bytes copied so far and the source database's length.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Copies the SQLite database `source` into `target` (an empty or missing file) through SQLite's online backup, a
// block of pages at a time. The source is read under one read transaction of a connection of its own, so a file
// that is open elsewhere (the template, the open set) is copied as its last committed state, pages still in its
// write-ahead log included. Throws Error.
void copy(const QString& source, const QString& target, const Progress& progress = {});

// A name typed for a file (a new set, a backup) is a file name: no separator, no "..".
bool isPlainFileName(const QString& name);

// `folder` + "/" + `name` + ".mdb", the name as typed (blanks kept).
QString mdbPath(const QString& folder, const QString& name);

// Creates a new empty file of a unique name `prefix` + random letters + `suffix` in `folder`, with the ordinary
// permissions of a new file under the user's umask. Returns its path. Throws Error.
QString createUniqueFile(const QString& folder, const QString& prefix, const QString& suffix);

// Removes the write-ahead log and shared-memory files beside a database file that is about to be replaced.
void removeJournalFiles(const QString& databasePath);

// A file made beside its final place: removed when the object goes away unless it was moved there. Its name says
// which process on which computer made it, so the next pending file in the same folder removes the ones whose
// process is gone (a copy killed midway).
class PendingFile {
public:
    // Creates an empty file of a unique name in `folder`. Throws Error.
    explicit PendingFile(const QString& folder);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    QString path() const { return m_path; }
    // Renames the file to `target` in one step; without `replace` an existing target is refused. A replaced
    // database loses its stale write-ahead log first. Throws Error.
    void moveTo(const QString& target, bool replace);

    // Removes the pending files in `folder` left behind by processes that no longer run. Returns how many.
    static int removeStale(const QString& folder);

private:
    QString m_path;
    bool m_moved = false;
};

} // namespace filecopy
