#include "filecopy.h"

#include "binding.h"
#include "dberror.h"
#include "fileuse.h"
#include "sql.h"
#include "sqlitefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace filecopy {
namespace {

constexpr int pagesPerStep = 256;

const QString pendingPrefix = QStringLiteral(".vorda-");
const QString pendingSuffix = QStringLiteral(".part");
// A pending file is made under this suffix and takes its pending name only once its lock is held.
const QString unlockedSuffix = QStringLiteral(".new");

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The short line a clerk reads for the connection's last error; the detail goes to the program's log.
QString lastError(sqlite3* db, const QString& context) {
    const QSqlError error(QString(), db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"),
                          QSqlError::StatementError,
                          db ? QString::number(sqlite3_extended_errcode(db)) : QString::number(SQLITE_NOMEM));
    return dberror::clerkText(error, context);
}

// The same for a result code that a backup step gave (the backup leaves no error on the connection for a busy
// file).
QString resultText(int rc, const QString& context) {
    const QSqlError error(QString(), QString::fromUtf8(sqlite3_errstr(rc)), QSqlError::StatementError,
                          QString::number(rc));
    return dberror::clerkText(error, context);
}

// Why a file in the way of a new one is not replaced.
QString occupiedText() {
    return QStringLiteral("此路径下已有同名文件，为免覆盖而未替换它");
}

// The file of an open SQLite connection.
QString databaseFile(const QSqlDatabase& db) {
    sqlite3* h = sql::binding::sqliteOf(db);
    const char* name = h ? sqlite3_db_filename(h, "main") : nullptr;
    return name ? QFile::decodeName(name) : QString();
}

bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// A connection of the sqlite3 library itself, closed when the object goes away. It tells the other programs that
// the file is in use unless the caller holds the file otherwise (`use` false: a claim).
class Connection {
public:
    Connection(const QString& path, int flags, bool use = true) {
        if (use)
            m_use = fileuse::Use(path);
        if (m_use.refused()) {
            m_rc = SQLITE_BUSY;
            return;
        }
        m_rc = sqlite3_open_v2(native(path).constData(), &m_db, flags, nullptr);
        if (m_db) {
            sqlite3_extended_result_codes(m_db, 1);
            sqlite3_busy_timeout(m_db, SqliteFile::busyTimeout());
        }
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    // Another program kept the file claimed for the busy timeout.
    bool refused() const { return m_use.refused(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* get() const { return m_db; }
    sqlite3* release() { return std::exchange(m_db, nullptr); }
    bool opened() const { return m_rc == SQLITE_OK; }
    int exec(const char* statement) { return sqlite3_exec(m_db, statement, nullptr, nullptr, nullptr); }
    // The first column of the first row as text; empty when there is none or the statement fails.
    QString text(const char* statement) {
        QString out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, statement, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

private:
    fileuse::Use m_use; // released after the connection is closed
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_ERROR;
};

QString busyText() {
    return dberror::causeText(sql::Error::Cause::Busy);
}

// The source of a copy, read under one read transaction for the whole copy: one committed state.
std::unique_ptr<Connection> openSource(const QString& source) {
    if (!QFileInfo(source).isFile())
        throw Error(QStringLiteral("源文件不存在：") + source);
    // Read-only where the file allows nothing else.
    auto from = std::make_unique<Connection>(source, QFileInfo(source).isWritable() ? SQLITE_OPEN_READWRITE
                                                                                    : SQLITE_OPEN_READONLY);
    if (from->refused())
        throw Error(busyText());
    if (!from->opened() || from->exec("BEGIN") != SQLITE_OK ||
        from->exec("SELECT count(*) FROM sqlite_master") != SQLITE_OK)
        throw Error(QStringLiteral("无法读取数据库文件：") + source + QStringLiteral(" (") +
                    lastError(from->get(), QStringLiteral("copy from ") + source) + QLatin1Char(')'));
    return from;
}

// Copies every page of `from` into `to` a block at a time. The destination is locked at the first step (its busy
// handler waits for another program's work) and stays locked until the last, which commits it. Returns SQLite's
// result: SQLITE_DONE when the copy is whole.
int backupPages(Connection& from, Connection& to, const Progress& progress) {
    // Finished however the copy ends (a progress callback may throw): an unfinished backup keeps both files open.
    std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> guard(
        sqlite3_backup_init(to.get(), "main", from.get(), "main"), &sqlite3_backup_finish);
    sqlite3_backup* backup = guard.get();
    if (!backup)
        return sqlite3_extended_errcode(to.get());
    qint64 pageSize = from.text("PRAGMA page_size").toLongLong();
    int rc = SQLITE_OK;
    bool first = true;
    while (rc == SQLITE_OK) {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const qint64 total = sqlite3_backup_pagecount(backup) * pageSize;
            if (first)
                progress(0, total);
            first = false;
            progress(total - sqlite3_backup_remaining(backup) * pageSize, total);
        }
    }
    const int finished = sqlite3_backup_finish(guard.release());
    return rc == SQLITE_DONE ? (finished == SQLITE_OK ? SQLITE_DONE : finished) : rc;
}

// A name of six random letters and digits.
QString randomPart() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < 6; ++i)
        random += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return random;
}

// The lock by which a pending file's owner says it is at work: a lock of the open file itself (not of the
// process, so SQLite closing its own descriptor of the file in this process leaves it alone) on a byte far beyond
// the data, so that a share enforcing byte-range locks never refuses SQLite's own writes to the copy.
bool lockOwnership(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = fileuse::pendingByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Renames `from` to `to` unless a file is at `to`, in one step where the file system offers one. False with errno.
bool placeWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray f = native(from), t = native(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // Network shares without the exclusive rename: a hard link fails where a file is.
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Neither: the best such a file system allows.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        errno = EEXIST;
        return false;
    }
    return ::rename(f.constData(), t.constData()) == 0;
}

// A copy of `source` placed at `target`: made beside it as a pending file, then moved there. `overJunk`: the file
// at `target` is no database and goes once the copy is whole.
void placeCopy(const QString& source, const QString& target, const Progress& progress, bool overJunk) {
    PendingFile pending(QFileInfo(target).absolutePath());
    copy(source, pending.path(), progress);
    if (overJunk && !removeDatabase(target))
        throw Error(QStringLiteral("无法替换文件：") + target);
    pending.moveTo(target);
}

} // namespace

QString reason(const std::exception& failure) {
    if (const auto* e = dynamic_cast<const Error*>(&failure))
        return e->text();
    if (const auto* e = dynamic_cast<const sql::Error*>(&failure))
        return e->text();
    return QString();
}

void copy(const QString& source, const QString& target, const Progress& progress) {
    const std::unique_ptr<Connection> from = openSource(source);
    QFile existing(target);
    if (existing.exists() && !existing.resize(0))
        throw Error(QStringLiteral("无法创建目标文件：") + target + QStringLiteral(" (") + existing.errorString() +
                    ')');
    Connection to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!to.opened())
        throw Error(QStringLiteral("无法创建目标文件：") + target + QStringLiteral(" (") +
                    lastError(to.get(), QStringLiteral("copy to ") + target) + ')');
    const int rc = backupPages(*from, to, progress);
    if (rc != SQLITE_DONE)
        throw Error(QStringLiteral("复制数据库文件出错：") + target + QStringLiteral(" (") +
                    resultText(rc, QStringLiteral("copy to ") + target) + ')');
    // A source that an earlier version left in the write-ahead log passes that mode on in its header.
    if (to.exec("PRAGMA journal_mode=DELETE") != SQLITE_OK)
        throw Error(QStringLiteral("复制数据库文件出错：") + target + QStringLiteral(" (") +
                    lastError(to.get(), QStringLiteral("copy to ") + target) + ')');
}

