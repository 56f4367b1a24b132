/*
 * Starts a second run of the same test binary as another program that works on the files a test
 * names. OtherProgram starts it filtered to the Child test and passes an order and its arguments
 * through an environment variable. It reads lines marked with a prefix from the child's stdout as
 * reports, and writes lines to its stdin as commands. SavingClerk uses it to check that every save
 * the child commits stays in the file. FullDisk registers a default SQLite VFS that refuses writes
 * to files under one folder, and can also make the disk-space probe report no room there.
 */
#include "otherprogram.h"

#include "common/filecopy.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace testsupport {
namespace {

// The child reads its order and arguments from this variable; when it is empty the Child test
// skips, so an ordinary test run executes no order.
const char* const argumentsVariable = "VORDA_OTHER_PROGRAM";
// The arguments are joined with the unit separator (0x1f), so paths containing spaces or commas
// split back exactly.
const QChar separator(0x1f);
// Only stdout lines that begin with this mark are reports; the child's other output is dropped.
const QByteArray reportMark = "@@ ";

} // namespace

OtherProgram::OtherProgram(const QString& childTest, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(argumentsVariable), arguments.join(separator));
    // The parent's filter variable is dropped so that only the command-line filter picks the
    // child's test.
    env.remove(QStringLiteral("GTEST_FILTER"));
    // The child's temporary files go into this object's own temporary folder, apart from the
    // parent's.
    env.insert(QStringLiteral("TMPDIR"), m_temp.path());
    m_process.setProcessEnvironment(env);
    // Keeping the channels separate keeps stderr out of the stdout stream that reports are parsed
    // from.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=") + childTest, QStringLiteral("--gtest_brief=1")});
    EXPECT_TRUE(m_process.waitForStarted()) << childTest.toStdString();
}

OtherProgram::~OtherProgram() {
    // A child still running when the object goes is killed and waited for, so no process outlives
    // the test.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void OtherProgram::readReports() {
    m_buffer += m_process.readAllStandardOutput();
    m_process.readAllStandardError(); // the child's own test output is not the parent's
    int end;
    // Only complete lines are taken. For example, the buffer "@@ done 1\n@@ do" yields the report
    // "done 1" and keeps "@@ do" until its newline arrives.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (line.startsWith(reportMark))
            m_reports << QString::fromUtf8(line.mid(reportMark.size()));
    }
}

// Returns the text after the prefix in the first unseen report that matches. m_seen moves past
// every report examined, matching or not, so no report is returned twice and skipped reports are
// not looked at again. When ms pass or the child exits first, it records a failure and returns an
// empty string.
QString OtherProgram::waitFor(const QString& prefix, int ms) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        readReports();
        while (m_seen < m_reports.size()) {
            const QString r = m_reports.at(m_seen++);
            if (r.startsWith(prefix))
                return r.mid(prefix.size());
        }
        if (waited.elapsed() > ms || m_process.state() == QProcess::NotRunning)
            break;
        // Waits at most 50 ms for more output, so the deadline and the child's exit are checked
        // that often.
        m_process.waitForReadyRead(50);
    }
    ADD_FAILURE() << "the other program never reported " << prefix.toStdString()
                  << "; reports: " << m_reports.join(" / ").toStdString();
    return QString();
}

QStringList OtherProgram::reports() {
    // A zero-length wait pulls output already in the pipe into QProcess without an event loop.
    m_process.waitForReadyRead(0);
    readReports();
    return m_reports;
}

void OtherProgram::tell(const QString& line) {
    m_process.write(line.toUtf8() + '\n');
    // Blocks until the line is written, because the child may be waiting for it in heard() or
    // checking for it with told().
    m_process.waitForBytesWritten();
}

void OtherProgram::kill() {
    m_process.kill();
    m_process.waitForFinished();
}

