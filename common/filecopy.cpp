#include "filecopy.h"

#include "dberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>
#include <atomic>
#include <filesystem>
#include <system_error>

namespace filecopy {
namespace {

std::atomic<int> readerCounter{0};
constexpr qint64 blockSize = 1 << 20;

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A read transaction on the source file: while it is held no writer can commit, so the bytes stay one database.
class ReadLock {
public:
    explicit ReadLock(const QString& path) : m_connection(QStringLiteral("filecopy-%1").arg(++readerCounter)) {
        QString why;
        bool locked = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
            db.setDatabaseName(QStringLiteral("file:") +
                               QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/")) +
                               QStringLiteral("?mode=ro"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
            if (!db.open()) {
                why = dberror::clerkText(db.lastError(), QStringLiteral("open ") + path);
            } else {
                QSqlQuery q(db);
                if (!q.exec(QStringLiteral("BEGIN"))) {
                    why = dberror::clerkText(q.lastError(), QStringLiteral("read lock on ") + path);
                } else {
                    m_begun = true;
                    // The first read takes the shared lock that the transaction then keeps.
                    locked = q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next();
                    if (!locked)
                        why = dberror::clerkText(q.lastError(), QStringLiteral("read lock on ") + path);
                }
            }
        }
        if (!locked) {
            release();
            throw Error(QStringLiteral("无法读取数据库文件 (") + why + QLatin1Char(')'));
        }
    }
    ~ReadLock() { release(); }

private:
    void release() {
        if (m_connection.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            if (m_begun)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
    }
    QString m_connection;
    bool m_begun = false;
};

} // namespace

void copy(const QString& source, const QString& target, const Progress& progress) {
    if (!QFileInfo(source).isFile())
        throw Error(QStringLiteral("源文件不存在：") + source);
    ReadLock lock(source);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开源文件：") + source + QStringLiteral(" (") + in.errorString() + ')');
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("无法创建目标文件：") + target + QStringLiteral(" (") + out.errorString() + ')');
    const qint64 total = in.size();
    qint64 done = 0;
    if (progress)
        progress(0, total);
    QByteArray buffer(blockSize, Qt::Uninitialized);
    while (done < total) {
        const qint64 read = in.read(buffer.data(), std::min(blockSize, total - done));
        if (read <= 0)
            throw Error(QStringLiteral("读取文件出错：") + source + QStringLiteral(" (") + in.errorString() + ')');
        if (out.write(buffer.constData(), read) != read)
            throw Error(QStringLiteral("写入文件出错：") + target + QStringLiteral(" (") + out.errorString() + ')');
        done += read;
        if (progress)
            progress(done, total);
    }
    if (!out.flush())
        throw Error(QStringLiteral("写入文件出错：") + target + QStringLiteral(" (") + out.errorString() + ')');
    out.close();
    if (out.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("写入文件出错：") + target + QStringLiteral(" (") + out.errorString() + ')');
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

PendingFile::PendingFile(const QString& folder) {
    QTemporaryFile f(QDir(folder).filePath(QStringLiteral(".vorda-XXXXXX.part")));
    f.setAutoRemove(false);
    if (!f.open())
        throw Error(QStringLiteral("无法在此路径下创建文件：") + folder + QStringLiteral(" (") + f.errorString() + ')');
    m_path = f.fileName();
    f.close();
}

PendingFile::~PendingFile() {
    if (!m_moved && !m_path.isEmpty())
        QFile::remove(m_path);
}

void PendingFile::moveTo(const QString& target, bool replace) {
    if (replace) {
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

} // namespace filecopy
