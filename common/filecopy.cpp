#include "filecopy.h"

#include "dberror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>

namespace filecopy {
namespace {

constexpr int pagesPerStep = 256;

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The short line a clerk reads for the connection's last error; the detail goes to the program's log.
QString lastError(sqlite3* db, const QString& context) {
    const QSqlError error(QString(), db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"),
                          QSqlError::StatementError,
                          db ? QString::number(sqlite3_extended_errcode(db)) : QString::number(SQLITE_NOMEM));
    return dberror::clerkText(error, context);
}

// A connection of the sqlite3 library itself, closed when the object goes away.
class Connection {
public:
    Connection(const QString& path, int flags) {
        const QByteArray name = QFile::encodeName(path);
        m_rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
        if (m_db)
            sqlite3_busy_timeout(m_db, 10000);
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* get() const { return m_db; }
    bool opened() const { return m_rc == SQLITE_OK; }
    bool exec(const char* statement) { return sqlite3_exec(m_db, statement, nullptr, nullptr, nullptr) == SQLITE_OK; }
    qint64 pageSize() {
        qint64 size = 0;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            size = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return size;
    }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_ERROR;
};

QString thisHost() {
    QString host = QSysInfo::machineHostName();
    for (QChar& c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return host.isEmpty() ? QStringLiteral("host") : host;
}

const QRegularExpression& pendingName() {
    static const QRegularExpression re(QStringLiteral("^\\.vorda-(\\d+)@(.*)-[A-Za-z0-9]{6}\\.part$"));
    return re;
}

bool processGone(qint64 pid) {
    return pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

} // namespace

void copy(const QString& source, const QString& target, const Progress& progress) {
    if (!QFileInfo(source).isFile())
        throw Error(QStringLiteral("源文件不存在：") + source);
    // Read-only where the file allows nothing else; SQLite still reads the pages that sit in its write-ahead log.
    Connection from(source, (QFileInfo(source).isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY));
    // The first read takes the read transaction that the whole copy then keeps: one committed state.
    if (!from.opened() || !from.exec("BEGIN") || !from.exec("SELECT count(*) FROM sqlite_master"))
        throw Error(QStringLiteral("无法读取数据库文件：") + source + QStringLiteral(" (") +
                    lastError(from.get(), QStringLiteral("copy from ") + source) + QLatin1Char(')'));
    QFile existing(target);
    if (existing.exists() && !existing.resize(0))
        throw Error(QStringLiteral("无法创建目标文件：") + target + QStringLiteral(" (") + existing.errorString() +
                    ')');
    Connection to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!to.opened())
        throw Error(QStringLiteral("无法创建目标文件：") + target + QStringLiteral(" (") +
                    lastError(to.get(), QStringLiteral("copy to ") + target) + ')');
    // Finished however the copy ends (a progress callback may throw): an unfinished backup keeps both files open.
    std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> guard(
        sqlite3_backup_init(to.get(), "main", from.get(), "main"), &sqlite3_backup_finish);
    sqlite3_backup* backup = guard.get();
    if (!backup)
        throw Error(QStringLiteral("无法复制数据库文件：") + source + QStringLiteral(" (") +
                    lastError(to.get(), QStringLiteral("copy to ") + target) + ')');
    const qint64 pageSize = from.pageSize();
    int rc = SQLITE_OK;
    bool first = true;
    int waits = 0;
    while ((rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waits < 200) {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const qint64 total = sqlite3_backup_pagecount(backup) * pageSize;
            if (first)
                progress(0, total);
            first = false;
            progress(total - sqlite3_backup_remaining(backup) * pageSize, total);
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            ++waits; // the copy's target is busy: give up after about ten seconds, as the busy timeout does
            sqlite3_sleep(50);
        }
    }
    if (rc != SQLITE_DONE)
        throw Error(QStringLiteral("复制数据库文件出错：") + target + QStringLiteral(" (") +
                    lastError(to.get(), QStringLiteral("copy to ") + target) + ')');
    guard.reset();
    // The copy carries the source's journal mode in its header; a copy is a closed file and keeps the rollback
    // journal until a program opens it.
    if (!to.exec("PRAGMA journal_mode=DELETE"))
        throw Error(QStringLiteral("复制数据库文件出错：") + target + QStringLiteral(" (") +
                    lastError(to.get(), QStringLiteral("copy to ") + target) + ')');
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
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    int lastErrno = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString random;
        for (int i = 0; i < 6; ++i)
            random += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        const QString path = QDir(folder).filePath(prefix + random + suffix);
        // 0666: the umask decides, as for any new file of the user.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        lastErrno = errno;
        if (lastErrno != EEXIST)
            break;
    }
    throw Error(QStringLiteral("无法在此路径下创建文件：") + folder + QStringLiteral(" (") +
                QString::fromLocal8Bit(std::strerror(lastErrno)) + ')');
}

void removeJournalFiles(const QString& databasePath) {
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(databasePath + QLatin1String(suffix));
}

PendingFile::PendingFile(const QString& folder) {
    removeStale(folder);
    m_path = createUniqueFile(folder, QStringLiteral(".vorda-%1@%2-").arg(qint64(::getpid())).arg(thisHost()),
                              QStringLiteral(".part"));
}

PendingFile::~PendingFile() {
    if (!m_moved && !m_path.isEmpty()) {
        QFile::remove(m_path);
        removeJournalFiles(m_path); // a pending copy is opened before it is moved (new sets, restores)
    }
}

void PendingFile::moveTo(const QString& target, bool replace) {
    if (replace) {
        // A log left beside the old file would be played into the new one at its next opening.
        removeJournalFiles(target);
        std::error_code ec;
        std::filesystem::rename(fsPath(m_path), fsPath(target), ec);
        if (ec)
            throw Error(QStringLiteral("无法替换文件：") + target + QStringLiteral(" (") +
                        QString::fromStdString(ec.message()) + ')');
    } else if (!QFile::rename(m_path, target)) {
        // QFile never renames onto an existing file.
        throw Error(QStringLiteral("无法生成文件：") + target);
    }
    m_moved = true;
}

int PendingFile::removeStale(const QString& folder) {
    const QDir dir(folder);
    const QString host = thisHost();
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    int removed = 0;
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral(".vorda-*.part")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = pendingName().match(f.fileName());
        bool stale;
        if (!m.hasMatch())
            stale = true; // the naming of earlier versions, which carried no owner
        else if (m.captured(2) == host)
            stale = processGone(m.captured(1).toLongLong());
        else
            stale = f.lastModified().toUTC() < dayAgo; // another computer's copy: no copy takes a day
        if (stale && QFile::remove(f.filePath())) {
            removeJournalFiles(f.filePath());
            ++removed;
        }
    }
    return removed;
}

} // namespace filecopy
