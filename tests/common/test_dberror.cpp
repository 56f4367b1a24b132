/*
 * Tests how database failures become sql::Error values. Each error is given a cause, shown as the
 * fixed sentence for that cause (or as the database's own short line for other causes), and logged
 * together with its statement under the program folder's data directory. Real failures are
 * provoked on SQLite files (a held write lock, read-only opens and folders, a full disk) and on a
 * PostgreSQL server (a terminated backend, a lock timeout). Classification is also tested on
 * hand-built QSqlError values. Further tests cover cutting long typed text to one short line by
 * characters, and rotating the log.
 */
#include "common/dberror.h"
#include "common/paths.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Cause = sql::Error::Cause;

// A missing or unreadable file reads as empty text, so a contains() check fails instead of
// throwing.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The error a statement raises, which the test expects to fail.
sql::Error failure(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {}) {
    // Only sql::Error is caught; any other exception propagates to the test.
    try {
        sql::exec(db, statement, values);
    } catch (const sql::Error& e) {
        return e;
    }
    // When the statement succeeds, a non-fatal failure is recorded and an empty error is returned,
    // so the caller's checks still run and report the mismatch.
    ADD_FAILURE() << "statement did not fail: " << statement.toStdString();
    return sql::Error(QString());
}

// What a clerk reads: our sentence for the cause, no statement, no driver boilerplate, one short line.
void expectClerkLine(const sql::Error& e, Cause cause) {
    // The detail is streamed so that a wrong cause shows what the database actually said.
    EXPECT_EQ(e.cause(), cause) << e.detail().toStdString();
    EXPECT_EQ(e.text(), dberror::causeText(cause));
    // None of the driver wording, SQL keywords or bracket may leak into the sentence the user
    // reads.
    for (const char* noise : {"Unable", "Driver", "INSERT", "UPDATE", "SELECT", "BEGIN", "[", "QPSQL"})
        EXPECT_FALSE(e.text().contains(QLatin1String(noise))) << e.text().toStdString();
    EXPECT_FALSE(e.text().contains(QLatin1Char('\n')));
}

// A small file system of our own (tmpfs) where the test may mount one; empty when it may not.
class SmallDisk {
public:
    // A mount is attempted only when the effective user is root; otherwise m_mounted stays false
    // and callers fall back to an ordinary folder.
    explicit SmallDisk(const QString& size) {
        if (geteuid() != 0)
            return;
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_dir.path()}) == 0)
            m_mounted = true;
    }
    // The destructor body runs before m_dir is destroyed, so the lazy unmount (-l) detaches the
    // tmpfs, even while SQLite handles are still open, before the temporary folder is removed.
    ~SmallDisk() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Remounting read-only keeps the existing file readable but refuses writes. Returns false if
    // the remount fails.
    bool remountReadOnly() {
        return QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_dir.path()}) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Creates the file with a single row whose seq is 1, so that the later updates have a row to hit.
void makeTable(const QString& path) {
    SqliteFile f = SqliteFile::create(path);
    sql::exec(f.db(), "CREATE TABLE 库存信息表 (seq INTEGER PRIMARY KEY, sl REAL, bz TEXT)");
    sql::exec(f.db(), "INSERT INTO 库存信息表 (sl) VALUES (1)");
}

TEST(DbError, BusyFileShowsOurSentenceAndLogsTheStatement) {
    testsupport::ProgramFolder folder;
    const QString path = folder.file("data/set.mdb");
    makeTable(path);
    SqliteFile holder = SqliteFile::open(path);
    SqliteFile clerk = SqliteFile::open(path);
    // With a 100 ms busy timeout, the clerk connection gives up quickly with "database is locked"
    // instead of waiting.
    sql::exec(clerk.db(), "PRAGMA busy_timeout=100");
    // BEGIN IMMEDIATE takes the write lock at once, so the clerk's UPDATE cannot get it.
    sql::exec(holder.db(), "BEGIN IMMEDIATE");
    const sql::Error e = failure(clerk.db(), "UPDATE 库存信息表 SET sl=? WHERE seq=?", {2, 1});
    // The error is captured first; rolling back then frees the lock before both files close.
    sql::exec(holder.db(), "ROLLBACK");
    expectClerkLine(e, Cause::Busy);

    // The log keeps what the user's sentence hides: the statement text and SQLite's own message.
    const QString log = readAll(dberror::logFile());
    EXPECT_TRUE(dberror::logFile().startsWith(folder.file("data/")));
    EXPECT_TRUE(log.contains("UPDATE 库存信息表 SET sl=? WHERE seq=?")) << log.toStdString();
    EXPECT_TRUE(log.contains("database is locked")) << log.toStdString();
}

