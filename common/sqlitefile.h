#pragma once
#include <QSqlDatabase>
#include <QString>

// An open SQLite database file (account sets, the system database, report.mdb ...). The connection is removed
// when the object goes away. Files on a local file system use the write-ahead log, files on a network file system
// the rollback journal; both with synchronous=FULL. Closing checkpoints the log into the file.
class SqliteFile {
public:
    // Opens an existing file read-write; a missing file is an error (sql::Error), never a new empty database.
    static SqliteFile open(const QString& path);
    // Creates a new file (or opens it when present); used where the system makes files itself.
    static SqliteFile create(const QString& path);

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

private:
    static SqliteFile openWith(const QString& path, bool create);
    QString m_connection;
    QString m_path;
};

// The URI by which SQLite opens a path that may hold blanks, "#", "?", "%" or Chinese.
QString sqliteUri(const QString& path, bool create);

// Whether a statfs file-system type is a network or user-space file system, where SQLite's write-ahead log is not
// safe (NFS, SMB/CIFS, FUSE and the like).
bool isNetworkFileSystemType(long type);
// Whether `path` (or, while it does not exist, its folder) lies on such a file system.
bool onNetworkFileSystem(const QString& path);
