#include "sqlitefile.h"

#include "connectionstate.h"
#include "dberror.h"
#include "fileuse.h"
#include "sql.h"
#include "writecounts.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>
#include <map>
#include <mutex>
#include <sys/statvfs.h>

#include <sqlite3.h>

namespace {
std::atomic<int> connectionCounter{0};
std::atomic<int> busyMilliseconds{10000};

// A program waiting for a file that another one writes retries every few milliseconds (SQLite's own timeout sleeps
// up to 100 ms between tries), so that a long batch that pauses briefly after each commit lets it in. It gives up
// after the connection's busy timeout; the time waited follows from the count of tries: 10 at 1 ms, 20 at 2 ms,
// then 5 ms each.
int retryOften(void* waits, int count) {
    auto* w = static_cast<SqliteFile::BusyWaits*>(waits);
    if (count == 0)
        ++w->begun;
    const int waited = count < 10 ? count : count < 30 ? 10 + 2 * (count - 10) : 50 + 5 * (count - 30);
    if (waited >= w->limit)
        return 0;
    sqlite3_sleep(count < 10 ? 1 : count < 30 ? 2 : 5);
    return 1;
}

// Also asks for SQLite's extended result codes, which tell a file deleted under the program from one that is
// read-only.
void retryOftenOn(const QSqlDatabase& db, SqliteFile::BusyWaits* waits) {
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
        sqlite3_extended_result_codes(h, 1);
        sqlite3_busy_handler(h, retryOften, waits);
    }
}

// A file the write-ahead log was chosen for (by an earlier version) goes back to the rollback journal. That needs
// the file to itself: while another program has it open in the log, the switch fails at once (it never waits) and
// the file is used in the log as it is, the last program to close it switching it back.
void leaveWriteAheadLog(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode")) || !q.next() ||
        q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return;
    q.finish();
    q.exec(QStringLiteral("PRAGMA busy_timeout=0"));
    q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    q.finish();
    q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(SqliteFile::busyTimeout()));
}

// Each open connection's use of its file (fileuse::Use), by connection name: it tells the other programs that the
// file is open, from before the connection opens until after it is closed.
std::mutex usesMutex;
std::map<QString, fileuse::Use>& uses() {
    static std::map<QString, fileuse::Use> byConnection;
    return byConnection;
}

void keepUse(const QString& connection, fileuse::Use use) {
    std::lock_guard lock(usesMutex);
    uses()[connection] = std::move(use);
}

void dropUse(const QString& connection) {
    std::lock_guard lock(usesMutex);
    uses().erase(connection);
}
} // namespace

QString sqliteUri(const QString& path, bool create) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/")) +
           (create ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw"));
}

int SqliteFile::busyTimeout() {
    return busyMilliseconds;
}

void SqliteFile::setBusyTimeout(int milliseconds) {
    busyMilliseconds = milliseconds;
}

int SqliteFile::busyWaits() const {
    return m_busy ? m_busy->begun.load() : 0;
}

SqliteFile SqliteFile::open(const QString& path) {
    return openWith(path, Mode::ReadWrite);
}

SqliteFile SqliteFile::create(const QString& path) {
    return openWith(path, Mode::Create);
}

SqliteFile SqliteFile::openReadOnly(const QString& path) {
    return openWith(path, Mode::ReadOnly);
}

SqliteFile SqliteFile::openToRead(const QString& path) {
    // The file's header says the write-ahead log where its read and write versions are 2.
    QFile file(path);
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(20) : QByteArray();
    const bool writeAheadLog = header.size() == 20 && header.startsWith(QByteArrayLiteral("SQLite format 3\0")) &&
                               (header.at(18) == 2 || header.at(19) == 2);
    return openWith(path, writeAheadLog ? Mode::ReadWrite : Mode::ReadOnly);
}

