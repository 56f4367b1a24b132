#pragma once
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

struct sqlite3;

namespace fileuse {
class Claim;
}

// Copies of database files (new account sets, backups, restores), and the rules for deleting, creating and
// replacing them: whole databases, never half-made files, never a file pulled from under another program.
namespace filecopy {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The short line a clerk reads for a failed copy, restore or deletion (an Error or a database's sql::Error); empty for
// any other failure.
QString reason(const std::exception& failure);

// Bytes copied so far and the source database's length.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Copies the SQLite database `source` into `target` (an empty or missing file) through SQLite's online backup, a
// block of pages at a time. The source is read under one read transaction of a connection of its own, so a file
// that is open elsewhere (the template, the open set) is copied as its last committed state. Throws Error.
void copy(const QString& source, const QString& target, const Progress& progress = {});

// Puts the content of the SQLite database `source` (a backup, only read) into the database `target` (a set in
// use, perhaps by other programs) through SQLite's online backup with `target` as destination, inside SQLite's own
// locking: all of it lands in one transaction of the target or none of it does. While another program has the
// target open, idle or at work, the restore waits the busy timeout (fileuse::Claim), then stops with the busy text
// and the target unchanged; no program opens the target meanwhile. A source that fails SQLite's quick
// check is refused. A target that is no database at all (a damaged header) is replaced by a copy instead; a
// missing target is created as a copy. Throws Error.
void restore(const QString& source, const QString& target, const Progress& progress = {});

// A name typed for a file (a new set, a backup) is a file name: no separator, no "..".
bool isPlainFileName(const QString& name);

// `folder` + "/" + `name` + ".mdb", the name as typed (blanks kept).
QString mdbPath(const QString& folder, const QString& name);

// Creates a new empty file of a unique name `prefix` + random letters + `suffix` in `folder`, with the ordinary
// permissions of a new file under the user's umask. Returns its path. Throws Error.
QString createUniqueFile(const QString& folder, const QString& prefix, const QString& suffix);

// Removes the journal files beside a database path (-journal, -wal, -shm): what a file that is gone left there
// must never be played into the next file at that path.
void removeJournalFiles(const QString& databasePath);

// Makes sure no other program has the database file at `path` open before it is deleted or replaced: the file's
// use byte exclusively (fileuse::Claim) and SQLite's exclusive lock, each waiting the busy timeout (a file an
// earlier version left in the write-ahead log is first switched back). Held while the object lives, so no program
// opens the file or starts work on it meanwhile. A path with no file needs no claim. Throws Error with the busy
// text when another program keeps it open.
class FileClaim {
public:
    explicit FileClaim(const QString& path);
    ~FileClaim();
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;
    // Moves the claimed file aside under a pending file's name (PendingFile), so that a program ended before
    // removeFile() leaves a file the next copy into the folder removes. False when there is no file to move; throws
    // Error, naming the file and why, when it is there and cannot be moved.
    bool setAside();
    // Puts a file set aside back at its path.
    void putBack();
    // Deletes the file, then its journal files. False when the file could not be removed (it stays, with them).
    bool removeFile();

private:
    QString m_path, m_original;
    std::unique_ptr<fileuse::Claim> m_claim;
    sqlite3* m_db = nullptr;
};

// Deletes the database file at `path` under a claim, then its journal files. False when the file could not be
// removed (it stays, with its journals). Throws Error when another program keeps the file.
bool removeDatabase(const QString& path);

// A file made beside its final place: removed when the object goes away unless it was moved there. For its whole
// life it holds a lock on itself, which tells the other programs that its owner is still at work: the next pending
// file in the same folder removes the pending files it can lock, whose owners are gone (a copy killed midway).
class PendingFile {
public:
    // Creates an empty file of a unique name in `folder`, locked. Throws Error.
    explicit PendingFile(const QString& folder);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    QString path() const { return m_path; }
    // Puts the file at `target`, where no file may be: what a file that was there left beside it (its journals)
    // goes first, and a file that appears there meanwhile (another program's) is never replaced; the message
    // names the file in the way and why. Throws Error.
    void moveTo(const QString& target);
    // Lists the file, then puts it at `target`: `list` writes its row in a transaction of `db` (the list that
    // names the file), which is committed before the move; when the move fails, `unlist` takes the row out again.
    // A program ended between the two leaves a row naming no file (which the next file made at `target` takes
    // over) and this pending file (which the next copy into the folder removes), never a file no row names.
    // Programs making a file at one path take turns (fileuse::Turn on `db`'s file), so the second finds the
    // first one's file. Throws std::exception.
    void placeListed(const QSqlDatabase& db, const QString& target, const std::function<void()>& list,
                     const std::function<void()>& unlist);

    // Removes the pending files in `folder` whose owner no longer holds them. Returns how many.
    static int removeStale(const QString& folder);

private:
    QString m_path;
    int m_fd = -1;
    bool m_moved = false;
};

} // namespace filecopy