void restore(const QString& source, const QString& target, const Progress& progress) {
    if (!QFileInfo(target).exists()) {
        placeCopy(source, target, progress, false);
        return;
    }
    const QString canonical = QFileInfo(source).canonicalFilePath();
    if (!canonical.isEmpty() && canonical == QFileInfo(target).canonicalFilePath())
        throw Error(QStringLiteral("备份文件就是要恢复的文件：") + target);
    // No other program may have the set open: its windows would go on from figures that are no longer there.
    const fileuse::Claim claim(target);
    if (claim.refused())
        throw Error(busyText());
    {
        const std::unique_ptr<Connection> from = openSource(source);
        const QString check = from->text("PRAGMA quick_check");
        if (check != QLatin1String("ok"))
            throw Error(QStringLiteral("备份文件已损坏：") + source + QStringLiteral(" (") + check.left(200) + ')');
        Connection to(target, SQLITE_OPEN_READWRITE, false);
        if (!to.opened())
            throw Error(QStringLiteral("无法打开数据库文件：") + target + QStringLiteral(" (") +
                        lastError(to.get(), QStringLiteral("restore into ") + target) + ')');
        const int rc = backupPages(*from, to, progress);
        if (rc == SQLITE_DONE)
            return;
        if ((rc & 0xff) != SQLITE_NOTADB) {
            const QString why = resultText(rc, QStringLiteral("restore into ") + target);
            if (isBusy(rc))
                throw Error(why);
            throw Error(QStringLiteral("恢复数据库文件出错：") + target + QStringLiteral(" (") + why + ')');
        }
    }
    placeCopy(source, target, progress, true);
}

