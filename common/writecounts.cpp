#include "writecounts.h"

#include "binding.h"
#include "dberror.h"
#include "driver.h"
#include "statements.h"

#include <QObject>
#include <QPointer>
#include <QSqlDriver>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace sql::writecounts {
namespace {

// What a watched connection knows of its writes. A child of the connection's driver, so it goes with the connection;
// the hooks hold its address, and the connection (closed before its driver goes) calls them no more.
class WriteLog : public QObject {
public:
    explicit WriteLog(QObject* driver) : QObject(driver) {}
    std::vector<std::string> written; // the tables the open transaction wrote, as SQLite names them
    std::string last;                 // the one written last: most rows follow the one before into its table
    std::optional<quint32> counterAtBegin;
};

WriteLog* logOf(const QSqlDriver* driver) {
    if (!driver)
        return nullptr;
    thread_local const QSqlDriver* lastDriver = nullptr;
    thread_local QPointer<WriteLog> lastLog;
    if (driver == lastDriver && lastLog && lastLog->parent() == driver)
        return lastLog.data();
    for (QObject* child : driver->children())
        if (auto* log = dynamic_cast<WriteLog*>(child)) {
            lastDriver = driver;
            lastLog = log;
            return log;
        }
    return nullptr;
}

bool isMain(const char* database) {
    return database && std::strcmp(database, "main") == 0;
}

// A row written: its table noted once per transaction.
void noteWrite(void* arg, int, const char* database, const char* table, sqlite3_int64) {
    auto* log = static_cast<WriteLog*>(arg);
    if (!table || log->last == table || !isMain(database))
        return;
    log->last = table;
    for (const std::string& t : log->written)
        if (t == table)
            return;
    log->written.emplace_back(table);
}

// The transaction ended, committed or not: what it wrote is forgotten.
int committed(void* arg) {
    auto* log = static_cast<WriteLog*>(arg);
    log->written.clear();
    log->last.clear();
    return 0;
}

void rolledBack(void* arg) {
    committed(arg);
}

// A delete of every row of a table is done row by row (SQLite would otherwise drop its pages whole and tell the
// update hook nothing), except in the tables whose writes are not counted. A table being dropped is asked about as
// deleted right after its drop, and is let go (told to ignore it, SQLite would keep the table).
int authorize(void*, int action, const char* table, const char*, const char* database, const char*) {
    thread_local std::string dropping;
    if (action == SQLITE_DROP_TABLE || action == SQLITE_DROP_TEMP_TABLE) {
        dropping = table ? table : "";
        return SQLITE_OK;
    }
    const bool dropped = action == SQLITE_DELETE && table && dropping == table;
    dropping.clear();
    if (action == SQLITE_DELETE && !dropped && table && isMain(database) && std::strncmp(table, "sqlite_", 7) != 0 &&
        !scratch(QString::fromUtf8(table)))
        return SQLITE_IGNORE;
    return SQLITE_OK;
}

bool setCounts(sqlite3* h) {
    static const QByteArray name = kChangeCounts.toUtf8();
    return sqlite3_table_column_metadata(h, "main", name.constData(), "cs", nullptr, nullptr, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
}

bool sameName(QByteArrayView stored, const std::string& written) {
    return QByteArrayView(written.data(), qsizetype(written.size())).compare(stored, Qt::CaseInsensitive) == 0;
}

// Adds one to the counts of the tables the transaction wrote, and keeps the change counter the commit will leave.
void count(const QSqlDatabase& db, const WriteLog& log) {
    const quint32 before = *log.counterAtBegin;
    qint64 countedId = -1, uncountedId = -1, countedAt = -1;
    QVariantList ids;
    static const QByteArray countedName = kCountedCommit.toUtf8(), uncountedName = kUncountedCommits.toUtf8();
    Statement(db, QStringLiteral("SELECT id, bm, cs FROM %1").arg(kChangeCounts)).each([&](const Row& r) {
        const QByteArrayView name = r.utf8(1);
        if (name == countedName) {
            countedId = r.integer(0);
            countedAt = r.isNull(2) ? -1 : r.integer(2);
            return;
        }
        if (name == uncountedName) {
            uncountedId = r.integer(0);
            return;
        }
        for (const std::string& t : log.written)
            if (sameName(name, t)) {
                ids << r.integer(0);
                break;
            }
    });
    if (countedId < 0 || uncountedId < 0)
        return; // counts of an earlier form: the next opening for writing brings them to this one
    // The commit moves the counter by one. A counter the last counted commit did not leave means commits went
    // uncounted since: readers are told for good.
    const QVariantList head{countedId, qint64(before) + 1, uncountedId, countedAt == qint64(before) ? 0 : 1};
    Statement(db, QStringLiteral("UPDATE %1 SET cs = CASE id WHEN ? THEN ? WHEN ? THEN ifnull(cs, 0) + ? "
                                 "ELSE ifnull(cs, 0) + 1 END WHERE id IN (?, ?%2)")
                      .arg(kChangeCounts, QString(QStringLiteral(", ?")).repeated(int(ids.size()))))
        .run(head + QVariantList{countedId, uncountedId} + ids);
}

} // namespace

bool scratch(const QString& table) {
    static const QStringList tables{QStringLiteral("打印内容表"),     QStringLiteral("打印初始表"),
                                    QStringLiteral("日期表"),         QStringLiteral("bxb"),
                                    QStringLiteral("物品流向信息表"), QStringLiteral("物品流向信息表1"),
                                    QStringLiteral("jylc"),           QStringLiteral("警戒线信息表")};
    return tables.contains(table, Qt::CaseInsensitive);
}

void watch(const QSqlDatabase& db) {
    sqlite3* h = binding::sqliteOf(db);
    if (!h || logOf(db.driver()))
        return;
    auto* log = new WriteLog(db.driver());
    sqlite3_update_hook(h, noteWrite, log);
    sqlite3_commit_hook(h, committed, log);
    sqlite3_rollback_hook(h, rolledBack, log);
    sqlite3_set_authorizer(h, authorize, nullptr);
}

std::optional<quint32> fileCounter(sqlite3* h) {
    sqlite3_file* file = nullptr;
    if (!h || sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return std::nullopt;
    unsigned char b[10]; // bytes 18 to 27 of the header
    if (file->pMethods->xRead(file, b, sizeof b, 18) != SQLITE_OK)
        return std::nullopt;
    if (b[0] == 2 || b[1] == 2) // the write-ahead log: commits leave the header as it is
        return std::nullopt;
    return quint32(b[6]) << 24 | quint32(b[7]) << 16 | quint32(b[8]) << 8 | quint32(b[9]);
}

void begun(const QSqlDatabase& db) {
    if (WriteLog* log = logOf(db.driver()))
        log->counterAtBegin = fileCounter(binding::sqliteOf(db));
}

void beforeCommit(const QSqlDatabase& db) {
    WriteLog* log = logOf(db.driver());
    if (!log || log->written.empty() || !log->counterAtBegin)
        return;
    sqlite3* h = binding::sqliteOf(db);
    if (!h || !setCounts(h))
        return;
    try {
        count(db, *log);
    } catch (const Error& e) {
        dberror::log(QStringLiteral("a commit left uncounted: ") + e.text());
    }
}

bool wantsTransaction(const QSqlDatabase& db) {
    if (!logOf(db.driver()))
        return false;
    // Whether the set counts is not asked here: the connection may not have read yet that another program added
    // the counts. The transaction's commit asks, after the write has read the file afresh.
    sqlite3* h = binding::sqliteOf(db);
    return h && sqlite3_get_autocommit(h);
}

} // namespace sql::writecounts