SqliteFile SqliteFile::openWith(const QString& path, Mode mode) {
    if (mode != Mode::Create && !QFileInfo(path).isFile())
        throw sql::Error(QStringLiteral("数据库文件不存在：") + path);
    SqliteFile f;
    f.m_path = path;
    f.m_busy = std::make_unique<BusyWaits>();
    f.m_busy->limit = busyTimeout();
    const bool existed = QFileInfo(path).isFile();
    fileuse::Use use(path);
    if (use.refused())
        throw sql::Error(QStringLiteral("无法打开数据库文件：") + path + QLatin1Char('\n') +
                             dberror::causeText(sql::Error::Cause::Busy),
                         sql::Error::Cause::Busy);
    f.m_connection = QStringLiteral("sqlite-%1").arg(++connectionCounter);
    keepUse(f.m_connection, std::move(use));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), f.m_connection);
        QString uri = sqliteUri(path, mode == Mode::Create);
        if (mode == Mode::ReadOnly)
            uri.replace(QLatin1String("?mode=rw"), QLatin1String("?mode=ro"));
        db.setDatabaseName(uri);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout()));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            f.close();
            throw sql::Error(error, QStringLiteral("open ") + path, QStringLiteral("无法打开数据库文件：") + path);
        }
    }
    if (!existed)
        keepUse(f.m_connection, fileuse::Use(path)); // a file made just now
    if (mode == Mode::ReadOnly) {
        retryOftenOn(f.db(), f.m_busy.get());
        sql::markInUse(f.db());
        return f;
    }
    // The rollback journal is every connection's own default and is not kept in the file: keeping it writes
    // nothing, so a file on a full disk or a read-only medium opens for reading as it is.
    leaveWriteAheadLog(f.db());
    retryOftenOn(f.db(), f.m_busy.get());
    // FULL: a committed document survives a power cut. The page cache (64 MiB) holds a batch.
    sql::exec(f.db(), QStringLiteral("PRAGMA synchronous=FULL"));
    sql::exec(f.db(), QStringLiteral("PRAGMA cache_size=-65536"));
    sql::writecounts::watch(f.db());
    sql::markInUse(f.db());
    return f;
}

SqliteFile::SqliteFile(SqliteFile&& other) noexcept
    : m_connection(std::exchange(other.m_connection, QString())), m_path(std::move(other.m_path)),
      m_busy(std::move(other.m_busy)) {}

SqliteFile& SqliteFile::operator=(SqliteFile&& other) noexcept {
    if (this != &other) {
        close();
        m_connection = std::exchange(other.m_connection, QString());
        m_path = std::move(other.m_path);
        m_busy = std::move(other.m_busy);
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
        sql::dropStatements(db); // freed while their connection is there, and no copy of it left behind
        if (db.isOpen()) {
            // A file still in the write-ahead log (an earlier version's program had it open when this one opened
            // it) goes back to the rollback journal when this is the last connection; the switch moves the log into
            // the file and removes it. With others still open it fails at once and the last of them does it.
            leaveWriteAheadLog(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connection);
    dropUse(m_connection); // only now: SQLite's own locks on the file go with the last descriptor of it
    m_connection.clear();
}

namespace diskspace {
namespace {
// Below this a save of a long document (its journal and the pages it adds) may not fit.
constexpr qint64 neededForASave = 1024 * 1024;

std::mutex probeMutex;
std::function<qint64(const QString&)>& probeSlot() {
    static std::function<qint64(const QString&)> probe;
    return probe;
}

qint64 fileSystemAvailable(const QString& path) {
    const QFileInfo info(path);
    const QString probe = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(probe).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}
} // namespace

qint64 available(const QString& path) {
    std::function<qint64(const QString&)> probe;
    {
        std::lock_guard lock(probeMutex);
        probe = probeSlot();
    }
    return probe ? probe(path) : fileSystemAvailable(path);
}

bool full(const QString& path) {
    const qint64 room = available(path);
    return room >= 0 && room < neededForASave;
}

void setProbe(std::function<qint64(const QString&)> probe) {
    std::lock_guard lock(probeMutex);
    probeSlot() = std::move(probe);
}

} // namespace diskspace
