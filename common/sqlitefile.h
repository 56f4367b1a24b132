#pragma once
#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// An open SQLite database file (account sets, the system database, report.mdb ...). The connection is removed
// when the object goes away. Every file is used with the rollback journal and synchronous=FULL, on every file
// system: clerks share a set from PCs that cannot know how the others reach it, and a journal mode stored in the
// file (the write-ahead log) would bind every opener, also those that reach it over a network where the log is not
// safe. A file left in the log by an earlier version is switched back by the first opener that finds itself alone,
// else by the last one to close it; until then it is used as it is.
class SqliteFile {
public:
    // Opens an existing file read-write; a missing file is an error (sql::Error), never a new empty database.
    static SqliteFile open(const QString& path);
    // Creates a new file (or opens it when present); used where the system makes files itself.
    static SqliteFile create(const QString& path);
    // Opens an existing file for reading only; nothing is written to the file or beside it (a backup being read).
    static SqliteFile openReadOnly(const QString& path);
    // Opens an existing file to be read: read-only, which reads its schema in about half the time and with a fifth of
    // the memory, except a file an earlier version left in the write-ahead log: read-only, SQLite would make its log
    // and shared-memory files beside it and leave them, so it is opened read-write, which takes it back to the
    // rollback journal (open).
    static SqliteFile openToRead(const QString& path);

    SqliteFile() = default;
    SqliteFile(SqliteFile&& other) noexcept;
    SqliteFile& operator=(SqliteFile&& other) noexcept;
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    QSqlDatabase db() const;
    QString path() const { return m_path; }
    bool isOpen() const { return !m_connection.isEmpty(); }
    void close();

    // How long a connection (and a lock attempt on a file) waits for another program before it reports the file
    // busy: 10 s. Tests shorten it.
    static int busyTimeout();
    static void setBusyTimeout(int milliseconds);
    // How many waits for another program's lock this connection has begun: one per lock attempt that found the
    // file busy, however often it retried.
    int busyWaits() const;
    // What the connection's busy handler keeps: its timeout and the waits it has begun.
    struct BusyWaits {
        int limit = 0; // milliseconds
        std::atomic<int> begun{0};
    };

private:
    enum class Mode { ReadWrite, Create, ReadOnly };
    static SqliteFile openWith(const QString& path, Mode mode);
    QString m_connection;
    QString m_path;
    std::unique_ptr<BusyWaits> m_busy; // the connection's busy handler's, freed after the connection
};

// The URI by which SQLite opens a path that may hold blanks, "#", "?", "%" or Chinese.
QString sqliteUri(const QString& path, bool create);

namespace diskspace {
// Whether the disk holding `path` (or its folder while it does not exist) is full: less room left than a save
// needs. Reading still works there; saving fails.
bool full(const QString& path);
// Bytes an ordinary user may still write there; -1 when unknown.
qint64 available(const QString& path);
// Tests put another measure in place of the file system's; an empty function restores it.
void setProbe(std::function<qint64(const QString&)> probe);
} // namespace diskspace