bool isPlainFileName(const QString& name) {
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

QString mdbPath(const QString& folder, const QString& name) {
    QString joined = folder;
    if (!joined.endsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    return joined + name + QStringLiteral(".mdb");
}

QString createUniqueFile(const QString& folder, const QString& prefix, const QString& suffix) {
    int lastErrno = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(folder).filePath(prefix + randomPart() + suffix);
        // 0666: the umask decides, as for any new file of the user.
        const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        lastErrno = errno;
        if (lastErrno != EEXIST)
            break;
    }
    throw Error(QStringLiteral("无法在此路径下创建文件：") + folder + QStringLiteral(" (") + errnoText(lastErrno) +
                ')');
}

void removeJournalFiles(const QString& databasePath) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(databasePath + QLatin1String(suffix));
}

FileClaim::FileClaim(const QString& path) : m_path(path), m_original(path) {
    if (!QFileInfo(path).isFile())
        return;
    m_claim = std::make_unique<fileuse::Claim>(path);
    if (m_claim->refused())
        throw Error(busyText());
    Connection db(path, SQLITE_OPEN_READWRITE, false);
    if (!db.opened())
        return; // a file no program can open for writing either
    // Out of the write-ahead log first: that needs every other program to have closed the file, and the switch
    // does not wait by itself.
    QElapsedTimer waited;
    waited.start();
    int rc = SQLITE_OK;
    while (isBusy(rc = db.exec("PRAGMA journal_mode=DELETE")) && waited.elapsed() < SqliteFile::busyTimeout())
        sqlite3_sleep(50);
    if (rc == SQLITE_OK)
        rc = db.exec("BEGIN EXCLUSIVE");
    if (isBusy(rc))
        throw Error(lastError(db.get(), QStringLiteral("claim ") + path));
    if (rc == SQLITE_OK)
        m_db = db.release();
    // Anything else: no database (no program holds it as one), or a file that cannot be written.
}

FileClaim::~FileClaim() {
    if (m_db) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

bool FileClaim::setAside() {
    if (!m_claim || m_path != m_original || !QFileInfo(m_path).isFile())
        return false;
    m_claim->markPending();
    const QDir dir = QFileInfo(m_path).absoluteDir();
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const QString pending = dir.filePath(pendingPrefix + randomPart() + pendingSuffix);
        if (placeWithoutReplacing(m_path, pending)) {
            m_path = pending;
            return true;
        }
        error = errno;
    }
    throw Error(QStringLiteral("无法删除文件：") + m_original + QStringLiteral(" (") + errnoText(error) + ')');
}

void FileClaim::putBack() {
    if (m_path != m_original && placeWithoutReplacing(m_path, m_original))
        m_path = m_original;
}