TEST(DbError, ReadOnlyFileAndFolderShowOurSentence) {
    testsupport::ProgramFolder folder;
    // A file opened for reading only, as SQLite does with a file it may not write.
    const QString file = folder.file("data/ro.mdb");
    makeTable(file);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dberror-ro");
        // The mode=rw in the read-write URI is swapped for mode=ro, so SQLite opens the file for
        // reading only.
        db.setDatabaseName(sqliteUri(file, false).replace("mode=rw", "mode=ro"));
        // Without this option, the Qt SQLite driver would treat the URI as a plain file name.
        db.setConnectOptions("QSQLITE_OPEN_URI");
        ASSERT_TRUE(db.open());
        expectClerkLine(failure(db, "INSERT INTO 库存信息表 (sl) VALUES (?)", {3}), Cause::ReadOnly);
        db.close();
    }
    // The handle was closed and its scope has ended, so removing the connection name leaves
    // nothing in use.
    QSqlDatabase::removeDatabase("dberror-ro");

    // A folder that can only be read: a read-only mount where the test may mount, else the folder's mode.
    SmallDisk disk("1m");
    // Without a mount, a subfolder of the program folder is used and made read-only through its
    // permission bits.
    QString dir = disk.mounted() ? disk.path() : folder.file("rodir");
    QDir().mkpath(dir);
    // The table is created while the folder is still writable.
    makeTable(dir + "/set.mdb");
    if (disk.mounted())
        ASSERT_TRUE(disk.remountReadOnly());
    else
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root ignores permission bits, so without a mount the folder would stay writable and the
    // expected failure could not occur.
    if (!disk.mounted() && geteuid() == 0)
        GTEST_SKIP() << "cannot make a folder read-only for root without a mount";
    {
        SqliteFile f = SqliteFile::open(dir + "/set.mdb");
        expectClerkLine(failure(f.db(), "UPDATE 库存信息表 SET sl=?", {5}), Cause::ReadOnly);
    }
    // Owner write permission is restored so that the program folder can be deleted afterwards.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(DbError, DiskFullShowsOurSentence) {
    testsupport::ProgramFolder folder;
    SmallDisk disk("256k");
    const QString path = (disk.mounted() ? disk.path() : folder.file("data")) + "/full.mdb";
    makeTable(path);
    SqliteFile f = SqliteFile::open(path);
    if (!disk.mounted()) // no file system of our own: SQLite's page limit raises the same error
        sql::exec(f.db(), "PRAGMA max_page_count=8");
    // 1000 rows of 4000 characters are about 4 MB, far beyond 256k or eight pages, so the loop
    // must fail before it ends; reaching FAIL means it never did.
    const QString block(4000, QLatin1Char('x'));
    try {
        for (int i = 0; i < 1000; ++i)
            sql::exec(f.db(), "INSERT INTO 库存信息表 (bz) VALUES (?)", {block});
        FAIL() << "the disk never filled";
    } catch (const sql::Error& e) {
        expectClerkLine(e, Cause::DiskFull);
    }
}

TEST(DbError, LostServerConnectionShowsOurSentence) {
    SKIP_WITHOUT_PG(pg);
    testsupport::ProgramFolder folder;
    testsupport::PgDatabase victim(*pg, testsupport::uniqueDatabaseName("dberror"));
    // The server process behind the victim's connection is the one that gets terminated.
    const int pid = sql::scalar(victim.db(), "SELECT pg_backend_pid()").toInt();
    {
        // A second connection does the terminating, and it is closed when its scope ends, before
        // the victim is used again.
        testsupport::PgDatabase other(*pg, testsupport::uniqueDatabaseName("dberror_killer"));
        EXPECT_TRUE(sql::scalar(other.db(), "SELECT pg_terminate_backend(?)", {pid}).toBool());
    }
    // The next statement on the victim finds its backend gone.
    const sql::Error e = failure(victim.db(), "SELECT 1");
    expectClerkLine(e, Cause::ConnectionLost);
    EXPECT_TRUE(readAll(dberror::logFile()).contains("SELECT 1"));
}

