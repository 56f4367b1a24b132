#include "sqlitefile.h"

#include "sql.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>
#include <sys/vfs.h>

#include <sqlite3.h>

namespace {
std::atomic<int> connectionCounter{0};

constexpr int busyTimeoutMs = 10000;

// A program waiting for a file that another one writes retries every few milliseconds (SQLite's own timeout sleeps
// up to 100 ms between tries), so that a long batch that pauses briefly after each commit lets it in; it gives up
// after busyTimeoutMs. The time waited follows from the count of tries: 10 at 1 ms, 20 at 2 ms, then 5 ms each.
int retryOften(void*, int count) {
    const int waited = count < 10 ? count : count < 30 ? 10 + 2 * (count - 10) : 50 + 5 * (count - 30);
    if (waited >= busyTimeoutMs)
        return 0;
    sqlite3_sleep(count < 10 ? 1 : count < 30 ? 2 : 5);
    return 1;
}

// The write-ahead log keeps its index in memory shared between the processes of one computer: it is only safe
// where every program that opens the file runs on this computer, that is on a local file system.
bool writeAheadLogAllowed(const QString& path) {
    const QFileInfo info(path);
    return !onNetworkFileSystem(path) && QFileInfo(info.absolutePath()).isWritable() &&
           (!info.exists() || info.isWritable());
}
} // namespace

bool isNetworkFileSystemType(long type) {
    switch (static_cast<unsigned long>(type) & 0xFFFFFFFFUL) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs, network drives mounted through FUSE)
    case 0x73757245UL: // Coda
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x00C36400UL: // Ceph
    case 0x01021997UL: // 9P
    case 0x564CUL:     // NCP
    case 0x01161970UL: // GFS2
    case 0x7461636FUL: // OCFS2
    case 0x0BD00BD0UL: // Lustre
        return true;
    default:
        return false;
    }
}

bool onNetworkFileSystem(const QString& path) {
    struct statfs fs {};
    QFileInfo info(path);
    const QString probe = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    if (::statfs(QFile::encodeName(probe).constData(), &fs) != 0)
        return false;
    return isNetworkFileSystemType(long(fs.f_type));
}

QString sqliteUri(const QString& path, bool create) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/")) +
           (create ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw"));
}

SqliteFile SqliteFile::open(const QString& path) {
    return openWith(path, false);
}

SqliteFile SqliteFile::create(const QString& path) {
    return openWith(path, true);
}

SqliteFile SqliteFile::openWith(const QString& path, bool create) {
    if (!create && !QFileInfo(path).isFile())
        throw sql::Error(QStringLiteral("数据库文件不存在：") + path);
    SqliteFile f;
    f.m_path = path;
    f.m_connection = QStringLiteral("sqlite-%1").arg(++connectionCounter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), f.m_connection);
        db.setDatabaseName(sqliteUri(path, create));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            f.close();
            throw sql::Error(error, QStringLiteral("open ") + path, QStringLiteral("无法打开数据库文件：") + path);
        }
    }
    // An existing empty file is no database: choosing its journal would write a header into it, so it is left as it
    // is and the first read reports the missing tables.
    const bool emptyFile = !create && QFileInfo(path).size() == 0;
    const bool wal = !emptyFile && writeAheadLogAllowed(path);
    try {
        if (!emptyFile)
            sql::exec(f.db(),
                      wal ? QStringLiteral("PRAGMA journal_mode=WAL") : QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (const sql::Error&) {
        // A file that can only be read keeps the journal it has; writing to it fails later with its own message.
        if (QFileInfo(path).isWritable())
            throw;
    }
    const QVariant handle = f.db().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        sqlite3_busy_handler(*static_cast<sqlite3* const*>(handle.constData()), retryOften, nullptr);
    // FULL: a committed document survives a power cut in either journal. The page cache (64 MiB) holds a batch.
    sql::exec(f.db(), QStringLiteral("PRAGMA synchronous=FULL"));
    sql::exec(f.db(), QStringLiteral("PRAGMA cache_size=-65536"));
    return f;
}

SqliteFile::SqliteFile(SqliteFile&& other) noexcept
    : m_connection(std::exchange(other.m_connection, QString())), m_path(std::move(other.m_path)) {}

SqliteFile& SqliteFile::operator=(SqliteFile&& other) noexcept {
    if (this != &other) {
        close();
        m_connection = std::exchange(other.m_connection, QString());
        m_path = std::move(other.m_path);
    }
    return *this;
}

SqliteFile::~SqliteFile() {
    close();
}

QSqlDatabase SqliteFile::db() const {
    return QSqlDatabase::database(m_connection, false);
}

void SqliteFile::close() {
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen()) {
            // Pages still in the write-ahead log go into the file, so that a closed set is one file again (the last
            // connection to close also removes the log). The last one also leaves the file in the rollback journal,
            // as files were before, so that a copy of it opens anywhere, on read-only media too; with other
            // connections open that fails at once and the file stays in the log.
            // Neither waits: a reader or writer elsewhere keeps what it needs and the next close does the rest.
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA busy_timeout=0"));
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}