bool FileClaim::removeFile() {
    if (::unlink(native(m_path).constData()) != 0 && errno != ENOENT)
        return false;
    removeJournalFiles(m_path);
    removeJournalFiles(m_original);
    return true;
}

bool removeDatabase(const QString& path) {
    return FileClaim(path).removeFile();
}

PendingFile::PendingFile(const QString& folder) {
    removeStale(folder);
    const QDir dir(folder);
    int lastErrno = 0;
    for (int attempt = 0; attempt < 100 && m_path.isEmpty(); ++attempt) {
        const QString random = randomPart();
        const QString unlocked = dir.filePath(pendingPrefix + random + unlockedSuffix);
        // 0666: the umask decides, as for any new file of the user.
        const int fd = ::open(native(unlocked).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            lastErrno = errno;
            if (lastErrno == EEXIST)
                continue;
            break;
        }
        // A file system without locks keeps the file unlocked: then no other copy takes it for stale either.
        lockOwnership(fd, F_WRLCK);
        const QString pending = dir.filePath(pendingPrefix + random + pendingSuffix);
        if (placeWithoutReplacing(unlocked, pending)) {
            m_fd = fd;
            m_path = pending;
            return;
        }
        lastErrno = errno;
        ::unlink(native(unlocked).constData());
        ::close(fd);
        if (lastErrno != EEXIST)
            break;
    }
    throw Error(QStringLiteral("无法在此路径下创建文件：") + folder + QStringLiteral(" (") + errnoText(lastErrno) +
                ')');
}

PendingFile::~PendingFile() {
    if (!m_moved && !m_path.isEmpty()) {
        // Removed while still locked, so no other copy takes it meanwhile.
        ::unlink(native(m_path).constData());
        removeJournalFiles(m_path); // a pending copy is opened before it is moved (new sets)
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

void PendingFile::moveTo(const QString& target) {
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        throw Error(QStringLiteral("无法生成文件：") + target + QStringLiteral(" (") + occupiedText() + ')');
    // What a file that was at this path left behind would be played into the new one at its first opening.
    removeJournalFiles(target);
    if (!placeWithoutReplacing(m_path, target))
        throw Error(QStringLiteral("无法生成文件：") + target + QStringLiteral(" (") +
                    (errno == EEXIST ? occupiedText() : errnoText(errno)) + ')');
    m_moved = true;
    ::close(std::exchange(m_fd, -1));
}

void PendingFile::placeListed(const QSqlDatabase& db, const QString& target, const std::function<void()>& list,
                              const std::function<void()>& unlist) {
    const fileuse::Turn turn(databaseFile(db), QFileInfo(target).absoluteFilePath());
    if (turn.refused())
        throw Error(busyText());
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        throw Error(QStringLiteral("无法生成文件：") + target + QStringLiteral(" (") + occupiedText() + ')');
    {
        sql::Transaction tx(db);
        list();
        tx.commit();
    }
    try {
        moveTo(target);
    } catch (...) {
        try {
            unlist();
        } catch (const std::exception& e) {
            qWarning("a row of a file not made stays listed: %s", e.what());
        }
        throw;
    }
}

int PendingFile::removeStale(const QString& folder) {
    const QDir dir(folder);
    const QDateTime minuteAgo = QDateTime::currentDateTimeUtc().addSecs(-60);
    int removed = 0;
    const QStringList patterns{pendingPrefix + QLatin1Char('*') + pendingSuffix,
                               pendingPrefix + QLatin1Char('*') + unlockedSuffix};
    for (const QFileInfo& f : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System)) {
        // A file still under its first name may not be locked yet; one that stayed so for a minute was left by a
        // program ended in between.
        if (f.fileName().endsWith(unlockedSuffix) && f.lastModified().toUTC() > minuteAgo)
            continue;
        const int fd = ::open(native(f.filePath()).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (lockOwnership(fd, F_RDLCK) && ::unlink(native(f.filePath()).constData()) == 0) {
            removeJournalFiles(f.filePath());
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

} // namespace filecopy