TEST(DbError, ServerLockTimeoutIsBusy) {
    SKIP_WITHOUT_PG(pg);
    testsupport::ProgramFolder folder;
    testsupport::PgDatabase a(*pg, testsupport::uniqueDatabaseName("dberror_lock"));
    sql::exec(a.db(), "CREATE TABLE t (id int primary key, v int)");
    sql::exec(a.db(), "INSERT INTO t VALUES (1, 1)");
    // A clone gives a second, separately opened connection to the same database under its own
    // name.
    QSqlDatabase b = QSqlDatabase::cloneDatabase(a.db(), "dberror-lock-b");
    ASSERT_TRUE(b.open());
    sql::exec(a.db(), "BEGIN");
    // Inside a's open transaction, FOR UPDATE holds row 1 until the rollback.
    sql::exec(a.db(), "SELECT v FROM t WHERE id=1 FOR UPDATE");
    // b's UPDATE then fails after 100 ms with a lock-timeout error instead of waiting
    // indefinitely.
    sql::exec(b, "SET lock_timeout = '100ms'");
    expectClerkLine(failure(b, "UPDATE t SET v=2 WHERE id=?", {1}), Cause::Busy);
    sql::exec(a.db(), "ROLLBACK");
    b.close();
    // b is dropped to an empty handle so that removeDatabase finds no copy still in use.
    b = QSqlDatabase();
    QSqlDatabase::removeDatabase("dberror-lock-b");
}

TEST(DbError, ClassifiesDriverErrors) {
    struct Case {
        QString driver, database, code;
        Cause cause;
    };
    // Both the native code and the text decide the cause. Code 1032 carries the same readonly text
    // as code 8 but counts as Damaged, while an empty code with "server closed the connection"
    // text still counts as ConnectionLost. Constraint violations on either engine fall to Other.
    const QList<Case> cases = {
        {"Unable to fetch row", "database is locked", "5", Cause::Busy},
        {"Unable to fetch row", "database table is locked", "6", Cause::Busy},
        {"Unable to fetch row", "attempt to write a readonly database", "8", Cause::ReadOnly},
        // SQLITE_READONLY_DBMOVED: the file was deleted or moved away under the program, out of its reach
        {"Unable to fetch row", "attempt to write a readonly database", "1032", Cause::Damaged},
        {"Unable to fetch row", "database or disk is full", "13", Cause::DiskFull},
        {"QPSQL: Unable to create query", "ERROR:  canceling statement due to lock timeout\n(55P03)", "55P03",
         Cause::Busy},
        {"QPSQL: Unable to create query", "ERROR:  deadlock detected\n(40P01)", "40P01", Cause::Busy},
        {"QPSQL: Unable to create query", "ERROR:  canceling statement due to statement timeout\n(57014)", "57014",
         Cause::Busy},
        {"QPSQL: Unable to create query", "ERROR:  cannot execute UPDATE in a read-only transaction", "25006",
         Cause::ReadOnly},
        {"QPSQL: Unable to create query", "ERROR:  could not extend file: No space left on device", "53100",
         Cause::DiskFull},
        {"QPSQL: Unable to create query", "FATAL:  terminating connection due to administrator command", "57P01",
         Cause::ConnectionLost},
        {"QPSQL: Unable to create query", "server closed the connection unexpectedly", "", Cause::ConnectionLost},
        {"Driver not loaded", "Driver not loaded", "", Cause::ConnectionLost},
        {"Unable to fetch row", "UNIQUE constraint failed: 仓库信息表.ckmc", "19", Cause::Other},
        {"QPSQL: Unable to create query", "ERROR:  duplicate key value violates unique constraint", "23505",
         Cause::Other},
    };
    for (const Case& c : cases) {
        // Each case becomes a StatementError carrying the case's driver text, database text and
        // native code.
        const QSqlError err(c.driver, c.database, QSqlError::StatementError, c.code);
        EXPECT_EQ(dberror::classify(err), c.cause) << c.database.toStdString();
    }
}

TEST(DbError, OtherErrorsShowTheDatabaseLineOnly) {
    testsupport::ProgramFolder folder;
    testsupport::TempAccountSet set;
    const sql::Error e = failure(set.db(), "SELECT * FROM nowhere WHERE 1=?", {1});
    EXPECT_EQ(e.cause(), Cause::Other);
    // For Other, the user sees the database's own message, while the detail keeps the statement.
    EXPECT_EQ(e.text(), "no such table: nowhere");
    EXPECT_TRUE(e.detail().contains("SELECT * FROM nowhere")) << e.detail().toStdString();
    // what() carries the same text, encoded as UTF-8.
    EXPECT_EQ(QString::fromUtf8(e.what()), e.text());

    const QSqlError pgStyle("QPSQL: Unable to create query",
                            "ERROR:  duplicate key value violates unique constraint \"pk\"\nDETAIL:  Key (bm)=(a) "
                            "already exists.\n(23505)",
                            QSqlError::StatementError, "23505");
    // Only the first line of the server's text is kept, without its "ERROR:" prefix; the DETAIL
    // and code lines are dropped.
    EXPECT_EQ(dberror::shortLine(pgStyle), "duplicate key value violates unique constraint \"pk\"");
    // An error with no database text falls back to a fixed sentence.
    EXPECT_EQ(dberror::shortLine(QSqlError("Unable to fetch row", "", QSqlError::StatementError)), "数据库操作失败！");
}

