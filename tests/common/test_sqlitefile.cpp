#include "common/sql.h"
#include "common/sqlitefile.h"
#include "tests/support/otherprogram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using testsupport::OtherProgram;

// The journal a file keeps in its header (bytes 18 and 19): 1 for the rollback journal, 2 for the write-ahead log.
int journalInHeader(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header.at(18) == header.at(19) ? header.at(18) : -1;
}

bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

// What the other program is told: "write <text>" adds a row, "count" reports the rows, "end" (or the end of its
// input) closes the file and ends it.
void serveOrders(const std::function<void(const QString&)>& write, const std::function<int()>& count) {
    for (;;) {
        const QString order = testsupport::heard();
        if (order.startsWith("write ")) {
            write(order.mid(6));
            testsupport::report("wrote");
        } else if (order == "count") {
            testsupport::report(QStringLiteral("rows %1").arg(count()));
        } else {
            return;
        }
    }
}

// The other program as this version is: its own connection through SqliteFile.
TEST(SqliteJournalChild, ThisVersion) {
    const QStringList args = testsupport::childArguments();
    if (args.value(0) != "this")
        GTEST_SKIP() << "run by the SqliteJournal tests";
    SqliteFile f = SqliteFile::open(args.at(1));
    testsupport::report("mode " + sql::scalar(f.db(), "PRAGMA journal_mode").toString());
    sql::exec(f.db(), "INSERT INTO t VALUES ('this')");
    testsupport::report("open");
    serveOrders([&](const QString& v) { sql::exec(f.db(), "INSERT INTO t VALUES (?)", {v}); },
                [&] { return sql::scalar(f.db(), "SELECT count(*) FROM t").toInt(); });
}

