#include "sqlitefile.h"

#include "sql.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <atomic>

namespace {
std::atomic<int> connectionCounter{0};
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
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            f.close();
            throw sql::Error(error, QStringLiteral("open ") + path, QStringLiteral("无法打开数据库文件：") + path);
        }
    }
    sql::exec(f.db(), QStringLiteral("PRAGMA journal_mode=DELETE"));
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
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}