TEST(DbError, TypedTextIsCutToOneShortLine) {
    const QString huge = QString(100000, QLatin1Char('9'));
    const QString cut = dberror::cutForMessage(huge);
    // The result is messageLimit characters followed by a single ellipsis.
    EXPECT_EQ(cut.size(), dberror::messageLimit + 1);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("…")));
    EXPECT_EQ(dberror::cutForMessage("2026-12-14"), "2026-12-14");
    // A message of ours that echoes typed text whole is cut all the same, to about a line.
    for (const Failure& f : {Failure(QStringLiteral("“") + huge + QStringLiteral("”不是有效的日期")),
                             static_cast<const Failure&>(sql::Error(QStringLiteral("录单日期不是日期：") + huge))}) {
        // A message that wraps typed text may exceed messageLimit by at most leadLimit characters
        // plus the ellipsis.
        EXPECT_LE(f.text().size(), dberror::messageLimit + dberror::leadLimit + 1);
        EXPECT_TRUE(f.text().endsWith(QStringLiteral("…")));
        EXPECT_EQ(QString::fromUtf8(f.what()), f.text());
    }
    // The newline and the tab each become a space, keeping the message on one line.
    EXPECT_EQ(dberror::cutForMessage("a\nb\tc"), "a b c");
    // A character outside the basic plane is never split in half.
    const QString wide = QString(dberror::messageLimit - 1, QLatin1Char('x')) + QStringLiteral("𠀀𠀀");
    EXPECT_FALSE(dberror::cutForMessage(wide).chopped(1).back().isHighSurrogate());
}

// The limit counts characters: one beyond the basic plane (two UTF-16 halves) counts once, and a cut never splits it.
TEST(DbError, TextIsCutByCharacters) {
    // One character that takes two UTF-16 units.
    const QString jiXiang = QStringLiteral("𠮷");
    const struct {
        QString text;
        int limit;
        QString expected;
    } cases[] = {
        {QString(4, QLatin1Char('a')) + jiXiang, 5, QString(4, QLatin1Char('a')) + jiXiang},
        {jiXiang + jiXiang + jiXiang, 3, jiXiang + jiXiang + jiXiang},
        {jiXiang + jiXiang + jiXiang + jiXiang, 3, jiXiang + jiXiang + jiXiang + QStringLiteral("…")},
        {QStringLiteral("ab") + jiXiang + QStringLiteral("cd"), 3,
         QStringLiteral("ab") + jiXiang + QStringLiteral("…")},
        {QStringLiteral("abcd"), 4, QStringLiteral("abcd")},
        {QStringLiteral("abcde"), 4, QStringLiteral("abcd…")},
    };
    for (const auto& c : cases) {
        // For example, four 'a's plus the wide character are five characters (six units), so at a
        // limit of 5 they are kept whole. "ab𠮷cd" at a limit of 3 keeps "ab𠮷" and adds the
        // ellipsis.
        EXPECT_EQ(dberror::cutText(c.text, c.limit), c.expected) << c.text.toStdString() << " at " << c.limit;
        // Given the same limit, cutForMessage agrees with cutText on these texts, which contain no
        // line breaks or tabs.
        EXPECT_EQ(dberror::cutForMessage(c.text, c.limit), c.expected) << c.text.toStdString();
    }
}

TEST(DbError, LogRotatesAndNeverCreatesTheDataFolder) {
    {
        testsupport::ProgramFolder folder;
        // 200 entries of 4000 characters are about 800 KB, more than one log file may hold, so at
        // least one rotation into ".1" must happen.
        const QString entry(4000, QLatin1Char('d'));
        for (int i = 0; i < 200; ++i)
            dberror::log(entry);
        const QFileInfo log(dberror::logFile());
        const QFileInfo older(dberror::logFile() + ".1");
        EXPECT_TRUE(older.exists());
        EXPECT_LT(log.size(), 600 * 1024);
        EXPECT_LT(older.size(), 600 * 1024);
    }
    QTemporaryDir bare;
    // A program folder without a data subfolder: logging there must not create one.
    paths::setProgramFolder(bare.path());
    dberror::log("nothing");
    EXPECT_FALSE(QFileInfo::exists(bare.filePath("data")));
    // Clears the program folder set above so that later tests do not inherit it.
    paths::setProgramFolder(QString());
}

} // namespace