// The other program as the previous version was: it chose the write-ahead log for a file on a local disk, kept in
// the file, and at its close tried to go back to the rollback journal (which fails while others have it open).
TEST(SqliteJournalChild, PreviousVersion) {
    const QStringList args = testsupport::childArguments();
    if (args.value(0) != "previous")
        GTEST_SKIP() << "run by the SqliteJournal tests";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(args.at(1)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    const auto exec = [db](const QByteArray& statement) {
        ASSERT_EQ(sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    };
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA wal_autocheckpoint=0"); // its commits stay in the log, as a busy set's would
    exec("INSERT INTO t VALUES ('previous')");
    testsupport::report("open");
    serveOrders([&](const QString& v) { exec("INSERT INTO t VALUES ('" + v.toUtf8() + "')"); },
                [&] {
                    sqlite3_stmt* st = nullptr;
                    sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &st, nullptr);
                    sqlite3_step(st);
                    const int n = sqlite3_column_int(st, 0);
                    sqlite3_finalize(st);
                    return n;
                });
    sqlite3_busy_timeout(db, 0);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

class SqliteJournal : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.filePath("帐套 #1.mdb");
        SqliteFile f = SqliteFile::create(m_path);
        sql::exec(f.db(), "CREATE TABLE t (v TEXT)");
    }
    static int rows(const SqliteFile& f) { return sql::scalar(f.db(), "SELECT count(*) FROM t").toInt(); }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(SqliteJournal, TwoProgramsOnOneFileKeepTheRollbackJournalInIt) {
    OtherProgram other("SqliteJournalChild.ThisVersion", {"this", m_path});
    EXPECT_EQ(other.waitFor("mode "), "delete");
    other.waitFor("open");
    SqliteFile mine = SqliteFile::open(m_path);
    EXPECT_EQ(sql::scalar(mine.db(), "PRAGMA journal_mode").toString(), "delete");
    EXPECT_EQ(sql::scalar(mine.db(), "PRAGMA synchronous").toInt(), 2); // FULL
    EXPECT_EQ(sql::scalar(mine.db(), "PRAGMA cache_size").toInt(), -65536);
    sql::exec(mine.db(), "INSERT INTO t VALUES ('mine')");
    other.tell("write theirs");
    other.waitFor("wrote");
    EXPECT_EQ(rows(mine), 3);
    EXPECT_EQ(journalInHeader(m_path), 1);
    EXPECT_FALSE(exists(m_path + "-wal"));
    EXPECT_FALSE(exists(m_path + "-shm"));
    other.tell("end");
    EXPECT_EQ(other.finish(), 0);
}

// A previous version's program killed while it had the file open: its log holds committed rows.
TEST_F(SqliteJournal, AFileTheLogWasLeftInIsSwitchedBackByTheFirstOpenerAlone) {
    {
        OtherProgram previous("SqliteJournalChild.PreviousVersion", {"previous", m_path});
        previous.waitFor("open");
        previous.kill();
    }
    ASSERT_EQ(journalInHeader(m_path), 2);
    ASSERT_GT(QFileInfo(m_path + "-wal").size(), 0);
    SqliteFile f = SqliteFile::open(m_path);
    EXPECT_EQ(sql::scalar(f.db(), "PRAGMA journal_mode").toString(), "delete");
    EXPECT_EQ(journalInHeader(m_path), 1);
    EXPECT_FALSE(exists(m_path + "-wal"));
    EXPECT_EQ(sql::scalar(f.db(), "SELECT v FROM t").toString(), "previous");
}

// While a previous version's program has the file open in the log, this one uses the log as it is (without waiting
// for the other to close) and the last of them to close switches the file back.
TEST_F(SqliteJournal, AFileInTheLogIsUsedAsItIsAndSwitchedBackByTheLastToClose) {
    OtherProgram previous("SqliteJournalChild.PreviousVersion", {"previous", m_path});
    previous.waitFor("open");
    QElapsedTimer opening;
    opening.start();
    SqliteFile mine = SqliteFile::open(m_path);
    EXPECT_LT(opening.elapsed(), 8000); // a hang guard: waiting for the other would take the 10 s busy timeout
    EXPECT_EQ(sql::scalar(mine.db(), "PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(rows(mine), 1);
    sql::exec(mine.db(), "INSERT INTO t VALUES ('mine')");
    previous.tell("count");
    EXPECT_EQ(previous.waitFor("rows "), "2");
    previous.tell("end");
    EXPECT_EQ(previous.finish(), 0);
    EXPECT_EQ(journalInHeader(m_path), 2); // the previous version could not switch it while this one had it open
    mine.close();
    EXPECT_EQ(journalInHeader(m_path), 1);
    EXPECT_FALSE(exists(m_path + "-wal"));
    EXPECT_FALSE(exists(m_path + "-shm"));
    SqliteFile again = SqliteFile::open(m_path);
    EXPECT_EQ(rows(again), 2);
}

TEST_F(SqliteJournal, AFullDiskStillOpensTheFileForReading) {
    {
        SqliteFile f = SqliteFile::open(m_path);
        sql::exec(f.db(), "INSERT INTO t VALUES ('kept')");
    }
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        testsupport::FullDisk full(m_dir.path());
        SqliteFile f = SqliteFile::open(m_path);
        EXPECT_EQ(sql::scalar(f.db(), "SELECT v FROM t").toString(), "kept");
        EXPECT_TRUE(diskspace::full(m_path));
        try {
            sql::exec(f.db(), "INSERT INTO t VALUES ('more')");
            ADD_FAILURE() << "a full disk took a row";
        } catch (const sql::Error& e) {
            EXPECT_EQ(e.cause(), sql::Error::Cause::DiskFull) << e.detail().toStdString();
        }
        EXPECT_GT(full.refusedWrites(), 0);
    }
    EXPECT_FALSE(diskspace::full(m_path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_FALSE(exists(m_path + "-journal"));
}

// A set deleted under the program by a tool that does not ask (the file unlinked while open): its saves say that
// the set is gone, not that it is read-only.
TEST_F(SqliteJournal, ASetDeletedWhileOpenSaysItIsGone) {
    SqliteFile f = SqliteFile::open(m_path);
    EXPECT_EQ(sql::scalar(f.db(), "SELECT count(*) FROM t").toInt(), 0);
    ASSERT_TRUE(QFile::remove(m_path));
    try {
        sql::exec(f.db(), "INSERT INTO t VALUES ('after')");
        ADD_FAILURE() << "saved into a deleted file";
    } catch (const sql::Error& e) {
        EXPECT_NE(e.cause(), sql::Error::Cause::ReadOnly) << e.detail().toStdString();
        EXPECT_EQ(e.text(), "帐套文件已被删除或移走，不能保存修改！");
    }
}

} // namespace