int OtherProgram::finish(int ms) {
    const bool ended = m_process.waitForFinished(ms);
    readReports();
    // Returns -1 when the child did not end within ms or did not exit normally; otherwise returns
    // its exit code.
    return ended && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

SavingClerk::SavingClerk(const QString& path, const QString& table, const QString& column)
    : m_program(OtherProgram::clerk(), {QStringLiteral("saves"), path, table, column}), m_table(table),
      m_column(column) {
    // The constructor returns only after the clerk has reported five saves, so saving is already
    // under way when a test goes on.
    m_program.waitFor(QStringLiteral("done 5"));
}

QList<int> SavingClerk::done() {
    QList<int> out;
    for (const QString& r : m_program.reports())
        if (r.startsWith(QLatin1String("done ")))
            out << r.mid(5).toInt();
    return out;
}

void SavingClerk::restoreReturned() {
    // Counts the saves at the call and waits up to 30 s for five more, which shows the clerk can
    // save after the restore. It then tells the clerk to stop and expects exit code 0.
    const qsizetype atRestore = done().size();
    QElapsedTimer waited;
    waited.start();
    while (done().size() < atRestore + 5 && waited.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_GE(done().size(), atRestore + 5) << "the clerk could not save after the restore";
    m_program.tell(QStringLiteral("stop"));
    EXPECT_EQ(m_program.finish(), 0);
}

void SavingClerk::expectEverySaveKept(const QSqlDatabase& db) {
    QSet<int> kept;
    // Each stored value has the form "save-<n>", and mid(5) drops the "save-" part, so "save-12"
    // gives 12.
    for (const QSqlRecord& r :
         sql::rows(db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 LIKE 'save-%'").arg(m_column, m_table)))
        kept << r.value(0).toString().mid(5).toInt();
    const QList<int> reportedDone = done();
    ASSERT_FALSE(reportedDone.isEmpty());
    // Every save the clerk reported done must be in the file; rows it never reported are allowed.
    for (const int n : reportedDone)
        EXPECT_TRUE(kept.contains(n)) << "save " << n;
    for (const QString& r : m_program.reports())
        EXPECT_FALSE(r.startsWith(QLatin1String("failed "))) << r.toStdString();
}

QStringList childArguments() {
    const QString all = qEnvironmentVariable(argumentsVariable);
    // An empty variable means this process is not a child, so it returns no arguments.
    return all.isEmpty() ? QStringList() : all.split(separator);
}

void report(const QString& line) {
    const QByteArray out = reportMark + line.toUtf8() + '\n';
    // The line is written and flushed at once, so the parent sees it without waiting for stdout's
    // buffer to fill.
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
}

QString heard() {
    std::string line;
    // End of input gives an empty string, so a child waiting here also stops when the parent's
    // side of the pipe closes.
    if (!std::getline(std::cin, line))
        return QString();
    return QString::fromStdString(line);
}

bool told() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    // Checks without blocking. It is true when a line is waiting or the writer hung up, so either
    // "stop" or the parent's end stops the saving loop; the line itself is not read.
    return ::poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP));
}

// ---- The other program's orders ----

namespace {

// Drives SQLite directly, without the sql wrapper. A failed statement is recorded as a test
// failure and does not throw.
void execRaw(sqlite3* db, const QString& statement) {
    if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        ADD_FAILURE() << statement.toStdString() << ": " << sqlite3_errmsg(db);
}

} // namespace

// What another program does on the files a test names (see OtherProgram::clerk).
TEST(OtherProgram, Child) {
    const QStringList args = childArguments();
    if (args.isEmpty())
        GTEST_SKIP() << "run by the tests of programs sharing a file";
    const QString order = args.at(0);
    if (order == "saves") {
        // A clerk saving every 20 ms, one row (`column` = "save-<n>") per save, until told to stop.
        SqliteFile f = SqliteFile::open(args.at(1));
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(args.at(2), args.at(3));
        // Each save is its own transaction. A failed save is reported with its number and error
        // text, and the loop goes on with the next number.
        for (int n = 1; !told(); ++n) {
            try {
                sql::Transaction tx(f.db());
                sql::exec(f.db(), insert, {QStringLiteral("save-%1").arg(n)});
                tx.commit();
                report(QStringLiteral("done %1").arg(n));
            } catch (const sql::Error& e) {
                report(QStringLiteral("failed %1 %2").arg(n).arg(e.text()));
            }
            QThread::msleep(20);
        }
    } else if (order == "holds") {
        // A clerk in the middle of a save, until told.
        SqliteFile f = SqliteFile::open(args.at(1));
        // BEGIN IMMEDIATE takes the write lock at once, so other writers wait or fail until the
        // rollback after the parent speaks.
        sql::exec(f.db(), "BEGIN IMMEDIATE");
        report("holding");
        heard();
        sql::exec(f.db(), "ROLLBACK");
    } else if (order == "idle") {
        // A clerk with the set open, doing nothing, until told.
        SqliteFile f = SqliteFile::open(args.at(1));
        report("open");
        heard();
    } else if (order == "pending") {
        // A copy into `folder` under way, until told.
        filecopy::PendingFile pending(args.at(1));
        report("pending " + pending.path());
        heard();
    } else if (order == "dies") {
        // A clerk whose long save has begun to write into the file: killed now, it leaves a hot journal.
        SqliteFile f = SqliteFile::open(args.at(1));
        // A ten-page cache makes SQLite spill changed pages into the database file while the
        // transaction is still open.
        sql::exec(f.db(), "PRAGMA cache_size=10");
        sql::exec(f.db(), "BEGIN IMMEDIATE");
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(args.at(2), args.at(3));
        // 400 rows of about 400 bytes of text each.
        for (int i = 0; i < 400; ++i)
            sql::exec(f.db(), insert, {QStringLiteral("half-saved %1 ").arg(i) + QString(400, QLatin1Char('x'))});
        report("writing");
        heard();
    } else if (order == "previous") {
        // The previous version's program, which kept the file in the write-ahead log: its commits sit in the log.
        sqlite3* db = nullptr;
        // Opens read-write without creating the file, so a wrong path fails here instead of making
        // a new database.
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(args.at(1)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        // Waits up to 10 s for locks held by other connections before a statement fails as busy.
        sqlite3_busy_timeout(db, 10000);
        execRaw(db, "PRAGMA journal_mode=WAL");
        // Turning off automatic checkpoints keeps the 20 commits in the write-ahead log instead of
        // copying them into the database file.
        execRaw(db, "PRAGMA wal_autocheckpoint=0");
        for (int i = 0; i < 20; ++i)
            execRaw(db,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES ('in the log %3')").arg(args.at(2), args.at(3)).arg(i));
        report("writing");
        heard();
        sqlite3_close(db);
    }
}

// ---- The full disk ----

namespace {

// The disk's folder while a FullDisk lives; empty otherwise. Files opened meanwhile ask at every write.
std::mutex fullMutex;
QByteArray fullFolder;
// Counts writes and shared-memory growths refused since the last FullDisk was made.
std::atomic<int> refused{0};

// Prefix test against the folder plus '/': "/tmp/a/x.db" matches "/tmp/a/" but "/tmp/ab/x.db" does
// not. A null name is never on the full disk. The mutex guards fullFolder, which a FullDisk sets
// and clears while files may be writing.
bool onFullDisk(const char* name) {
    if (!name)
        return false;
    std::lock_guard lock(fullMutex);
    return !fullFolder.isEmpty() && std::strncmp(name, fullFolder.constData(), size_t(fullFolder.size())) == 0;
}

// The default VFS found by the first FullDisk; fullVfs is a copy of it with only the name, size,
// open and link changed.
sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs fullVfs;

// A file of the real file system whose writes a full disk refuses.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    const char* name;
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f)->real;
}

int shimClose(sqlite3_file* f) {
    return real(f)->pMethods->xClose(real(f));
}
int shimRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int shimWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // Writes under the full folder fail with SQLITE_FULL and are counted; every other call passes
    // to the real file unchanged.
    if (onFullDisk(reinterpret_cast<ShimFile*>(f)->name)) {
        ++refused;
        return SQLITE_FULL;
    }
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int shimSync(sqlite3_file* f, int flags) {
    return real(f)->pMethods->xSync(real(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int shimLock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int shimUnlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int shimSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int shimDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int shimShmMap(sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
    // The shared memory of the write-ahead log is a file beside the database that has to grow.
    if (extend && onFullDisk(reinterpret_cast<ShimFile*>(f)->name)) {
        ++refused;
        // Only growth (extend) is refused; mapping regions that already exist still works.
        return SQLITE_IOERR_SHMSIZE;
    }
    return real(f)->pMethods->xShmMap(real(f), page, pageSize, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int shimFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return real(f)->pMethods->xUnfetch(real(f), offset, page);
}

// Version 3 declares every entry up to xFetch and xUnfetch present; each one forwards to the real
// file.
const sqlite3_io_methods shimMethods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

// SQLite allocates szOsFile bytes. The ShimFile fills the start and the real file object the rest
// (f + 1). pMethods stays null when the real open fails, so SQLite does not call xClose on a file
// that never opened.
int shimOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<ShimFile*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->name = name;
    const int rc = realVfs->xOpen(realVfs, name, f->real, flags, outFlags);
    f->base.pMethods = rc == SQLITE_OK && f->real->pMethods ? &shimMethods : nullptr;
    return rc;
}

} // namespace

FullDisk::FullDisk(const QString& folder, bool measured) : m_measured(measured) {
    {
        std::lock_guard lock(fullMutex);
        // Made absolute with a trailing '/', so onFullDisk matches only this folder and what lies
        // under it.
        fullFolder = QFile::encodeName(QFileInfo(folder).absoluteFilePath()) + '/';
    }
    refused = 0;
    // The VFS copy is made once; every later FullDisk registers the same struct again.
    if (!realVfs) {
        realVfs = sqlite3_vfs_find(nullptr);
        fullVfs = *realVfs;
        fullVfs.zName = "vorda-test-full-disk";
        // Leaves room for the ShimFile followed by the real VFS's own file object.
        fullVfs.szOsFile = int(sizeof(ShimFile)) + realVfs->szOsFile;
        fullVfs.xOpen = shimOpen;
        fullVfs.pNext = nullptr;
    }
    // Registering it as the default means connections opened from now on use the shim; connections
    // opened earlier keep the VFS they opened with.
    sqlite3_vfs_register(&fullVfs, 1);
    // When not measured, space is not probed at all; the disk shows as full only when a write is
    // attempted.
    if (!measured)
        return;
    const QString root = QString::fromLocal8Bit(fullFolder);
    diskspace::setProbe([root](const QString& path) -> qint64 {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        // Reports 0 free bytes for any path under the folder and 2^40 bytes (1 TiB) anywhere else.
        return absolute.startsWith(root) ? 0 : qint64(1) << 40;
    });
}

// Restores the probe and the real default VFS. Clearing the folder lets shim files that are still
// open write normally again, since onFullDisk is false for an empty folder.
FullDisk::~FullDisk() {
    if (m_measured)
        diskspace::setProbe({});
    sqlite3_vfs_unregister(&fullVfs);
    sqlite3_vfs_register(realVfs, 1);
    std::lock_guard lock(fullMutex);
    fullFolder.clear();
}

// The number of writes refused since this FullDisk was made.
int FullDisk::refusedWrites() const {
    return refused;
}

} // namespace testsupport
