/*
 * Tests the administration side of the shell under googletest: the block file copy and its pending
 * files, creating, attaching and deleting account sets, users and rights, backup and restore,
 * document purging, and the windows that drive them. The fixtures build a program folder with a
 * system database and a fixed clock. Helpers read databases back as text, count rows, and add
 * SQLite triggers that abort an insert or delete, so each failure path can be checked for leaving
 * no file and no row behind. Several tests fork children or start other programs that hold, write
 * in or get killed in the same files, to check that locks, journals and pending files are
 * respected. Window tests drive forms by object name and compare the message boxes the fixture
 * records.
 */
#include "tests/support/korvexfixture.h"

#include "shell/accountsets.h"
#include "shell/adduserwindow.h"
#include "shell/backup.h"
#include "shell/backupwindow.h"
#include "shell/folderpicker.h"
#include "shell/maintenance.h"
#include "shell/maintenancewindow.h"
#include "shell/newsetwindow.h"
#include "shell/passwordwindow.h"
#include "shell/restorewindow.h"
#include "shell/rightsadmin.h"
#include "shell/rightsgate.h"
#include "shell/rightswindow.h"
#include "shell/setlistwindow.h"
#include "shell/users.h"
#include "shell/versionwindow.h"

#include "common/dates.h"
#include "common/dberror.h"
#include "common/filecopy.h"
#include "common/password.h"
#include "common/paths.h"
#include "common/schema.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "platform/application.h"
#include "tests/support/otherprogram.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::TempAccountSet;

// Window titles are built as this text followed by a bracketed caption, and a few boxes use it
// alone as their title.
const QString appTitle = QStringLiteral("VordaKorvex3000标准版");

// googletest messages and SCOPED_TRACE take std::string, so QStrings pass through here before they
// are streamed.
std::string s(const QString& text) {
    return text.toStdString();
}

// Counts the rows of `table`, or only those matching `where` when it is given; each ? in `where`
// is bound from `values` in order. The table name is quoted, so Chinese names work unchanged, but
// `where` is pasted into the statement as it is, so callers keep literal text there and pass
// varying values through `values`.
qlonglong count(const QSqlDatabase& db, const QString& table, const QString& where = QString(),
                const QVariantList& values = {}) {
    QString statement = QStringLiteral("SELECT COUNT(*) FROM ") + schema::quoteIdentifier(table);
    // An empty `where` counts the whole table.
    if (!where.isEmpty())
        statement += QStringLiteral(" WHERE ") + where;
    return sql::scalar(db, statement, values).toLongLong();
}

// An unreadable or missing file gives an empty array, the same as an empty file; tests that must
// tell the two apart also check that the file exists.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of every table of a database file, as text: two files with the same content give the same list.
QStringList contentOf(const QString& path) {
    // Tables are visited in name order and each is headed by "[name]", so rows cannot slide from
    // one table into the next and still compare equal. Unlike tableNames, internal tables such as
    // sqlite_sequence are included here, so their counters take part in the comparison too. Each
    // row's values are joined with '|'; NULL and empty text both come out empty.
    SqliteFile f = SqliteFile::open(path);
    QStringList out;
    for (const QSqlRecord& t : sql::rows(f.db(), "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
        const QString table = t.value(0).toString();
        out << "[" + table + "]";
        for (const QSqlRecord& r : sql::rows(f.db(), "SELECT * FROM " + schema::quoteIdentifier(table))) {
            QStringList values;
            for (int i = 0; i < r.count(); ++i)
                values << r.value(i).toString();
            out << values.join('|');
        }
    }
    return out;
}

// Every file of a folder, hidden ones (the temporary copies) included.
QStringList filesIn(const QString& folder) {
    // Hidden is needed because pending files start with a dot. Only files are asked for, so
    // subfolders such as the backups folder never show up in the list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Leaves out SQLite's internal tables, so two files can be compared on their own tables alone.
QStringList tableNames(const QSqlDatabase& db) {
    QStringList out;
    for (const QSqlRecord& r :
         sql::rows(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))
        out << r.value(0).toString();
    return out;
}

// Adds a trigger that aborts every insert into `table` for which `when` holds; the default "1"
// aborts them all, and `when` may name NEW columns. The abort fails the statement with 'injected
// failure', which the code under test meets as an SQL error. The trigger name is fixed, so only
// one can exist per database; tests drop it by that name before adding another.
void failOnInsert(const QSqlDatabase& db, const QString& table, const QString& when = QStringLiteral("1")) {
    sql::exec(db, QStringLiteral("CREATE TRIGGER injected_failure BEFORE INSERT ON %1 WHEN %2 "
                                 "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                      .arg(schema::quoteIdentifier(table), when));
}

// Same as failOnInsert, for deletes and without a condition.
void failOnDelete(const QSqlDatabase& db, const QString& table) {
    sql::exec(db, QStringLiteral("CREATE TRIGGER injected_failure BEFORE DELETE ON %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                      .arg(schema::quoteIdentifier(table)));
}

// A program folder whose data/KORVEX.mdb is the shipped system database, opened.
class SystemFolder : public ::testing::Test {
protected:
    // Members are constructed before SetUp runs, so m_folder is already in place when paths:: are
    // asked for the settings file and the system database.
    void SetUp() override {
        datagen::writeDefaultSettings(paths::settingsFile());
        datagen::buildSystemDatabase(paths::systemDatabase());
        m_system = SqliteFile::open(paths::systemDatabase());
        // A fixed clock makes the dates the code writes by itself, such as a new row's jlrq or a
        // window's proposed date, predictable.
        dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    }
    // Resetting keeps the fixed time from leaking into later tests.
    void TearDown() override { dates::Clock::reset(); }
    QSqlDatabase system() const { return m_system.db(); }
    // A freshly built system database already lists one set, so tests expect 1 before any creation
    // and 2 after one.
    qlonglong listRows() const { return count(system(), "帐套信息表"); }

    // Gives the test its own program folder; the other members rely on it.
    testsupport::ProgramFolder m_folder;
    // Stays open for the whole test, so every call shares one connection to the system database.
    SqliteFile m_system;
    // Target folder for set and backup files, removed with everything in it when the test ends.
    QTemporaryDir m_out;
};

// ---- The block copy ----

TEST(FileCopy, CopiesEveryPageOfADatabaseAndReportsProgress) {
    // A blob of 3.5 million bytes makes the file span several copy blocks, with the last one only
    // partly filled.
    QTemporaryDir dir;
    const QString source = dir.filePath("source.mdb");
    {
        SqliteFile f = SqliteFile::create(source);
        sql::exec(f.db(), "CREATE TABLE t (b BLOB)");
        sql::exec(f.db(), "INSERT INTO t VALUES (randomblob(3500000))"); // several blocks, the last one partial
    }
    QList<qint64> seen;
    qint64 total = 0;
    // The callback gets the bytes done so far and the total; each `done` is kept so the order of
    // the reports can be checked.
    filecopy::copy(source, dir.filePath("copy.mdb"), [&](qint64 done, qint64 all) {
        seen << done;
        total = all;
    });
    EXPECT_EQ(contentOf(dir.filePath("copy.mdb")), contentOf(source));
    EXPECT_EQ(total, QFileInfo(source).size());
    // The first report is 0 and the last is the total, so at least four reports means at least two
    // steps in the middle.
    ASSERT_GE(seen.size(), 4);
    EXPECT_EQ(seen.first(), 0);
    EXPECT_EQ(seen.last(), total);
    // Progress may repeat a value but never goes back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(FileCopy, AFileOpenElsewhereCopiesAsItsLastCommittedState) {
    QTemporaryDir dir;
    const QString source = dir.filePath("open set.mdb");
    // `writer` stays open for the whole test, so the log is never checkpointed into the main file
    // by a closing connection.
    SqliteFile writer = SqliteFile::create(source);
    // Committed but not yet checkpointed: with the write-ahead log the newest pages sit in the log only.
    sql::exec(writer.db(), "PRAGMA wal_autocheckpoint=0");
    sql::exec(writer.db(), "CREATE TABLE first (v TEXT)");
    sql::exec(writer.db(), "INSERT INTO first VALUES ('committed')");
    sql::exec(writer.db(), "CREATE TABLE bulk (b BLOB)");
    sql::exec(writer.db(), "INSERT INTO bulk VALUES (randomblob(3500000))"); // a copy of several steps
    sql::exec(writer.db(), "CREATE TABLE last (v TEXT)");
    sql::exec(writer.db(), "INSERT INTO last VALUES ('committed')");
    // Only in WAL mode does the newest state live in the log alone; in other journal modes the
    // check is skipped.
    if (sql::scalar(writer.db(), "PRAGMA journal_mode").toString() == "wal") {
        ASSERT_GT(QFileInfo(source + "-wal").size(), 0);
    }

    // A change under way on another connection, at both ends of the file; it commits after the copy's first step,
    // or waits for the copy to end where the copy's read keeps writers out.
    std::promise<void> begun, go;
    // -1 means the other thread has not tried its COMMIT yet; afterwards it holds that call's
    // result code.
    std::atomic<int> committed{-1};
    // A raw sqlite3 connection on its own thread opens a write transaction with BEGIN IMMEDIATE
    // and changes both tables, then waits for `go` before committing. The 30 second busy timeout
    // lets COMMIT wait for the copy to finish wherever the copy's read keeps writers out, instead
    // of failing.
    std::thread other([&] {
        sqlite3* c = nullptr;
        sqlite3_open_v2(QFile::encodeName(source).constData(), &c, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(c, 30000);
        sqlite3_exec(c, "BEGIN IMMEDIATE; UPDATE first SET v = 'changed'; UPDATE last SET v = 'changed'", nullptr,
                     nullptr, nullptr);
        begun.set_value();
        go.get_future().wait();
        committed = sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(c);
    });
    // The copy must begin while the writer already holds its open transaction.
    begun.get_future().wait();
    int steps = 0;
    // Only the first step in the middle of the copy releases the writer; the 0 report, the final
    // report and later steps return at once. After releasing it, the copy waits up to 50 × 10 ms
    // for the commit, so in WAL mode the commit lands while the copy is still running.
    filecopy::copy(source, dir.filePath("copy.mdb"), [&](qint64 done, qint64 total) {
        if (done == 0 || done == total || ++steps > 1)
            return;
        go.set_value();
        for (int i = 0; i < 50 && committed < 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    // With no step in the middle the writer would wait on `go` for ever and join would hang, so it
    // is released here.
    if (steps == 0)
        go.set_value();
    other.join();
    EXPECT_GE(steps, 2) << "the copy took several steps";
    // The commit must succeed against the source, whether it went in during the copy or after it.
    EXPECT_EQ(committed.load(), SQLITE_OK);
    EXPECT_EQ(sql::scalar(writer.db(), "SELECT v FROM last").toString(), "changed");

    // The copy is one committed state of the file: the change is in it whole or not at all.
    SqliteFile copy = SqliteFile::open(dir.filePath("copy.mdb"));
    EXPECT_EQ(sql::scalar(copy.db(), "PRAGMA integrity_check").toString(), "ok");
    const QString first = sql::scalar(copy.db(), "SELECT v FROM first").toString();
    EXPECT_TRUE(first == "committed" || first == "changed") << s(first);
    EXPECT_EQ(sql::scalar(copy.db(), "SELECT v FROM last").toString(), first);
    EXPECT_EQ(count(copy.db(), "first"), 1);
}

// A pending file nobody holds is a copy that ended midway, whatever its name says; other files stay.
TEST(FileCopy, PendingFilesNobodyHoldsAreRemoved) {
    QTemporaryDir dir;
    // A pending file of this process that is still held; removeStale must leave it alone.
    filecopy::PendingFile mine(dir.path());
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    // `stale` tells whether removeStale should delete the file; `old` moves its modification time
    // two days back. The four stale cases are the plain pending name, a name carrying this
    // process's own id and host, an old name of another computer and an old second kind of file; a
    // fresh file of the second kind and names without the pending form stay.
    const struct {
        QString name;
        bool stale;
        bool old = false;
    } cases[] = {
        {".vorda-Ab12Cd.part", true},
        {QStringLiteral(".vorda-%1@%2-Ab12Cd.part").arg(getpid()).arg(QSysInfo::machineHostName()), true},
        {".vorda-1@another-pc-Zz99Yy.part", true, true},
        {".vorda-Qq77Ww.new", false},      // still being made
        {".vorda-Rr88Ee.new", true, true}, // left by a program ended while making it
        {".vorda-set.mdb", false},
        {"vorda-1.part", false},
    };
    for (const auto& c : cases) {
        QFile f(dir.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << s(c.name);
        // The time is set through the open file, which also created it.
        if (c.old)
            f.setFileTime(old, QFileDevice::FileModificationTime);
    }
    // Four, one for each case marked stale.
    EXPECT_EQ(filecopy::PendingFile::removeStale(dir.path()), 4);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(c.name)), !c.stale) << s(c.name);
    // The held file survives even though it has the same form as the removed ones.
    EXPECT_TRUE(QFileInfo::exists(mine.path()));
}

// Another program's pending file is its own while the program lives, whatever the file is called (earlier versions
// named files after a process and a computer, which cloned PCs share) and however old it is; once the program is
// gone, the next copy into the folder removes it.
TEST(FileCopy, APendingFileIsItsOwnersUntilTheOwnerIsGone) {
    QTemporaryDir dir;
    // The other program, started as a clerk with "pending", makes and holds a pending file in
    // `dir` and reports its path after "pending ".
    testsupport::OtherProgram owner(testsupport::OtherProgram::clerk(), {"pending", dir.path()});
    QString held = owner.waitFor("pending ");
    ASSERT_TRUE(QFileInfo::exists(held));
    // A process id free on this computer: a child that has ended and been reaped.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    const struct {
        QString name;
        bool old;
    } names[] = {
        {QStringLiteral(".vorda-%1@%2-Ab12Cd.part").arg(child).arg(QSysInfo::machineHostName()), false},
        {".vorda-Ab12Cd.part", false},
        {".vorda-1@another-pc-Zz99Yy.part", true},
    };
    // Each rename gives the held file a name that would look stale by its id, its form or, with
    // `old`, its age; a pending file of this process made in the same folder must still leave it
    // where it is.
    for (const auto& n : names) {
        SCOPED_TRACE(s(n.name));
        const QString renamed = dir.filePath(n.name);
        ASSERT_TRUE(QFile::rename(held, renamed));
        held = renamed;
        if (n.old) {
            QFile f(held);
            // Append keeps the content; WriteOnly would truncate the held file.
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.setFileTime(old, QFileDevice::FileModificationTime);
        }
        filecopy::PendingFile mine(dir.path());
        EXPECT_TRUE(QFileInfo::exists(held));
    }
    // Another program copying into the same folder meanwhile leaves it too, and its own stays while it copies.
    testsupport::OtherProgram second(testsupport::OtherProgram::clerk(), {"pending", dir.path()});
    const QString secondFile = second.waitFor("pending ");
    EXPECT_TRUE(QFileInfo::exists(held));
    // Both other programs are alive and this process's own pending files were destroyed at the end
    // of each round, so nothing is stale.
    EXPECT_EQ(filecopy::PendingFile::removeStale(dir.path()), 0);

    // Once its owner is killed the held file is stale whatever its name, while the second
    // program's file stays because that program still lives.
    owner.kill();
    EXPECT_EQ(filecopy::PendingFile::removeStale(dir.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(held));
    EXPECT_TRUE(QFileInfo::exists(secondFile));
    second.tell("end");
    EXPECT_EQ(second.finish(), 0);
    // The second program removed its own file when it ended, so the folder is empty.
    EXPECT_EQ(filesIn(dir.path()), QStringList());
}

// A 4096-byte file of 'x' lacks a database header, the second file does not exist and the third is
// the built-in marker; each must throw filecopy::Error instead of producing a copy.
TEST(FileCopy, RefusesWhatIsNotADatabase) {
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_THROW(filecopy::copy(dir.filePath("junk.mdb"), dir.filePath("a.mdb")), filecopy::Error);
    EXPECT_THROW(filecopy::copy(dir.filePath("missing.mdb"), dir.filePath("b.mdb")), filecopy::Error);
    EXPECT_THROW(filecopy::copy(paths::builtinMarker(), dir.filePath("c.mdb")), filecopy::Error);
}

TEST(FileCopy, NamesTypedForFilesAreFileNames) {
    // Blanks, quotes and a single dot inside a name are allowed; either kind of slash, any "..",
    // even in the middle, and a NUL character are refused.
    const QList<QPair<QString, bool>> cases{
        {"帐套", true},  {" 帐套 一 ", true}, {"o'neil", true}, {"a.b", true},
        {"a/b", false},  {"/tmp/x", false},   {"a\\b", false},  {"..", false},
        {"../x", false}, {"a..b", false},     {"x/..", false},  {QString(QChar(0)), false},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(filecopy::isPlainFileName(name), plain) << name.toStdString();
    // mdbPath keeps the blanks and adds ".mdb"; a root folder gives "/a.mdb" without a doubled
    // slash.
    EXPECT_EQ(filecopy::mdbPath("/data", " a "), "/data/ a .mdb");
    EXPECT_EQ(filecopy::mdbPath("/", "a"), "/a.mdb");
}

// ---- New and attached sets ----

using NewSets = SystemFolder;

TEST_F(NewSets, ANewSetIsTheTemplateWithItsSystemTablesEmptied) {
    const QString target = filecopy::mdbPath(m_out.path(), " 新 帐套 ");
    // The fields are number, name, date and password, in that order. The system database itself
    // serves as the template the new file is copied from.
    accountsets::createSet(system(), paths::systemDatabase(), target, {" 01 ", " 新 帐套 ", "2026-12-01", " 123 "});

    // The name's blanks stay in the file name; the row holds trimmed values.
    ASSERT_TRUE(QFileInfo(m_out.filePath(" 新 帐套 .mdb")).isFile());
    EXPECT_EQ(filesIn(m_out.path()), QStringList{" 新 帐套 .mdb"});
    // Two rows: the one every fresh system database lists, then the new set.
    const auto rows = accountsets::list(system());
    ASSERT_EQ(rows.size(), 2);
    const accountsets::SetRow& row = rows.last();
    EXPECT_EQ(row.ztbh, "01");
    EXPECT_EQ(row.ztmc, "新 帐套");
    EXPECT_EQ(row.bclj, target);
    EXPECT_EQ(row.net, "");
    // jlrq keeps the date as it was given.
    EXPECT_EQ(sql::scalar(system(), "SELECT jlrq FROM 帐套信息表 WHERE seq=?", {row.seq}).toString(), "2026-12-01");
    // The password is stored as a hash, which verifyPassword checks against the trimmed text.
    EXPECT_NE(row.kl, "123");
    EXPECT_TRUE(password::verifyPassword(row.kl, "123"));
    // The list's own delete check accepts the password as typed there.
    EXPECT_EQ(accountsets::deleteSet(system(), row, "12"), accountsets::Deleted::WrongPassword);

    SqliteFile made = SqliteFile::open(target);
    EXPECT_EQ(sql::scalar(made.db(), "PRAGMA integrity_check").toString(), "ok");
    // The new file has the template's tables; the system-only ones are emptied, while the user,
    // rights, settings and print tables are copied whole, so the set can be logged into at once
    // with the template's super administrator.
    EXPECT_EQ(tableNames(made.db()), tableNames(system()));
    for (const QString& table : schema::systemOnlyTables())
        EXPECT_EQ(count(made.db(), table), 0) << table.toStdString();
    for (const char* table : {"用户信息表", "用户权限表", "系统信息表", "打印初始表"}) {
        EXPECT_GT(count(made.db(), table), 0) << table;
        EXPECT_EQ(count(made.db(), table), count(system(), table)) << table;
    }
    EXPECT_TRUE(login::checkPassword(made.db(), "超级管理员", "8888"));
    EXPECT_TRUE(rights::granted(made.db(), "超级管理员", "N27"));
    EXPECT_EQ(sql::scalar(made.db(), "SELECT xsdcd FROM 系统信息表").toString(), "0.00");
}

// An empty password and an all-blank one are both stored as empty text, not hashed.
TEST_F(NewSets, AnEmptyPasswordStaysEmptyAndASecondSetIsASecondRow) {
    accountsets::createSet(system(), paths::systemDatabase(), m_out.filePath("a.mdb"), {"1", "a", "2026-12-13", ""});
    accountsets::createSet(system(), paths::systemDatabase(), m_out.filePath("b.mdb"), {"2", "b", "2026-12-13", "  "});
    const auto rows = accountsets::list(system());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(1).kl, "");
    EXPECT_EQ(rows.at(2).kl, "");
    // An empty stored password is matched by an empty typed one, and deleting takes both the row
    // and the file.
    EXPECT_EQ(accountsets::deleteSet(system(), rows.at(2), ""), accountsets::Deleted::RowAndFile);
    EXPECT_FALSE(QFileInfo::exists(m_out.filePath("b.mdb")));
}

// A set whose file cannot be removed (a folder that can only be read) is not deleted: the list keeps its row, the
// file stays as it was, and the clerk is told why instead of being told the set is gone.
TEST_F(NewSets, ASetWhoseFileCannotBeRemovedKeepsItsRowAndSaysWhy) {
    const QString folder = m_out.filePath("ro");
    QDir().mkpath(folder);
    // Root may rename in any folder whatever its mode; a read-only mount is such a folder then.
    const bool root = geteuid() == 0;
    if (root && QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=8m", "tmpfs", folder}) != 0)
        GTEST_SKIP() << "cannot make a read-only folder as root without a mount";
    // The destructor makes the folder writable again, or unmounts it, even when an assertion
    // returns early, so the temporary directory can still be removed.
    struct Writable {
        QString folder;
        bool root;
        ~Writable() {
            if (root)
                QProcess::execute("umount", {"-l", folder});
            else
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    } writableAgain{folder, root};
    const QString target = filecopy::mdbPath(folder, "只读");
    // The set is made while the folder can still be written.
    accountsets::createSet(system(), paths::systemDatabase(), target, {"7", "只读", "2026-12-14", ""});
    if (root)
        ASSERT_EQ(QProcess::execute("mount", {"-o", "remount,ro", folder}), 0);
    else
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray before = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A snapshot that could not be read would make the later comparison prove nothing.
    ASSERT_FALSE(before.isEmpty());

    const auto rows = accountsets::list(system());
    ASSERT_EQ(rows.size(), 2);
    // deleteSet must throw; filecopy::reason turns the exception into the sentence the clerk sees,
    // and it has to name the file.
    try {
        accountsets::deleteSet(system(), rows.last(), "");
        ADD_FAILURE() << "a set whose file stays was reported deleted";
    } catch (const std::exception& e) {
        const QString why = filecopy::reason(e);
        EXPECT_TRUE(why.contains(target)) << why.toStdString();
    }
    EXPECT_EQ(accountsets::list(system()).size(), 2);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    // No pending or temporary file was left in the folder either.
    EXPECT_EQ(filesIn(folder), QStringList{"只读.mdb"});
}

TEST_F(NewSets, AFailedCreationLeavesNoFileAndNoRow) {
    struct Case {
        const char* what;
        QString folder;
        QString date;
        bool existing = false;
        bool failAppend = false;
        bool missingTemplate = false;
    };
    // Only dates written as four-digit year, month and day with hyphens are accepted. "target
    // exists" puts a foreign file at the target; "append fails after the copy" lets the file be
    // copied and then makes the list insert fail, so the copy must be undone; "folder missing" and
    // "template missing" fail before any copy.
    const QList<Case> cases{
        {"date not a date", m_out.path(), "2026-13-01"},
        {"date text", m_out.path(), "明天"},
        {"date empty", m_out.path(), ""},
        {"date in another form", m_out.path(), "2026/12/13"},
        {"target exists", m_out.path(), "2026-12-13", true},
        {"append fails after the copy", m_out.path(), "2026-12-13", false, true},
        {"folder missing", m_out.filePath("no/such/folder"), "2026-12-13"},
        {"template missing", m_out.path(), "2026-12-13", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = filecopy::mdbPath(c.folder, "set");
        // The foreign file must come through unchanged, and is removed afterwards so the folder
        // check below holds.
        if (c.existing) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("someone else's file");
        }
        if (c.failAppend)
            failOnInsert(system(), "帐套信息表");
        const QString source = c.missingTemplate ? m_out.filePath("none.mdb") : paths::systemDatabase();
        EXPECT_ANY_THROW(accountsets::createSet(system(), source, target, {"1", "set", c.date, "1"}));
        // Whatever failed, the list still holds only its first row.
        EXPECT_EQ(listRows(), 1);
        if (c.existing) {
            EXPECT_EQ(bytes(target), "someone else's file");
            QFile::remove(target);
        }
        // The folder-missing case targets a path below m_out, so nothing may appear in m_out for
        // it either.
        EXPECT_EQ(filesIn(m_out.path()), QStringList());
        // The trigger is dropped before the next case, which would otherwise fail for the wrong
        // reason.
        if (c.failAppend)
            sql::exec(system(), "DROP TRIGGER injected_failure");
    }
}

// The other program of the race below: a KORVEX on the same program folder making a set at `target` when told.
TEST(SameSetChild, MakesTheSet) {
    // The child is run through testsupport::OtherProgram with "create", the program folder and the
    // target; run directly without them it skips.
    const QStringList args = testsupport::childArguments();
    if (args.value(0) != "create")
        GTEST_SKIP() << "run by NewSets.TwoProgramsMakingTheSameSetAtOnceLeaveOneSetAndOneRow";
    // Both children use the parent's program folder and so the same system database.
    paths::setProgramFolder(args.at(1));
    SqliteFile system = SqliteFile::open(paths::systemDatabase());
    // Reports "ready", then waits for the parent's word, so the two children call createSet as
    // close together as possible.
    testsupport::report("ready");
    testsupport::heard();
    try {
        // Reports "made" or "refused" with the reason; an exception of any other kind would end
        // the child without a result line.
        accountsets::createSet(system.db(), paths::systemDatabase(), args.at(2), {"7", "同名", "2026-12-13", ""});
        testsupport::report("result made");
    } catch (const std::exception& e) {
        testsupport::report(QStringLiteral("result refused ") + QString::fromUtf8(e.what()));
    }
}

TEST_F(NewSets, TwoProgramsMakingTheSameSetAtOnceLeaveOneSetAndOneRow) {
    // Twelve rounds with a new target name each time give the race several chances to go wrong.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const QString target = filecopy::mdbPath(m_out.path(), QStringLiteral("同名%1").arg(round));
        testsupport::OtherProgram a("SameSetChild.MakesTheSet", {"create", m_folder.path(), target});
        testsupport::OtherProgram b("SameSetChild.MakesTheSet", {"create", m_folder.path(), target});
        a.waitFor("ready");
        b.waitFor("ready");
        a.tell("go");
        b.tell("go");
        QStringList results{a.waitFor("result "), b.waitFor("result ")};
        // Sorting puts "made" before any "refused …", so exactly one child must have made the set
        // and the other been refused.
        results.sort();
        ASSERT_EQ(results.size(), 2);
        EXPECT_EQ(results.at(0), "made");
        EXPECT_TRUE(results.at(1).startsWith("refused")) << s(results.at(1));
        EXPECT_EQ(a.finish(), 0);
        EXPECT_EQ(b.finish(), 0);
        // One row names the target, and the file that was made is a whole database.
        EXPECT_EQ(count(system(), "帐套信息表", "bclj=?", {target}), 1);
        SqliteFile made = SqliteFile::open(target);
        EXPECT_EQ(sql::scalar(made.db(), "PRAGMA integrity_check").toString(), "ok");
    }
    QStringList expected;
    for (int round = 0; round < 12; ++round)
        expected << QStringLiteral("同名%1.mdb").arg(round);
    QStringList files = filesIn(m_out.path());
    files.sort();
    expected.sort();
    // Exactly one file per round, with no pending files left beside them.
    EXPECT_EQ(files, expected);
}

TEST_F(NewSets, AttachListsTheFileAsItIsAndMayListItTwice) {
    // The file is never examined, so a path that does not exist can still be attached.
    const QString path = m_out.filePath("elsewhere's.mdb"); // not even there: the file is not examined
    // Fields are trimmed as in createSet; net is "net" for an attached row, where a created one
    // has it empty.
    accountsets::attachSet(system(), path, {" 9 ", " o'neil 帐套 ", "2026-12-02", " 7 "});
    // The same path can be listed twice; attaching does not look for an earlier row.
    accountsets::attachSet(system(), path, {"9", "again", "2026-12-03", ""});
    const auto rows = accountsets::list(system());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(1).ztbh, "9");
    EXPECT_EQ(rows.at(1).ztmc, "o'neil 帐套");
    EXPECT_EQ(rows.at(1).bclj, path);
    EXPECT_EQ(rows.at(1).net, "net");
    EXPECT_TRUE(password::verifyPassword(rows.at(1).kl, "7"));
    EXPECT_EQ(rows.at(2).bclj, path);
    EXPECT_FALSE(QFileInfo::exists(path));
    // A date in another form throws Failure and adds no row.
    EXPECT_THROW(accountsets::attachSet(system(), path, {"1", "x", "13/12/2026", ""}), Failure);
    EXPECT_EQ(listRows(), 3);
}

// ---- Users ----

TEST(Users, AddingAUser) {
    struct Case {
        QString name, password, confirmation;
        users::Added result;
    };
    // Cases run in order on one set, so later ones see the users added before them. A blank name
    // is EmptyName; a differing or empty confirmation is Mismatch; a name that differs from an
    // existing one only in letter case is Exists, as is the super administrator. A name with
    // leading and trailing blanks is accepted and stored as typed.
    const QList<Case> cases{
        {"张三", "123", "123", users::Added::Done},     {"o'neil", "42", "42", users::Added::Done},
        {"空口令", "", "", users::Added::Done},         {" 前后空格 ", "5", "5", users::Added::Done},
        {"", "1", "1", users::Added::EmptyName},        {"   ", "1", "1", users::Added::EmptyName},
        {"李四", "123", "124", users::Added::Mismatch}, {"李四", "123", "", users::Added::Mismatch},
        {"张三", "9", "9", users::Added::Exists},       {"O'NEIL", "9", "9", users::Added::Exists},
        {"超级管理员", "9", "9", users::Added::Exists},
    };
    TempAccountSet set(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Counts taken before each case show a refused addition wrote nothing.
        const qlonglong usersBefore = count(set.db(), "用户信息表");
        const qlonglong rightsBefore = count(set.db(), "用户权限表");
        EXPECT_EQ(users::addUser(set.db(), c.name, c.password, c.confirmation), c.result);
        if (c.result != users::Added::Done) {
            EXPECT_EQ(count(set.db(), "用户信息表"), usersBefore);
            EXPECT_EQ(count(set.db(), "用户权限表"), rightsBefore);
            continue;
        }
        // The name as typed, the hash that the login verifies, 176 refused rights.
        const auto rows =
            sql::rows(set.db(), "SELECT yhmc, yhkl FROM 用户信息表 WHERE yhmc=? COLLATE BINARY", {c.name});
        ASSERT_EQ(rows.size(), 1);
        const QString stored = rows.first().value(1).toString();
        EXPECT_EQ(stored.isEmpty(), c.password.isEmpty());
        EXPECT_NE(stored, c.password.isEmpty() ? "x" : c.password);
        EXPECT_TRUE(login::checkPassword(set.db(), c.name, c.password));
        EXPECT_FALSE(login::checkPassword(set.db(), c.name, "77"));
        // Each new user gets 176 rights rows, all with pd 'false'.
        EXPECT_EQ(count(set.db(), "用户权限表", "yhmc=? COLLATE BINARY", {c.name}), 176);
        EXPECT_EQ(count(set.db(), "用户权限表", "yhmc=? COLLATE BINARY AND pd='false'", {c.name}), 176);
        EXPECT_EQ(count(set.db(), "用户权限表"), rightsBefore + 176);
    }
}

TEST(Users, AFailedAdditionLeavesNoUserAndNoRights) {
    TempAccountSet set(true);
    const qlonglong rightsBefore = count(set.db(), "用户权限表");
    // The seeding fails half-way, after the user row and 95 rights rows.
    failOnInsert(set.db(), "用户权限表", "NEW.yhqx = 'n100'");
    EXPECT_THROW(users::addUser(set.db(), "王五", "1", "1"), sql::Error);
    EXPECT_EQ(count(set.db(), "用户信息表", "yhmc=?", {"王五"}), 0);
    EXPECT_EQ(count(set.db(), "用户权限表"), rightsBefore);
    // A password field that is not a number cannot be stored either.
    sql::exec(set.db(), "DROP TRIGGER injected_failure");
    // Passwords are stored as numbers, so letters throw Failure before anything is written.
    EXPECT_THROW(users::addUser(set.db(), "王五", "abc", "abc"), Failure);
    EXPECT_EQ(count(set.db(), "用户信息表", "yhmc=?", {"王五"}), 0);
}

TEST(Users, ChangingTheOperatorsPassword) {
    TempAccountSet set(true);
    ASSERT_EQ(users::addUser(set.db(), "张三", "123", "123"), users::Added::Done);
    ASSERT_EQ(users::addUser(set.db(), "李四", "456", "456"), users::Added::Done);
    using users::Changed;
    // A wrong old password, an empty one for a user who has a password, and an unknown user all
    // give WrongOld.
    EXPECT_EQ(users::changePassword(set.db(), "张三", "456", "9", "9"), Changed::WrongOld);
    EXPECT_EQ(users::changePassword(set.db(), "张三", "", "9", "9"), Changed::WrongOld);
    EXPECT_EQ(users::changePassword(set.db(), "无此人", "", "9", "9"), Changed::WrongOld);
    // A mismatched confirmation leaves the old password working.
    EXPECT_EQ(users::changePassword(set.db(), "张三", "123", "9", "8"), Changed::Mismatch);
    EXPECT_TRUE(login::checkPassword(set.db(), "张三", "123"));
    EXPECT_EQ(users::changePassword(set.db(), "张三", "123", "9", "9"), Changed::Done);
    EXPECT_TRUE(login::checkPassword(set.db(), "张三", "9"));
    EXPECT_FALSE(login::checkPassword(set.db(), "张三", "123"));
    EXPECT_TRUE(login::checkPassword(set.db(), "李四", "456"));
    EXPECT_EQ(users::changePassword(set.db(), "张三", "9", "9", "9"), Changed::Done); // the same one again
    // An empty new password clears the stored value to empty text.
    EXPECT_EQ(users::changePassword(set.db(), "张三", "9", "", ""), Changed::Done);
    EXPECT_EQ(sql::scalar(set.db(), "SELECT yhkl FROM 用户信息表 WHERE yhmc='张三'").toString(), "");
}

TEST(Users, DeletingAUserNeedsThatUsersOwnPassword) {
    TempAccountSet set(true);
    ASSERT_EQ(users::addUser(set.db(), "张三", "123", "123"), users::Added::Done);
    ASSERT_EQ(users::addUser(set.db(), "李四", "456", "456"), users::Added::Done);
    const qlonglong rights = count(set.db(), "用户权限表");
    using users::Deleted;
    // Only the deleted user's own password is accepted; another user's or the super
    // administrator's is WrongPassword.
    EXPECT_EQ(users::deleteUser(set.db(), "张三", "456"), Deleted::WrongPassword); // another user's password
    EXPECT_EQ(users::deleteUser(set.db(), "张三", "8888"), Deleted::WrongPassword);
    EXPECT_EQ(users::deleteUser(set.db(), "无此人", ""), Deleted::WrongPassword);
    // The super administrator is Refused even with the right password.
    EXPECT_EQ(users::deleteUser(set.db(), "超级管理员", "8888"), Deleted::Refused);
    EXPECT_EQ(count(set.db(), "用户权限表"), rights);
    EXPECT_EQ(users::deleteUser(set.db(), "张三", "123"), Deleted::Done);
    EXPECT_EQ(count(set.db(), "用户信息表", "yhmc='张三'"), 0);
    EXPECT_EQ(count(set.db(), "用户权限表", "yhmc='张三'"), 0);
    // Deleting a user removes their 176 rights rows and nobody else's.
    EXPECT_EQ(count(set.db(), "用户权限表"), rights - 176);
    EXPECT_EQ(count(set.db(), "用户权限表", "yhmc='李四'"), 176);
    EXPECT_EQ(count(set.db(), "用户信息表", "yhmc='超级管理员'"), 1);
}

// ---- Rights ----

TEST(Rights, TheFiftySixBoxes) {
    // The window's 56 boxes: 20 on the first page, 20 on the second and 16 on the third. Keys are
    // unique and lower case; object names differ from keys in case for some boxes, such as the
    // last one, N97, while another, n52, matches its key.
    const auto& boxes = rightsadmin::boxes();
    ASSERT_EQ(boxes.size(), 56);
    QList<int> perPage(3, 0);
    QSet<QString> keys;
    for (const rightsadmin::RightBox& b : boxes) {
        // `page` indexes the three pages, so it must lie between 0 and 2.
        ++perPage[b.page];
        keys.insert(b.key);
        EXPECT_TRUE(b.key.startsWith('n')) << b.key.toStdString();
        EXPECT_TRUE(datagen::rightKeys().contains(b.key)) << b.key.toStdString();
    }
    EXPECT_EQ(perPage, QList<int>({20, 20, 16}));
    EXPECT_EQ(keys.size(), 56);
    EXPECT_EQ(boxes.first().key, "n10");
    EXPECT_EQ(boxes.first().caption, "新增用户");
    EXPECT_EQ(boxes.at(20).caption, "入库登记");
    EXPECT_EQ(boxes.last().key, "n97");
    EXPECT_EQ(boxes.last().objectName, "N97");
    EXPECT_EQ(boxes.at(54).objectName, "n52");
    EXPECT_EQ(rightsadmin::pages(), QStringList({"文件及资料", "仓库管理及查询", "图形分析及其它"}));
}

TEST(Rights, GrantWritesExactlyTheExistingRowsOfTheFiftySixKeys) {
    TempAccountSet set(true);
    ASSERT_EQ(users::addUser(set.db(), "张三", "1", "1"), users::Added::Done);
    // A user of an older set: some rows missing, one key stored in upper case, a key outside the 56 granted.
    sql::exec(set.db(), "DELETE FROM 用户权限表 WHERE yhmc='张三' AND yhqx IN ('n24','n97')");
    sql::exec(set.db(), "UPDATE 用户权限表 SET yhqx='N10' WHERE yhmc='张三' AND yhqx='n10'");
    sql::exec(set.db(), "UPDATE 用户权限表 SET pd='true' WHERE yhmc='张三' AND yhqx IN ('n5','n180','n33')");
    const qlonglong rows = count(set.db(), "用户权限表");

    // grant sets pd for the rows of the 56 keys that exist with exactly that spelling and never
    // inserts. n27 and n67 become true. n33 is among the 56 but not in the list, so it is
    // withdrawn. n24 and n97 have no rows and get none. N10 does not match its key as stored, so
    // it stays false. n5 and n180 lie outside the 56 and keep true.
    EXPECT_EQ(rightsadmin::grant(set.db(), "张三", {"n27", "n24", "n97", "n10", "n67"}), rightsadmin::Granted::Done);
    auto pd = [&](const char* key) {
        return sql::scalar(set.db(), "SELECT pd FROM 用户权限表 WHERE yhmc='张三' AND yhqx=? COLLATE BINARY", {key});
    };
    EXPECT_EQ(pd("n27").toString(), "true");
    EXPECT_EQ(pd("n67").toString(), "true");
    EXPECT_EQ(pd("n33").toString(), "false"); // withdrawn
    EXPECT_EQ(pd("n6").toString(), "false");
    EXPECT_FALSE(pd("n24").isValid()); // not made
    EXPECT_FALSE(pd("n97").isValid());
    EXPECT_EQ(pd("N10").toString(), "false"); // not one of the keys as stored
    EXPECT_EQ(pd("n5").toString(), "true");   // outside the 56
    EXPECT_EQ(pd("n180").toString(), "true");
    // The row count is unchanged, and every row of the user holds exactly 'true' or 'false'.
    EXPECT_EQ(count(set.db(), "用户权限表"), rows);
    EXPECT_EQ(count(set.db(), "用户权限表", "yhmc='张三' AND pd NOT IN ('true','false')"), 0);
    EXPECT_EQ(rightsadmin::grantedKeys(set.db(), "张三"), QSet<QString>({"n27", "n67"}));
    // Other users keep theirs; the super administrator cannot be changed here.
    EXPECT_EQ(rightsadmin::grant(set.db(), "超级管理员", {}), rightsadmin::Granted::Refused);
    EXPECT_EQ(count(set.db(), "用户权限表", "yhmc='超级管理员' AND pd='true'"), 176);
}

TEST(Rights, LoadingTicksOnlyExactTrueRowsOfTheKeys) {
    TempAccountSet set;
    // Only rows whose key is one of the 56 as stored and whose pd is exactly "true" count: "TRUE",
    // "N24", the key n5 outside the 56 and n6's false are rejected, and 乙's rows belong to another
    // user, leaving n10 and n97.
    const QList<std::tuple<const char*, const char*>> stored{{"n10", "true"}, {"n27", "TRUE"}, {"N24", "true"},
                                                             {"n5", "true"},  {"n97", "true"}, {"n6", "false"}};
    for (const auto& [key, pd] : stored)
        sql::insertRow(set.db(), "用户权限表", {{"yhmc", "甲"}, {"yhqx", key}, {"pd", pd}});
    sql::insertRow(set.db(), "用户权限表", {{"yhmc", "乙"}, {"yhqx", "n6"}, {"pd", "true"}});
    EXPECT_EQ(rightsadmin::grantedKeys(set.db(), "甲"), QSet<QString>({"n10", "n97"}));
}

// ---- Backup and restore ----

class Backups : public SystemFolder {
protected:
    void SetUp() override {
        // Adds to the system folder one created set in m_out and an empty backups folder below it.
        SystemFolder::SetUp();
        m_setPath = filecopy::mdbPath(m_out.path(), "仓库");
        accountsets::createSet(system(), paths::systemDatabase(), m_setPath, {"01", "仓库", "2026-12-01", ""});
        QDir(m_out.path()).mkpath("backups");
        m_backups = m_out.filePath("backups");
    }
    // Backs up the fixture's set under `name` and returns the newest row of the backup register.
    backup::BackupRow makeBackup(const QString& name) {
        backup::backupSet(system(), m_setPath, filecopy::mdbPath(m_backups, name), name, "2026-12-05");
        return backup::list(system()).last();
    }
    // The list row that names `path`, or a default row when none does.
    accountsets::SetRow listed(const QString& path) const {
        for (const accountsets::SetRow& r : accountsets::list(system()))
            if (r.bclj == path)
                return r;
        return {};
    }
    QString m_setPath;
    QString m_backups;
};

TEST_F(Backups, ABackupIsAWholeCopyRegisteredInOneStep) {
    const QString target = filecopy::mdbPath(m_backups, " 周一 o'k ");
    // Unlike set names, the backup name is kept with its blanks.
    backup::backupSet(system(), m_setPath, target, " 周一 o'k ", "2026-12-05");
    EXPECT_EQ(contentOf(target), contentOf(m_setPath));
    EXPECT_EQ(filesIn(m_backups), QStringList{" 周一 o'k .mdb"});
    const auto rows = backup::list(system());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().bfmc, " 周一 o'k ");
    EXPECT_EQ(rows.first().bclj, target);
    EXPECT_EQ(rows.first().bfrq, "2026-12-05");
    // hylj records the set the backup was taken from; modes two and three restore into that path.
    EXPECT_EQ(rows.first().hylj, m_setPath);
}

TEST_F(Backups, AFailedBackupLeavesNoFileAndNoRow) {
    struct Case {
        const char* what;
        QString source;
        QString date = "2026-12-05";
        bool existing = false;
        bool failAppend = false;
    };
    // Cases in order: the built-in set's marker, a relative path, a set file that is gone, a date
    // in another form, a register that refuses the row, and a target that already exists. Each
    // must leave no backup row, and no file but a pre-existing one, which must keep its bytes.
    const QList<Case> cases{
        {"the built-in set names no file", paths::builtinMarker()},
        {"a relative path", "resrore/vorda_soft 2000.mdb"},
        {"a set file that is gone", m_out.filePath("gone.mdb")},
        {"a date that is not a date", m_setPath, "5.12.2026"},
        {"the register refuses the row", m_setPath, "2026-12-05", false, true},
        {"the target exists", m_setPath, "2026-12-05", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = filecopy::mdbPath(m_backups, "b");
        if (c.existing) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("older");
        }
        if (c.failAppend)
            failOnInsert(system(), "备份信息表");
        EXPECT_ANY_THROW(backup::backupSet(system(), c.source, target, "b", c.date));
        EXPECT_EQ(count(system(), "备份信息表"), 0);
        if (c.existing) {
            EXPECT_EQ(bytes(target), "older");
            QFile::remove(target);
        }
        // Checked after the pre-existing file is removed, so any pending copy left behind would
        // show.
        EXPECT_EQ(filesIn(m_backups), QStringList());
        if (c.failAppend)
            sql::exec(system(), "DROP TRIGGER injected_failure");
    }
}

TEST_F(Backups, ModeOneMakesTheBackupFileASetOnce) {
    // The backup is made on the fixture's clock day; moving the clock forward shows that the new
    // row takes the day of the restore.
    const backup::BackupRow b = makeBackup("周一");
    dates::Clock::set(QDateTime(QDate(2026, 12, 20), QTime(8, 0)));
    // Mode one lists the backup file itself as a set, with the backup name as both number and name
    // and an empty password and net.
    EXPECT_EQ(backup::restoreAsNewSet(system(), b), backup::Restored::Done);
    const accountsets::SetRow row = listed(b.bclj);
    EXPECT_EQ(row.ztbh, "周一");
    EXPECT_EQ(row.ztmc, "周一");
    EXPECT_EQ(row.net, "");
    EXPECT_EQ(row.kl, "");
    EXPECT_EQ(sql::scalar(system(), "SELECT jlrq FROM 帐套信息表 WHERE seq=?", {row.seq}).toString(), "2026-12-20");
    // A second mode-one restore of the same backup is AlreadyListed; the list stays at three rows:
    // the first one, the fixture's set and the restored one.
    EXPECT_EQ(backup::restoreAsNewSet(system(), b), backup::Restored::AlreadyListed);
    EXPECT_EQ(listRows(), 3);
    EXPECT_EQ(filesIn(m_backups), QStringList{"周一.mdb"}); // no copy made
    // Deleting that set in the list deletes the backup file: the list owns it.
    EXPECT_EQ(accountsets::deleteSet(system(), row, ""), accountsets::Deleted::RowAndFile);
    EXPECT_FALSE(QFileInfo::exists(b.bclj));
}

TEST_F(Backups, ModesTwoAndThreeRestoreIntoTheSetAndRenameItsRow) {
    const backup::BackupRow b = makeBackup("周一");
    // Both the content and the exact bytes of the backup are kept, so the restore can be shown to
    // read it without changing it.
    const QStringList backupContent = contentOf(b.bclj);
    const QByteArray backupBytes = bytes(b.bclj);
    {
        SqliteFile set = SqliteFile::open(m_setPath);
        // Work done after the backup makes the set differ from it, so the restore can be seen to
        // undo it.
        sql::insertRow(set.db(), "仓库信息表", {{"ckmc", "后来的仓库"}});
    }
    ASSERT_NE(contentOf(m_setPath), backupContent);
    const qlonglong seq = listed(m_setPath).seq;
    const auto rowOf = [&] {
        const auto row = sql::rows(system(), "SELECT ztbh, ztmc, bclj, jlrq FROM 帐套信息表 WHERE seq=?", {seq});
        return row.size() == 1 ? row.first() : QSqlRecord();
    };

    // restoreOver copies the backup into the set's own file and renames its list row to the given
    // name; jlrq keeps the day the set was created.
    EXPECT_EQ(backup::restoreOver(system(), b, "周一", QString()), backup::Restored::Done);
    EXPECT_EQ(contentOf(m_setPath), backupContent);
    EXPECT_EQ(rowOf().value("ztbh").toString(), "周一");
    EXPECT_EQ(rowOf().value("ztmc").toString(), "周一");
    // The row keeps naming the set's own file; the backup stays a backup, byte for byte.
    EXPECT_EQ(rowOf().value("bclj").toString(), m_setPath);
    EXPECT_EQ(rowOf().value("jlrq").toString(), "2026-12-13");
    EXPECT_EQ(bytes(b.bclj), backupBytes);
    // Only the set file is in the folder: no pending file or journal was left, and the backups
    // folder is not a file.
    EXPECT_EQ(filesIn(m_out.path()), QStringList{"仓库.mdb"});

    // Mode 3, under a typed name; later work in the set leaves the backup alone.
    {
        SqliteFile set = SqliteFile::open(m_setPath);
        sql::insertRow(set.db(), "仓库信息表", {{"ckmc", "再后来的仓库"}});
    }
    EXPECT_EQ(backup::restoreOver(system(), b, " 新名 ", QString()), backup::Restored::Done);
    // The typed name is kept with its blanks.
    EXPECT_EQ(rowOf().value("ztmc").toString(), " 新名 ");
    EXPECT_EQ(rowOf().value("bclj").toString(), m_setPath);
    EXPECT_EQ(contentOf(m_setPath), backupContent);
    EXPECT_EQ(bytes(b.bclj), backupBytes);
    // No row was added; the set's own row was renamed.
    EXPECT_EQ(listRows(), 2);

    // A set file that is gone, or that is no database any more, is made again from the backup; a journal left
    // beside it is not taken in.
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "gone");
        QFile::remove(m_setPath);
        if (damaged) {
            QFile f(m_setPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'z'));
        }
        QFile journal(m_setPath + "-journal");
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(4096, 'j'));
        journal.close();
        EXPECT_EQ(backup::restoreOver(system(), b, "周一", QString()), backup::Restored::Done);
        EXPECT_EQ(contentOf(m_setPath), backupContent);
        EXPECT_EQ(rowOf().value("bclj").toString(), m_setPath);
        EXPECT_EQ(filesIn(m_out.path()), QStringList{"仓库.mdb"});
    }
}

TEST_F(Backups, ModesTwoAndThreeRefuseOrFailWithoutWriting) {
    const backup::BackupRow b = makeBackup("周一");
    {
        SqliteFile set = SqliteFile::open(m_setPath);
        sql::insertRow(set.db(), "仓库信息表", {{"ckmc", "后来的仓库"}});
    }
    const QStringList setContent = contentOf(m_setPath);
    const auto listBefore = sql::rows(system(), "SELECT * FROM 帐套信息表 ORDER BY seq");
    // Checks that the set's content, its list row and the folder's files are all as before.
    const auto unchanged = [&] {
        EXPECT_EQ(contentOf(m_setPath), setContent);
        EXPECT_EQ(sql::rows(system(), "SELECT * FROM 帐套信息表 ORDER BY seq"), listBefore);
        EXPECT_EQ(filesIn(m_out.path()), QStringList{"仓库.mdb"});
    };

    // A backup row without a restore path gives NoRestorePath.
    backup::BackupRow noPath = b;
    noPath.hylj.clear();
    EXPECT_EQ(backup::restoreOver(system(), noPath, "x", QString()), backup::Restored::NoRestorePath);
    unchanged();
    {
        // The open set, however its path is spelt.
        SqliteFile open = SqliteFile::open(m_setPath);
        // The last argument is the path of the open set; it is refused even spelt with "/./" in
        // it.
        EXPECT_EQ(backup::restoreOver(system(), b, "x", m_setPath), backup::Restored::OverOpenSet);
        EXPECT_EQ(backup::restoreOver(system(), b, "x", m_out.path() + "/./仓库.mdb"), backup::Restored::OverOpenSet);
        unchanged();
    }
    // A backup that no longer reads as a database fails the copy.
    const QByteArray good = bytes(b.bclj);
    {
        QFile f(b.bclj);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'z'));
    }
    // A backup overwritten with bytes that are no database makes the copy throw, and the set stays
    // as it was.
    EXPECT_ANY_THROW(backup::restoreOver(system(), b, "x", QString()));
    unchanged();
    {
        QFile f(b.bclj);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The good bytes go back before the next case.
        f.write(good);
    }
    // The list no longer names hylj: nothing is written until the user asks for the row again.
    sql::exec(system(), "DELETE FROM 帐套信息表 WHERE bclj=?", {m_setPath});
    const qlonglong rows = listRows();
    EXPECT_EQ(backup::restoreOver(system(), b, "x", QString()), backup::Restored::RowMissing);
    EXPECT_EQ(contentOf(m_setPath), setContent);
    EXPECT_EQ(listRows(), rows);
    backup::relist(system(), b, "x");
    EXPECT_EQ(listed(b.bclj).ztmc, "x");
    EXPECT_EQ(contentOf(m_setPath), setContent);
}

// A backup that is an SQLite database but no account set of this system is refused in every mode, with a message
// naming it; the list, the set and the file stay as they were.
TEST_F(Backups, ARestoreTakesAccountSetsOnly) {
    // The backup row is pointed at a database that shares one table name with an account set but
    // lacks the rest.
    backup::BackupRow b = makeBackup("周一");
    b.bclj = filecopy::mdbPath(m_backups, "别的数据库");
    {
        SqliteFile other = SqliteFile::create(b.bclj);
        sql::exec(other.db(), "CREATE TABLE 用户信息表 (yhmc TEXT, yhkl TEXT)");
        sql::exec(other.db(), "CREATE TABLE notes (t TEXT)");
        sql::exec(other.db(), "INSERT INTO notes VALUES ('not a set')");
    }
    const QByteArray otherBytes = bytes(b.bclj);
    const auto listBefore = sql::rows(system(), "SELECT * FROM 帐套信息表 ORDER BY seq");
    const QStringList setContent = contentOf(m_setPath);
    // Mode one, mode two under the backup's name and mode three under a new name.
    const QList<std::function<void()>> modes{
        [&] { backup::restoreAsNewSet(system(), b); },
        [&] { backup::restoreOver(system(), b, "周一", QString()); },
        [&] { backup::restoreOver(system(), b, "新名", QString()); },
    };
    for (const auto& mode : modes) {
        try {
            mode();
            ADD_FAILURE() << "a database that is no account set was restored";
        } catch (const filecopy::Error& e) {
            // The error must be filecopy::Error and name the refused file; any other exception
            // type escapes the test and fails it.
            EXPECT_TRUE(e.text().contains(b.bclj)) << s(e.text());
        }
        EXPECT_EQ(sql::rows(system(), "SELECT * FROM 帐套信息表 ORDER BY seq"), listBefore);
        EXPECT_EQ(contentOf(m_setPath), setContent);
        EXPECT_EQ(bytes(b.bclj), otherBytes);
    }
}

TEST_F(Backups, CheckingAndDeletingRegisterRows) {
    const backup::BackupRow a = makeBackup("a");
    const backup::BackupRow gone = makeBackup("gone");
    const backup::BackupRow c = makeBackup("c");
    // Removing one backup file leaves its row naming a file that is gone.
    QFile::remove(gone.bclj);
    // removeMissing drops rows whose file is gone and returns how many; a second call finds none.
    EXPECT_EQ(backup::removeMissing(system()), 1);
    QStringList names;
    for (const backup::BackupRow& r : backup::list(system()))
        names << r.bfmc;
    EXPECT_EQ(names, QStringList({"a", "c"}));
    EXPECT_EQ(backup::removeMissing(system()), 0);

    // Deleting a backup deletes its file, but never the file of the open set.
    backup::deleteBackup(system(), a, m_setPath);
    EXPECT_FALSE(QFileInfo::exists(a.bclj));
    backup::deleteBackup(system(), c, c.bclj);
    EXPECT_TRUE(QFileInfo::exists(c.bclj));
    EXPECT_EQ(count(system(), "备份信息表"), 0);
}

// ---- Maintenance ----

struct Doc {
    // The header table of a document kind, its lines table, and the names of its date and number
    // columns; the stocktaking kind uses other column names.
    const char* header;
    const char* lines;
    const char* dateColumn;
    const char* numberColumn;
};
// The order must match maintenance::kinds(), since the batch purge test indexes both lists with
// the same i.
const QList<Doc> docKinds{
    {"入库信息表", "入库信息详表", "rdrq", "djbh"}, {"出库信息表", "出库信息详表", "rdrq", "djbh"},
    {"调库信息表", "调库信息详表", "rdrq", "djbh"}, {"损耗信息表", "损耗信息详表", "rdrq", "djbh"},
    {"盘点信息表", "盘点信息详表", "pdrq", "pdhm"},
};

// One document per kind and date: a header, two lines, a queue row; and stock rows.
void fillDocuments(const QSqlDatabase& db, const QStringList& days) {
    // One transaction for all inserts. For each kind and day the number is the header table's
    // first two characters followed by the day, so 入库信息表 on a day gives "入库" and the day. Each
    // gets a header, two lines with bm "0001" and one 单据审核表 row; one stock row follows. Five days
    // therefore give 25 headers, 50 lines and 25 queue rows.
    sql::Transaction tx(db);
    for (const Doc& k : docKinds) {
        for (const QString& day : days) {
            const QString number = QString::fromUtf8(k.header).left(2) + day;
            sql::insertRow(db, k.header, {{k.numberColumn, number}, {k.dateColumn, day}});
            for (int i = 0; i < 2; ++i)
                sql::insertRow(db, k.lines, {{k.numberColumn, number}, {k.dateColumn, day}, {"bm", "0001"}});
            sql::insertRow(db, "单据审核表", {{"djbh", number}, {"djmc", k.header}});
        }
    }
    sql::insertRow(db, "库存信息表", {{"ckmc", "总仓库"}, {"bm", "0001"}, {"sl", 5.0}});
    tx.commit();
}

// The permissions a new file gets under `mask`, as any program of the user would make it.
QFile::Permissions underUmask(mode_t mask) {
    // Starts from 0666, the mode a file is usually created with, and takes away the mask: 022
    // gives 0644 (owner read and write, group and others read), 002 gives 0664, 027 gives 0640.
    const mode_t mode = 0666 & ~mask;
    QFile::Permissions p;
    const QList<std::pair<mode_t, QFile::Permission>> bits{{S_IRUSR, QFile::ReadOwner}, {S_IWUSR, QFile::WriteOwner},
                                                           {S_IRGRP, QFile::ReadGroup}, {S_IWGRP, QFile::WriteGroup},
                                                           {S_IROTH, QFile::ReadOther}, {S_IWOTH, QFile::WriteOther}};
    for (const auto& [bit, permission] : bits)
        if (mode & bit)
            p |= permission;
    return p;
}

QFile::Permissions permissionsOf(const QString& path) {
    // Keeps only the read and write bits of owner, group and others, dropping execute bits and
    // Qt's User flags, which underUmask has no counterpart for.
    return QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
}

TEST_F(Backups, SetsBackupsAndRestoredSetsHaveTheUmasksPermissions) {
    // The process umask is set for each round, and the previous mask is put back once the round's
    // checks on new files are done.
    for (const mode_t mask : {mode_t(022), mode_t(002), mode_t(027)}) {
        SCOPED_TRACE(mask);
        const mode_t before = umask(mask);
        // The mask in octal, padded to three digits: 022 gives "u022".
        const QString name = QStringLiteral("u%1").arg(mask, 3, 8, QLatin1Char('0'));
        const QString set = filecopy::mdbPath(m_out.path(), name);
        accountsets::createSet(system(), paths::systemDatabase(), set, {name, name, "2026-12-01", ""});
        const QString saved = filecopy::mdbPath(m_backups, name);
        backup::backupSet(system(), set, saved, name, "2026-12-05");
        const backup::BackupRow b = backup::list(system()).last();
        ASSERT_EQ(b.bclj, saved);
        // A new set and a new backup both get exactly the permissions the umask allows, not the
        // template's or the source's.
        EXPECT_EQ(permissionsOf(set), underUmask(mask));
        EXPECT_EQ(permissionsOf(saved), underUmask(mask));
        // A restore goes into the set's own file, which keeps whatever permissions it was given.
        QFile::setPermissions(set, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(backup::restoreOver(system(), b, name, QString()), backup::Restored::Done);
        umask(before);
        EXPECT_EQ(permissionsOf(set), QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST_F(Backups, ACopyThatFailsOrIsKilledMidwayDoesNotBlockTheNext) {
    const QString target = filecopy::mdbPath(m_backups, "周五");
    const auto noStaleFiles = [&] { EXPECT_EQ(filesIn(m_backups), QStringList{"周五.mdb"}); };

    // An error thrown in the middle of the copy.
    EXPECT_THROW(backup::backupSet(system(), m_setPath, target, "周五", "2026-12-05",
                                   [](qint64, qint64) { throw std::runtime_error("interrupted"); }),
                 std::runtime_error);
    EXPECT_EQ(filesIn(m_backups), QStringList());
    EXPECT_EQ(count(system(), "备份信息表"), 0);

    // A process killed in the middle of its copy leaves its pending file behind.
    const pid_t child = fork();
    // The child opens its own connection instead of using the parent's across the fork. Its
    // callback kills it with SIGKILL at the first report, in the middle of the copy; the catch and
    // _exit make sure the child never returns into googletest.
    if (child == 0) {
        try {
            SqliteFile own = SqliteFile::open(paths::systemDatabase());
            backup::backupSet(own.db(), m_setPath, target, "周五", "2026-12-05",
                              [](qint64, qint64) { raise(SIGKILL); });
        } catch (...) {
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have died by SIGKILL, not by the catch and _exit path.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The only thing left is a pending file, and no row.
    ASSERT_EQ(filesIn(m_backups).size(), 1);
    EXPECT_TRUE(filesIn(m_backups).first().startsWith(".vorda-"));
    EXPECT_EQ(count(system(), "备份信息表"), 0);
    // The next backup of the same name succeeds and clears the stale pending file.
    backup::backupSet(system(), m_setPath, target, "周五", "2026-12-05");
    noStaleFiles();
    EXPECT_EQ(count(system(), "备份信息表"), 1);

    // Ended after its row was written but before its file was in place: the row alone is taken over.
    QFile::remove(target);
    backup::backupSet(system(), m_setPath, target, "周五", "2026-12-06");
    noStaleFiles();
    EXPECT_EQ(count(system(), "备份信息表"), 1);
    EXPECT_EQ(backup::list(system()).first().bfrq, "2026-12-06");

    // New sets the same way.
    const QString set = filecopy::mdbPath(m_out.path(), "新");
    // The same with sets: a thrown callback, then a row whose file was removed, are each taken
    // over by the next creation of that name.
    EXPECT_THROW(accountsets::createSet(system(), paths::systemDatabase(), set, {"9", "新", "2026-12-01", ""},
                                        [](qint64, qint64) { throw std::runtime_error("interrupted"); }),
                 std::runtime_error);
    accountsets::createSet(system(), paths::systemDatabase(), set, {"9", "新", "2026-12-01", ""});
    QFile::remove(set);
    accountsets::createSet(system(), paths::systemDatabase(), set, {"9", "新", "2026-12-01", ""});
    EXPECT_EQ(count(system(), "帐套信息表", "bclj=?", {set}), 1);
    EXPECT_EQ(filesIn(m_out.path()), QStringList({"仓库.mdb", "新.mdb"}));
}

// A program killed at any moment of 新增帐套, 删除帐套 or a backup leaves the list and the files as they were, as
// they were to be, or with a pending file and a row naming no file that the next attempt takes over: the next
// attempt of the same name works, and no file is left that no row names.
TEST_F(Backups, AKillAtAnyMomentLeavesNoFileWithoutARow) {
    // Each op runs 24 kill rounds.
    enum class Op { Create, Delete, Backup };
    const auto setPath = [&](int i) { return filecopy::mdbPath(m_out.path(), QStringLiteral("套%1").arg(i)); };
    const auto backupPath = [&](int i) { return filecopy::mdbPath(m_backups, QStringLiteral("备%1").arg(i)); };
    const auto isListed = [&](const QString& path) { return count(system(), "帐套信息表", "bclj=?", {path}) > 0; };
    const auto isRegistered = [&](const QString& path) { return count(system(), "备份信息表", "bclj=?", {path}) > 0; };
    // Every set gets number "9" and name "套"; only its path, from the index, differs.
    const auto create = [&](const QSqlDatabase& db, int i) {
        accountsets::createSet(db, paths::systemDatabase(), setPath(i), {"9", "套", "2026-12-01", ""});
    };
    // Deletes every row naming set i, and its file.
    const auto removeSet = [&](const QSqlDatabase& db, int i) {
        for (const accountsets::SetRow& r : accountsets::list(db)) {
            if (r.bclj == setPath(i)) {
                EXPECT_EQ(accountsets::deleteSet(db, r, ""), accountsets::Deleted::RowAndFile);
            }
        }
    };
    const auto makeBackup = [&](const QSqlDatabase& db, int i) {
        backup::backupSet(db, m_setPath, backupPath(i), "备", "2026-12-05");
    };
    // Files and rows agree: every .mdb file of the folder is named by a row and every row names a file; nothing
    // pending is left.
    const auto agree = [&](const QString& folder, const QString& table) {
        QStringList files = filesIn(folder), named;
        for (const QSqlRecord& r : sql::rows(system(), "SELECT bclj FROM " + table))
            if (QFileInfo(r.value(0).toString()).absolutePath() == QFileInfo(folder).absoluteFilePath())
                named << QFileInfo(r.value(0).toString()).fileName();
        files.removeAll("backups");
        // A program ended in the instant between making its pending file and locking it leaves it empty under its
        // first name; the copies after it remove it once it is a minute old (PendingFilesNobodyHoldsAreRemoved).
        files.removeIf([&](const QString& f) { return f.endsWith(".new") && QFileInfo(folder + "/" + f).size() == 0; });
        files.sort();
        named.sort();
        EXPECT_EQ(files, named);
    };
    const QTemporaryDir markDir;
    // The marks file lives in its own temporary folder, so it never shows up among the files
    // compared.
    const QString marks = markDir.filePath("marks");
    int landed = 0;
    // A fixed seed makes the kill moments repeat from run to run.
    std::mt19937 random(20261214);
    // The first index of each round; set after each round past every name the child may have
    // touched.
    int next = 0;
    for (const Op op : {Op::Create, Op::Delete, Op::Backup}) {
        for (int kill = 0; kill < 24; ++kill) {
            SCOPED_TRACE(QStringLiteral("op %1 kill %2").arg(int(op)).arg(kill).toStdString());
            // The child says which name it is at before each step, through a descriptor it inherits.
            const int markFd =
                ::open(QFile::encodeName(marks).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
            ASSERT_GE(markFd, 0);
            const int first = next;
            // A delete round needs a set to exist before the child starts.
            if (op == Op::Delete)
                create(system(), first);
            const pid_t child = fork();
            if (child == 0) {
                // The child opens its own connection, then writes "r" to say it is ready.
                SqliteFile own = SqliteFile::open(paths::systemDatabase());
                if (::write(markFd, "r\n", 2) != 2)
                    _exit(1);
                // Before each step the child writes the index it is about to work on, then does
                // the op; the loop only ends when the child is killed. In a delete round it
                // creates set i before writing i's mark, so set last+1 may exist without its mark.
                for (int i = first;; ++i) {
                    if (op == Op::Delete && i > first)
                        create(own.db(), i);
                    const QByteArray line = QByteArray::number(i) + '\n';
                    if (::write(markFd, line.constData(), size_t(line.size())) != line.size())
                        _exit(1);
                    if (op == Op::Create)
                        create(own.db(), i);
                    else if (op == Op::Delete)
                        removeSet(own.db(), i);
                    else
                        makeBackup(own.db(), i);
                }
            }
            ::close(markFd);
            // Waits until the child has written something or has ended, then lets it run for 0 to
            // 80 ms before the kill.
            ASSERT_GT(child, 0);
            // Killed at a random moment once it is at work.
            while (QFileInfo(marks).size() == 0 && waitpid(child, nullptr, WNOHANG) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 80000)(random)));
            ::kill(child, SIGKILL);
            ASSERT_EQ(waitpid(child, nullptr, 0), child);
            // The marks read back: "r" alone means the child was killed before any step. From "r",
            // "5", "6" the last index is 6 and the next round starts at 8.
            const QList<QByteArray> done = bytes(marks).trimmed().split('\n');
            const bool atWork = done.size() > 1;
            const int last = atWork ? done.last().toInt() : first;
            landed += atWork ? 1 : 0;
            next = last + 2;
            // The next attempt of the names the child may have been at work on.
            for (int i : {last, last + 1}) {
                // For backups: any backup that is not both registered and on disk is made again,
                // and must work.
                if (op == Op::Backup) {
                    if (!(isRegistered(backupPath(i)) && QFileInfo::exists(backupPath(i)))) {
                        EXPECT_NO_THROW(makeBackup(system(), i)) << i;
                    }
                    continue;
                }
                // For sets: a delete round, or a set both listed and on disk, is deleted first.
                // Then the file must be gone, a new creation of that name must work, and deleting
                // it again leaves the folder as before.
                if (op == Op::Delete || (isListed(setPath(i)) && QFileInfo::exists(setPath(i)))) {
                    EXPECT_NO_THROW(removeSet(system(), i)) << i;
                }
                EXPECT_FALSE(QFileInfo::exists(setPath(i))) << i;
                EXPECT_NO_THROW(create(system(), i)) << i;
                EXPECT_NO_THROW(removeSet(system(), i)) << i;
            }
            agree(m_out.path(), "帐套信息表");
            agree(m_backups, "备份信息表");
            // The first failing round stops the test, since later rounds would start from a folder
            // that is already out of step.
            if (HasFailure())
                return;
        }
        // At least 20 of the 24 kills must land after the child started working, otherwise the
        // random waits stopped testing the work itself.
        EXPECT_GE(landed, 20) << "kills in the middle of the work, op " << int(op) << " marks " << next;
        landed = 0;
    }
}

// ---- Other programs on the same files ----

// What a program killed while it had the file open leaves beside it: a hot journal of a save half written into the
// file, or the previous version's write-ahead log.
const QStringList killedWhileOpen{"dies", "previous"};

// Shorter waits for a busy file while the object lives.
struct ShortBusyTimeout {
    // The destructor always goes back to 10000 ms, whatever the timeout was before.
    ShortBusyTimeout() { SqliteFile::setBusyTimeout(300); }
    ~ShortBusyTimeout() { SqliteFile::setBusyTimeout(10000); }
};

// A set or backup deleted after its program was killed leaves nothing that the next file of that name could take
// in: the new file is whole and holds nothing of the old one.
TEST_F(Backups, AFileKilledWhileOpenLeavesNothingToTheNextFileAtItsPath) {
    const QString oldSet = filecopy::mdbPath(m_out.path(), "旧");
    const QString oldBackup = filecopy::mdbPath(m_backups, "旧");
    // Runs the four cases: set or backup, each with a hot journal or a write-ahead log left beside
    // it.
    for (const bool isSet : {true, false}) {
        for (const QString& leftover : killedWhileOpen) {
            SCOPED_TRACE(s(QStringLiteral("%1 %2").arg(isSet ? "set" : "backup", leftover)));
            const QString path = isSet ? oldSet : oldBackup;
            // A new set each case, with one warehouse row that a file taken in from the old one
            // would bring along.
            accountsets::createSet(system(), paths::systemDatabase(), oldSet, {"9", "旧", "2026-12-01", ""});
            {
                SqliteFile set = SqliteFile::open(oldSet);
                sql::insertRow(set.db(), "仓库信息表", {{"ckmc", "旧帐套的仓库"}});
            }
            if (!isSet)
                backup::backupSet(system(), oldSet, oldBackup, "旧", "2026-12-05");
            {
                // The other program writes into the file and is killed in the middle; its own
                // scope ends before the file is deleted.
                testsupport::OtherProgram killed(testsupport::OtherProgram::clerk(),
                                                 {leftover, path, "仓库信息表", "ckmc"});
                killed.waitFor("writing");
                killed.kill();
            }
            // Without the leftover beside the file, the case would prove nothing.
            ASSERT_TRUE(QFileInfo::exists(path + (leftover == "dies" ? "-journal" : "-wal")));

            if (isSet)
                EXPECT_EQ(accountsets::deleteSet(system(), listed(oldSet), ""), accountsets::Deleted::RowAndFile);
            else
                backup::deleteBackup(system(), backup::list(system()).last(), QString());
            // Deleting removes the file and every file SQLite keeps beside it.
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                EXPECT_FALSE(QFileInfo::exists(path + suffix)) << suffix;

            // A new file at the same path must be whole and hold none of the old warehouse rows.
            if (isSet)
                accountsets::createSet(system(), paths::systemDatabase(), oldSet, {"9", "旧", "2026-12-13", ""});
            else
                backup::backupSet(system(), m_setPath, oldBackup, "旧", "2026-12-13");
            {
                SqliteFile made = SqliteFile::open(path);
                EXPECT_EQ(sql::scalar(made.db(), "PRAGMA integrity_check").toString(), "ok");
                EXPECT_EQ(count(made.db(), "仓库信息表"), 0);
            }
            // Clean for the next case.
            if (!isSet)
                backup::deleteBackup(system(), backup::list(system()).last(), QString());
            accountsets::deleteSet(system(), listed(oldSet), "");
        }
    }
}

// A set killed while open is restored whole: its own journal is SQLite's to roll back, the restore goes in after.
TEST_F(Backups, ASetKilledWhileOpenIsRestoredWhole) {
    const backup::BackupRow b = makeBackup("周一");
    const QStringList backupContent = contentOf(b.bclj);
    for (const QString& leftover : killedWhileOpen) {
        SCOPED_TRACE(s(leftover));
        {
            // The other program is killed in the middle of a save into the set, leaving a hot
            // journal or a log.
            testsupport::OtherProgram killed(testsupport::OtherProgram::clerk(),
                                             {leftover, m_setPath, "仓库信息表", "ckmc"});
            killed.waitFor("writing");
            killed.kill();
        }
        // The restore must still go through, and give a whole file equal to the backup with
        // nothing left beside it.
        EXPECT_EQ(backup::restoreOver(system(), b, "仓库", QString()), backup::Restored::Done);
        SqliteFile restored = SqliteFile::open(m_setPath);
        EXPECT_EQ(sql::scalar(restored.db(), "PRAGMA integrity_check").toString(), "ok");
        restored.close();
        EXPECT_EQ(contentOf(m_setPath), backupContent);
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(QFileInfo::exists(m_setPath + suffix)) << suffix;
    }
}

// While another program has a set or a backup open, at work or idle, deleting or restoring it waits the busy
// timeout, then stops with the busy sentence and changes nothing.
TEST_F(Backups, NothingIsDeletedOrRestoredWhileAnotherProgramWorksInTheFile) {
    const ShortBusyTimeout shortWait;
    const backup::BackupRow b = makeBackup("周一");
    const auto listBefore = sql::rows(system(), "SELECT * FROM 帐套信息表 ORDER BY seq");
    const QStringList setContent = contentOf(m_setPath);
    // The exact sentence the refusal must carry.
    const QString busy = dberror::causeText(sql::Error::Cause::Busy);
    // The action must throw filecopy::Error with exactly the busy sentence; an exception of
    // another type escapes and fails the test.
    const auto refusedBusy = [&](const std::function<void()>& action) {
        try {
            action();
            ADD_FAILURE() << "went ahead while another program works in the file";
        } catch (const filecopy::Error& e) {
            EXPECT_EQ(e.text(), busy);
        }
    };
    // At work in a save, or merely open and idle.
    for (const auto& [order, report] : {std::pair{"holds", "holding"}, std::pair{"idle", "open"}}) {
        SCOPED_TRACE(order);
        testsupport::OtherProgram holder(testsupport::OtherProgram::clerk(), {order, m_setPath});
        holder.waitFor(report);
        refusedBusy([&] { accountsets::deleteSet(system(), listed(m_setPath), ""); });
        refusedBusy([&] { backup::restoreOver(system(), b, "x", QString()); });
        holder.tell("end");
        // The holder must end by itself with status 0 once told.
        EXPECT_EQ(holder.finish(), 0);
    }
    EXPECT_EQ(sql::rows(system(), "SELECT * FROM 帐套信息表 ORDER BY seq"), listBefore);
    EXPECT_EQ(contentOf(m_setPath), setContent);
    {
        // A backup file held the same way cannot be deleted: the row and the file both stay.
        testsupport::OtherProgram holder(testsupport::OtherProgram::clerk(), {"holds", b.bclj});
        holder.waitFor("holding");
        refusedBusy([&] { backup::deleteBackup(system(), b, QString()); });
        holder.tell("end");
        EXPECT_EQ(holder.finish(), 0);
    }
    EXPECT_EQ(backup::list(system()).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(b.bclj));
    // Once the other program is done, both go ahead.
    backup::deleteBackup(system(), b, QString());
    EXPECT_FALSE(QFileInfo::exists(b.bclj));
    EXPECT_EQ(accountsets::deleteSet(system(), listed(m_setPath), ""), accountsets::Deleted::RowAndFile);
    EXPECT_FALSE(QFileInfo::exists(m_setPath));
}

// Restoring modes 2 and 3 while another program has the set open and keeps saving: its windows would go on from
// figures that are no longer there, so the restore waits the busy timeout and stops with the busy text; the set
// keeps every save, the row its name, and the backup is only read.
TEST_F(Backups, ARestoreIsRefusedWhileAnotherProgramSaves) {
    const ShortBusyTimeout shortWait;
    {
        SqliteFile set = SqliteFile::open(m_setPath);
        // A row present when the backup is taken; the backup holds it.
        sql::insertRow(set.db(), "仓库信息表", {{"ckmc", "备份时的仓库"}});
    }
    const backup::BackupRow b = makeBackup("周一");
    const QByteArray backupBytes = bytes(b.bclj);
    // Once under the backup's own name and once under a new one.
    for (const QString& name : {QStringLiteral("周一"), QStringLiteral("新名")}) {
        SCOPED_TRACE(s(name));
        {
            // A row added after the backup, which a restore would take away.
            SqliteFile set = SqliteFile::open(m_setPath);
            sql::insertRow(set.db(), "仓库信息表", {{"ckmc", "备份后的仓库"}});
        }
        // The clerk keeps saving into the set while the restore is tried.
        testsupport::SavingClerk clerk(m_setPath, "仓库信息表", "ckmc");
        try {
            backup::restoreOver(system(), b, name, QString());
            ADD_FAILURE() << "restored while another program has the set open";
        } catch (const filecopy::Error& e) {
            EXPECT_EQ(e.text(), dberror::causeText(sql::Error::Cause::Busy));
        }
        // Tells the clerk the restore has returned, before the set is opened and checked.
        clerk.restoreReturned();
        SqliteFile set = SqliteFile::open(m_setPath);
        EXPECT_EQ(sql::scalar(set.db(), "PRAGMA integrity_check").toString(), "ok");
        EXPECT_GE(count(set.db(), "仓库信息表", "ckmc=?", {"备份后的仓库"}), 1);
        clerk.expectEverySaveKept(set.db());
        EXPECT_EQ(listed(m_setPath).ztmc, "仓库");
        EXPECT_EQ(bytes(b.bclj), backupBytes);
    }
}

TEST(Maintenance, BatchPurgeByKindsAndPeriodBothEndsIncluded) {
    // The days lie around the period's ends: one just before the first day, the first day itself,
    // one inside, the last day, and one just after.
    const QStringList days{"2024-03-31", "2024-04-01", "2024-05-15", "2024-06-30", "2024-07-01"};
    struct Case {
        QStringList ticked;
        QString from, to;
        QStringList kept; // days that stay in the ticked kinds
    };
    // Both ends are included, so in the first two cases only the days before and after the period
    // survive in the ticked kinds. A period of one day takes only that day. A period whose start
    // falls after its end deletes nothing, and with no kind ticked nothing goes either.
    const QList<Case> cases{
        {{"入库单据"}, "2024-04-01", "2024-06-30", {"2024-03-31", "2024-07-01"}},
        {{"出库单据", "盘点单据"}, "2024-04-01", "2024-06-30", {"2024-03-31", "2024-07-01"}},
        {{"调库单据", "损耗单据"},
         "2024-05-15",
         "2024-05-15",
         {"2024-03-31", "2024-04-01", "2024-06-30", "2024-07-01"}},
        {{"入库单据", "出库单据", "调库单据", "损耗单据", "盘点单据"}, "2024-01-01", "2024-12-31", {}},
        {{"盘点单据"}, "2024-07-01", "2024-04-01", days}, // from after to: nothing
        {{}, "2024-01-01", "2024-12-31", days},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.ticked.join(",") + " " + c.from + ".." + c.to).toStdString());
        TempAccountSet set;
        fillDocuments(set.db(), days);
        maintenance::purgeBatch(set.db(), c.ticked, QDate::fromString(c.from, Qt::ISODate),
                                QDate::fromString(c.to, Qt::ISODate));
        for (int i = 0; i < docKinds.size(); ++i) {
            const Doc& k = docKinds.at(i);
            // Whether kind i was ticked is read from maintenance::kinds().at(i).box, which relies
            // on docKinds keeping the same order.
            const bool ticked = c.ticked.contains(maintenance::kinds().at(i).box);
            for (const QString& day : days) {
                const bool stays = !ticked || c.kept.contains(day);
                const QString where = QString::fromUtf8(k.dateColumn) + "=?";
                EXPECT_EQ(count(set.db(), k.header, where, {day}), stays ? 1 : 0) << k.header << " " << s(day);
                EXPECT_EQ(count(set.db(), k.lines, where, {day}), stays ? 2 : 0) << k.lines << " " << s(day);
            }
        }
        // 5 kinds × 5 days = 25 queue rows: the batch purge leaves 单据审核表 and the stock alone.
        EXPECT_EQ(count(set.db(), "单据审核表"), 25);
        EXPECT_EQ(count(set.db(), "库存信息表"), 1);
    }
}

TEST(Maintenance, AFailedBatchPurgeChangesNothing) {
    TempAccountSet set;
    fillDocuments(set.db(), {"2024-05-01"});
    failOnDelete(set.db(), "盘点信息详表"); // the very last statement
    // The delete from the stocktaking lines comes last; its failure must roll back the 入库
    // deletions made before it.
    EXPECT_THROW(maintenance::purgeBatch(set.db(), {"入库单据", "盘点单据"}, QDate(2024, 1, 1), QDate(2024, 12, 31)),
                 sql::Error);
    EXPECT_EQ(count(set.db(), "入库信息表"), 1);
    EXPECT_EQ(count(set.db(), "入库信息详表"), 2);
    EXPECT_EQ(count(set.db(), "盘点信息表"), 1);
    // A kind caption that is no box throws sql::Error.
    EXPECT_THROW(maintenance::purgeBatch(set.db(), {"盘点单"}, QDate(2024, 1, 1), QDate(2024, 12, 31)), sql::Error);
}

TEST(Maintenance, SinglePurgeRemovesHeaderLinesAndQueueRow) {
    TempAccountSet set;
    fillDocuments(set.db(), {"2024-05-01", "2024-05-02"});
    // The same number in another kind stays; a number that exists only as lines does not count as a document.
    sql::insertRow(set.db(), "出库信息表", {{"djbh", "入库2024-05-01"}, {"rdrq", "2024-05-01"}});
    sql::insertRow(set.db(), "入库信息详表", {{"djbh", "只有明细"}, {"rdrq", "2024-05-01"}});

    const maintenance::Kind* in = maintenance::kindOfItem("入库单");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->header, "入库信息表");
    // Only the exact item text matches: no empty text, no other kind's item, no box caption, no
    // prefix and no trailing blank.
    for (const char* other : {"", "盘点单", "入库单据", "入库", "入库单 "})
        EXPECT_EQ(maintenance::kindOfItem(other), nullptr) << other;
    EXPECT_FALSE(maintenance::documentExists(set.db(), *in, "只有明细"));
    // A number containing quotes is looked up as text and matches nothing.
    EXPECT_FALSE(maintenance::documentExists(set.db(), *in, "x' or '1'='1"));
    ASSERT_TRUE(maintenance::documentExists(set.db(), *in, "入库2024-05-01"));

    // Takes the header, its lines and its queue row in that kind only.
    maintenance::purgeDocument(set.db(), *in, "入库2024-05-01");
    EXPECT_EQ(count(set.db(), "入库信息表", "djbh=?", {"入库2024-05-01"}), 0);
    EXPECT_EQ(count(set.db(), "入库信息详表", "djbh=?", {"入库2024-05-01"}), 0);
    EXPECT_EQ(count(set.db(), "单据审核表", "djbh=?", {"入库2024-05-01"}), 0);
    EXPECT_EQ(count(set.db(), "入库信息表"), 1);
    EXPECT_EQ(count(set.db(), "出库信息表", "djbh=?", {"入库2024-05-01"}), 1);
    // Two days gave 10 queue rows; one is gone.
    EXPECT_EQ(count(set.db(), "单据审核表"), 9);
    EXPECT_EQ(count(set.db(), "库存信息表"), 1);

    // A queue delete that fails rolls back the header and lines deleted before it.
    failOnDelete(set.db(), "单据审核表");
    EXPECT_THROW(maintenance::purgeDocument(set.db(), *in, "入库2024-05-02"), sql::Error);
    EXPECT_EQ(count(set.db(), "入库信息表", "djbh=?", {"入库2024-05-02"}), 1);
    EXPECT_EQ(count(set.db(), "入库信息详表", "djbh=?", {"入库2024-05-02"}), 2);
}

// ---- The windows, from the main window ----

class AdminWindows : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    }
    void TearDown() override {
        // Clears the open-dialog hook, whose lambda captures locals of the test that set it.
        Tform_xzzt::setOpenDialog({});
        dates::Clock::reset();
        KorvexFixture::TearDown();
    }
    // Uses EXPECT rather than ASSERT because googletest's ASSERT macros can only be used in
    // functions returning void; a missing child still returns nullptr.
    template <class T> T* child(QObject* w, const char* name) {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // The last box: its text, title and icon.
    void expectBox(const QString& text, const QString& title, dialogs::Icon icon, bool beepBefore = true) {
        const auto& events = m_boxes.events();
        ASSERT_FALSE(events.isEmpty());
        const dialogs::Event& box = events.last();
        EXPECT_EQ(box.kind, dialogs::Event::Box);
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.title, title);
        EXPECT_EQ(box.icon, icon);
        if (beepBefore) {
            ASSERT_GE(events.size(), 2);
            EXPECT_EQ(events.at(events.size() - 2).kind, dialogs::Event::Beep);
        }
    }
    // Opens a listed set through the list and logs in as the super administrator.
    void openAndLogin(const QString& listPath) {
        main()->show();
        for (int i = 0; i < list()->rowCount(); ++i) {
            list()->selectRow(i);
            if (list()->currentPath() == listPath)
                break;
        }
        ASSERT_EQ(list()->currentPath(), listPath);
        list()->BitBtn1Click();
        login()->findChild<QComboBox*>("ComboBox1")->setEditText("超级管理员");
        login()->findChild<QLineEdit*>("Edit1")->setText("8888");
        login()->BitBtn1Click();
        ASSERT_TRUE(main()->setOpen());
        m_boxes.clear();
    }
    QTemporaryDir m_out;
};

TEST_F(AdminWindows, NewSetCreatedFromTheFileMenu) {
    main()->show();
    // The list is left through its second button; the file menu's N2 then opens the new-set
    // window, which disables the main window while it is shown.
    list()->BitBtn2Click();
    main()->runCommand("N2");
    auto* w = forms::get<Tform_xzzt>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(main()->isEnabled());
    EXPECT_EQ(w->windowTitle(), appTitle + "【新增帐套】");
    auto* number = child<QLineEdit>(w, "Edit1");
    auto* name = child<QLineEdit>(w, "Edit2");
    auto* date = child<QLineEdit>(w, "Edit3");
    auto* password = child<QLineEdit>(w, "Edit4");
    EXPECT_EQ(date->text(), "2026-12-13");
    EXPECT_EQ(w->saveFolder(), "");

    // Refused before anything is written, each with its text.
    w->BitBtn1Click();
    expectBox("帐套编号不能为空", "新增帐套", dialogs::Icon::Information);
    number->setText(" 07 ");
    w->BitBtn1Click();
    expectBox("帐套名称不能为空", "新增帐套", dialogs::Icon::Information);
    name->setText("../外面");
    w->BitBtn1Click();
    expectBox("请选择帐套要保存的路径", "新增帐套", dialogs::Icon::Information);
    // The picker's change of folder reaches the window.
    forms::get<Tform_wjlj>()->setCurrentFolder(m_out.path());
    EXPECT_EQ(w->saveFolder(), m_out.path());
    w->BitBtn1Click();
    expectBox("帐套名称不能包含路径字符！", "新增帐套", dialogs::Icon::Information);
    EXPECT_EQ(filesIn(m_out.path()), QStringList());
    EXPECT_FALSE(child<QProgressBar>(w, "ProgressBar1")->isVisible());

    // Success shows a single box, clears number, name and password, keeps the proposed date and
    // shows the new file's path in Edit5.
    name->setText("测试帐套");
    password->setText(" 99 ");
    m_boxes.clear();
    w->BitBtn1Click();
    expectBox("帐套创建成功", "新增帐套", dialogs::Icon::Information);
    EXPECT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(number->text(), "");
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(password->text(), "");
    EXPECT_EQ(date->text(), "2026-12-13");
    EXPECT_FALSE(child<QProgressBar>(w, "ProgressBar1")->isVisible());
    const QString target = m_out.filePath("测试帐套.mdb");
    EXPECT_EQ(child<QLineEdit>(w, "Edit5")->text(), target);
    ASSERT_TRUE(QFileInfo(target).isFile());
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        const auto rows = accountsets::list(system.db());
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows.last().ztbh, "07");
        EXPECT_EQ(rows.last().bclj, target);
        EXPECT_TRUE(password::verifyPassword(rows.last().kl, "99"));
    }

    // The same name again: a plain box, nothing written.
    number->setText("08");
    name->setText("测试帐套");
    m_boxes.clear();
    w->BitBtn1Click();
    expectBox(m_out.path() + "路径下【测试帐套】账套已经存在，请更改保存路径或更改帐套名称!", appTitle,
              dialogs::Icon::None);
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        EXPECT_EQ(accountsets::list(system.db()).size(), 2);
    }
    // A date edited into text that is no date fails the creation and leaves nothing.
    name->setText("第二");
    // A day that does not exist fails the creation, and no file is left.
    date->setText("2026-02-30");
    w->BitBtn1Click();
    expectBox("帐套创建失败", "新增帐套", dialogs::Icon::Information);
    EXPECT_EQ(filesIn(m_out.path()), QStringList{"测试帐套.mdb"});

    // The third button closes the window and enables the main window again.
    w->BitBtn3Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(AdminWindows, EnterWalksOntoCreateAndPressesIt) {
    main()->show();
    list()->BitBtn2Click();
    main()->runCommand("N2");
    auto* w = forms::get<Tform_xzzt>();
    ASSERT_TRUE(w->isVisible());
    forms::get<Tform_wjlj>()->setCurrentFolder(m_out.path());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* number = child<QLineEdit>(w, "Edit1");
    number->setFocus();
    // Number, name (Chinese comes through the input method, not as key strokes), the date as proposed, password:
    // Enter after each, then Enter on 创建.
    QTest::keyClicks(number, "07");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "Edit2"));
    child<QLineEdit>(w, "Edit2")->setText("回车帐套");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), child<QPushButton>(w, "BitBtn1"));
    m_boxes.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    expectBox("帐套创建成功", "新增帐套", dialogs::Icon::Information);
    EXPECT_TRUE(QFileInfo(m_out.filePath("回车帐套.mdb")).isFile());
    SqliteFile system = SqliteFile::open(paths::systemDatabase());
    EXPECT_EQ(accountsets::list(system.db()).last().ztmc, "回车帐套");
}

TEST_F(AdminWindows, AttachFromTheListsNewButton) {
    main()->show();
    // The list's third button opens the same window for attaching; the list is hidden and the main
    // window stays enabled.
    list()->BitBtn3Click();
    auto* w = forms::get<Tform_xzzt>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(list()->isVisible());
    EXPECT_TRUE(main()->isEnabled());
    child<QLineEdit>(w, "Edit1")->setText("3");
    child<QLineEdit>(w, "Edit2")->setText("外来帐套");
    const QString chosen = m_out.filePath("外来.MDB");
    int asked = 0;
    // Replaces the file dialog: the first call answers as if cancelled, later calls return
    // `chosen`, whose extension is upper case.
    Tform_xzzt::setOpenDialog([&](QWidget*) {
        ++asked;
        return asked == 1 ? QString() : chosen;
    });
    // A cancelled dialog asks nothing; a Cancel on the question adds nothing; Ok attaches, closes
    // the window and shows a box without a beep.
    w->BitBtn2Click(); // cancelled dialog: nothing
    EXPECT_TRUE(m_boxes.events().isEmpty());
    m_boxes.script(dialogs::Button::Cancel);
    w->BitBtn2Click();
    expectBox("你确定要将此选择帐套加入到当前帐套列表？", "询问", dialogs::Icon::Question);
    m_boxes.script(dialogs::Button::Ok);
    w->BitBtn2Click();
    expectBox("选择帐套已加入，请在帐套列表中选择此帐套！", "提示", dialogs::Icon::Information, false);
    EXPECT_FALSE(w->isVisible());
    SqliteFile system = SqliteFile::open(paths::systemDatabase());
    const auto rows = accountsets::list(system.db());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.last().bclj, chosen);
    EXPECT_EQ(rows.last().net, "net");
}

TEST_F(AdminWindows, AddUserThenGrantRights) {
    loginAsAdministrator();
    m_boxes.clear();
    main()->runCommand("N10");
    auto* add = forms::get<Tform_xzyh>();
    ASSERT_TRUE(add->isVisible());
    EXPECT_EQ(add->windowTitle(), "新增用户");
    EXPECT_FALSE(main()->isEnabled());
    auto* password = child<QLineEdit>(add, "Edit2");
    // The shared numeric filter: leading zeros go, anything else is refused and cleared.
    password->setText("0123");
    EXPECT_EQ(password->text(), "123");
    password->setText("12a");
    expectBox("口令必须录入3-9位的数字！", "提示", dialogs::Icon::Information);
    EXPECT_EQ(password->text(), "");
    child<QLineEdit>(add, "Edit1")->setText("o'张三");
    password->setText("123");
    child<QLineEdit>(add, "Edit3")->setText("321");
    add->BitBtn1Click();
    expectBox("口令校验错误，两次口令不一样", "提示", dialogs::Icon::Information);
    child<QLineEdit>(add, "Edit3")->setText("123");
    add->BitBtn1Click();
    expectBox("新用户添加成功", "提示", dialogs::Icon::Information);
    EXPECT_EQ(child<QLineEdit>(add, "Edit1")->text(), "");
    EXPECT_TRUE(add->isVisible());
    // Existing names are matched without regard to case, so this name is refused.
    child<QLineEdit>(add, "Edit1")->setText("O'张三");
    add->BitBtn1Click();
    expectBox("此用户名已经存在，请录入另一个名称", "提示", dialogs::Icon::Information);
    add->BitBtn2Click();
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_EQ(count(data()->conn(), "用户权限表", "yhmc=?", {"o'张三"}), 176);

    main()->runCommand("N67");
    auto* w = forms::get<Tform_yhsq>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), appTitle + "【用户授权】");
    auto* combo = child<QComboBox>(w, "ComboBox1");
    auto* grant = child<QPushButton>(w, "BitBtn1");
    // The grant button stays disabled until a user is chosen.
    EXPECT_FALSE(grant->isEnabled());
    EXPECT_EQ(combo->currentText(), "");
    EXPECT_EQ(w->findChildren<QCheckBox*>().size(), 56);
    ASSERT_NE(w->findChild<QCheckBox*>("N97"), nullptr);

    // The super administrator: every box ticked, nothing to save.
    combo->setCurrentIndex(combo->findText("超级管理员"));
    w->ComboBox1Select();
    EXPECT_EQ(w->tickedKeys().size(), 56);
    EXPECT_FALSE(grant->isEnabled());

    combo->setCurrentIndex(combo->findText("o'张三"));
    w->ComboBox1Select();
    EXPECT_TRUE(grant->isEnabled());
    EXPECT_TRUE(w->tickedKeys().isEmpty());
    child<QCheckBox>(w, "n27")->setChecked(true);
    child<QCheckBox>(w, "N97")->setChecked(true);
    // n27, N97 and the 20 boxes of the second page make the 22 rights expected below.
    child<QPushButton>(w, "SelectAll2")->click(); // the second page at once
    m_boxes.clear();
    w->BitBtn1Click();
    expectBox("此用户已成功被授权!", "授权提示", dialogs::Icon::Information);
    const QSqlDatabase set = data()->conn();
    EXPECT_TRUE(rights::granted(set, "o'张三", "N27"));
    EXPECT_TRUE(rights::granted(set, "o'张三", "N97"));
    EXPECT_TRUE(rights::granted(set, "o'张三", "N21"));
    EXPECT_FALSE(rights::granted(set, "o'张三", "N10"));
    EXPECT_EQ(count(set, "用户权限表", "yhmc=? AND pd='true'", {"o'张三"}), 22);

    // A name typed over the chosen one receives nothing.
    combo->setEditText("超级管理员");
    child<QCheckBox>(w, "n10")->setChecked(true);
    w->BitBtn1Click();
    expectBox("请选择要授权的客户名称", "授权提示", dialogs::Icon::Information);
    w->BitBtn2Click();
    expectBox("请选择要授权的客户名称", "授权提示", dialogs::Icon::Information);
    EXPECT_FALSE(rights::granted(set, "o'张三", "N10"));
    EXPECT_EQ(count(set, "用户权限表", "yhmc='超级管理员' AND pd='true'"), 176);

    // Deleting needs the deleted user's own password.
    combo->setCurrentIndex(combo->findText("o'张三"));
    w->ComboBox1Select();
    // After the confirmation a group asks for the password of the user being deleted; the super
    // administrator's is refused, the user's own deletes them and removes their entry.
    m_boxes.script(dialogs::Button::Ok);
    w->BitBtn2Click();
    expectBox("你确定要删除此用户信息吗?", "询问", dialogs::Icon::Question);
    auto* group = child<QGroupBox>(w, "GroupBox3");
    EXPECT_FALSE(group->isHidden());
    auto* deletePassword = child<QLineEdit>(group, "Edit1");
    deletePassword->setText("8888");
    w->BitBtn5Click();
    expectBox("用户口令错误，无法删除。", "警告", dialogs::Icon::Error);
    deletePassword->setText("123");
    w->BitBtn5Click();
    expectBox("删除用户成功", "提示", dialogs::Icon::Information);
    EXPECT_TRUE(group->isHidden());
    EXPECT_EQ(combo->findText("o'张三"), -1);
    EXPECT_EQ(count(set, "用户信息表", "yhmc=?", {"o'张三"}), 0);
    EXPECT_EQ(count(set, "用户权限表", "yhmc=?", {"o'张三"}), 0);
    w->BitBtn4Click();
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(AdminWindows, ChangeOwnPassword) {
    loginAsAdministrator();
    m_boxes.clear();
    main()->runCommand("N11");
    auto* w = forms::get<Tform_yhkl>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "修改用户口令");
    // A wrong old password is refused before the new ones are looked at.
    child<QLineEdit>(w, "Edit1")->setText("1");
    w->BitBtn1Click();
    expectBox("录入旧口令错误", "提示", dialogs::Icon::Information);
    child<QLineEdit>(w, "Edit1")->setText("8888");
    child<QLineEdit>(w, "Edit2")->setText("1234");
    child<QLineEdit>(w, "Edit3")->setText("1235");
    w->BitBtn1Click();
    expectBox("口令校验错误，两次录入口令不一样!", "提示", dialogs::Icon::Information);
    child<QLineEdit>(w, "Edit3")->setText("1234");
    w->BitBtn1Click();
    // On success the window closes and the main window is enabled again.
    expectBox("用户口令修改成功，请记住当前的口令!", "提示", dialogs::Icon::Information);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_TRUE(login::checkPassword(data()->conn(), "超级管理员", "1234"));
    // Every showing starts empty.
    main()->runCommand("N11");
    EXPECT_EQ(child<QLineEdit>(w, "Edit1")->text(), "");
}

TEST_F(AdminWindows, BackupThenRestoreAsANewSet) {
    QString setPath;
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        setPath = filecopy::mdbPath(m_out.path(), "工作帐套");
        accountsets::createSet(system.db(), paths::systemDatabase(), setPath, {"01", "工作帐套", "2026-12-01", ""});
    }
    openAndLogin(setPath);

    // The window proposes the clock's day as the backup date, and refuses to back up until a
    // folder is chosen.
    main()->runCommand("N6");
    auto* w = forms::get<Tform_sjbf>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), appTitle + "【数据备份】");
    EXPECT_EQ(child<QLineEdit>(w, "Edit2")->text(), "2026-12-13");
    child<QLineEdit>(w, "Edit1")->setText("周一");
    w->BitBtn1Click();
    expectBox("请选择备份数据要保存的路径", "备份数据", dialogs::Icon::Information);
    // The picker, opened from the window, hands its folder over with 确定&S.
    QDir(m_out.path()).mkpath("bak");
    const QString folder = m_out.filePath("bak");
    // The picker, opened from the window, hands its folder over with its first button and closes.
    w->SpeedButton1Click();
    auto* picker = forms::get<Tform_wjlj>();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowTitle(), appTitle + "【选择保存路径】");
    picker->setCurrentFolder(folder);
    picker->BitBtn1Click();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(w->saveFolder(), folder);
    child<QLineEdit>(w, "Edit1")->setText("周/一");
    w->BitBtn1Click();
    expectBox("备份名称不能包含路径字符！", "备份数据", dialogs::Icon::Information);
    child<QLineEdit>(w, "Edit1")->setText("周一");
    m_boxes.clear();
    // A successful backup shows its box without a beep, and clears the name.
    w->BitBtn1Click();
    expectBox("备份数据成功", "备份数据", dialogs::Icon::Information, false);
    EXPECT_EQ(m_boxes.beeps(), 0);
    const QString backupFile = filecopy::mdbPath(folder, "周一");
    EXPECT_EQ(contentOf(backupFile), contentOf(setPath));
    EXPECT_EQ(child<QLineEdit>(w, "Edit1")->text(), "");

    // The same name again is refused before copying: the first backup stays as it was.
    const QByteArray first = bytes(backupFile);
    // The set changes after the first backup, yet a backup under the same name is refused before
    // any copying.
    sql::insertRow(data()->conn(), "仓库信息表", {{"ckmc", "新仓库"}});
    child<QLineEdit>(w, "Edit1")->setText("周一");
    w->BitBtn1Click();
    expectBox(folder + "路径下【周一】备份数据已经存在，请更改保存路径或更改备份名称!", appTitle, dialogs::Icon::None);
    EXPECT_EQ(bytes(backupFile), first);
    w->BitBtn2Click();
    EXPECT_TRUE(main()->isEnabled());

    main()->runCommand("N7");
    auto* r = forms::get<TForm_sjhf>();
    ASSERT_TRUE(r->isVisible());
    EXPECT_EQ(r->windowTitle(), appTitle + "【数据恢复】");
    ASSERT_EQ(r->rowCount(), 1);
    // Mode one is chosen at first, with the name field disabled.
    EXPECT_EQ(r->restoreMode(), 1);
    EXPECT_FALSE(child<QLineEdit>(r, "Edit1")->isEnabled());
    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    r->BitBtn1Click();
    // The first box asks for confirmation; Yes lets the restore go through.
    EXPECT_EQ(m_boxes.boxes().first().text, "你确定要恢复此备份数据？");
    expectBox("恢复数据成功", "恢复数据", dialogs::Icon::Information, false);
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        EXPECT_TRUE(backup::isListed(system.db(), backupFile));
    }
    m_boxes.script(dialogs::Button::Yes);
    // Restoring the same backup in mode one again is refused, as it is already listed.
    r->BitBtn1Click();
    expectBox("此路径下已经存在此数据，请选择其它恢复方式", "恢复数据", dialogs::Icon::Information);

    // Modes 2 and 3 never write over the open set.
    r->setRestoreMode(3);
    EXPECT_TRUE(child<QLineEdit>(r, "Edit1")->isEnabled());
    m_boxes.script(dialogs::Button::Yes);
    r->BitBtn1Click();
    expectBox("录入新的帐套名称", "恢复数据", dialogs::Icon::Information);
    // Mode two would write over the open set, so it is refused and the set keeps its bytes.
    r->setRestoreMode(2);
    const QByteArray openBytes = bytes(setPath);
    m_boxes.script(dialogs::Button::Yes);
    r->BitBtn1Click();
    expectBox("此备份的恢复路径是当前打开的帐套，请先打开其它帐套后再恢复！", "恢复数据", dialogs::Icon::Information);
    EXPECT_EQ(bytes(setPath), openBytes);
    r->BitBtn2Click();
    EXPECT_TRUE(main()->isEnabled());
}

// 删除帐套 of a set another program has open waits the busy timeout: the hourglass is on the screen before the
// wait begins and gone when the refusal is said.
TEST_F(AdminWindows, DeletingASetAnotherProgramHoldsShowsTheWait) {
    const ShortBusyTimeout shortWait;
    // The set is made through its own connection, which is closed before the window opens it.
    const QString setPath = filecopy::mdbPath(m_out.path(), "别人的帐套");
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        accountsets::createSet(system.db(), paths::systemDatabase(), setPath, {"02", "别人的帐套", "2026-12-01", ""});
    }
    main()->show();
    list()->loadList();
    for (int i = 0; i < list()->rowCount(); ++i) {
        list()->selectRow(i);
        if (list()->currentPath() == setPath)
            break;
    }
    ASSERT_EQ(list()->currentPath(), setPath);
    testsupport::OtherProgram holder(testsupport::OtherProgram::clerk(), {"idle", setPath});
    holder.waitFor("open");

    m_boxes.clear();
    m_boxes.script(dialogs::Button::Yes);
    // Yes on the question shows GroupBox1; its fifth button then does the deletion.
    list()->BitBtn4Click();
    ASSERT_TRUE(child<QGroupBox>(list(), "GroupBox1")->isVisible());
    // What the screen shows at the first turn of the event loop, which the program gives it before the wait.
    std::optional<Qt::CursorShape> shown;
    // Runs at the first turn of the event loop, which comes only if the window lets the screen
    // update before its blocking wait; it records the cursor then, or an arrow when none is set.
    QTimer::singleShot(0, list(), [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        shown = cursor ? cursor->shape() : Qt::ArrowCursor;
    });
    list()->BitBtn5Click();
    ASSERT_TRUE(shown.has_value()) << "the window gave the screen no turn before the wait";
    EXPECT_EQ(*shown, Qt::WaitCursor);
    // After the refusal, the wait cursor has been taken off.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_FALSE(m_boxes.boxes().isEmpty());
    EXPECT_TRUE(m_boxes.boxes().last().text.contains(dberror::causeText(sql::Error::Cause::Busy)))
        << m_boxes.boxes().last().text.toStdString();
    // The file stays, since another program holds it.
    EXPECT_TRUE(QFileInfo::exists(setPath));
    holder.tell("end");
    EXPECT_EQ(holder.finish(), 0);
}

TEST_F(AdminWindows, TheBuiltInSetCannotBeBackedUp) {
    loginAsAdministrator();
    main()->runCommand("N6");
    auto* w = forms::get<Tform_sjbf>();
    w->setSaveFolder(m_out.path());
    child<QLineEdit>(w, "Edit1")->setText("演示");
    m_boxes.clear();
    w->BitBtn1Click();
    // The set opened by loginAsAdministrator cannot be backed up; no file and no register row are
    // left.
    expectBox(
        "备份数据失败,可能备份的是系统自带帐套或者选择备份路径错误。（系统自带帐套无法备份，请创建新帐套后再备份！）",
        "备份数据", dialogs::Icon::Information);
    EXPECT_EQ(filesIn(m_out.path()), QStringList());
    SqliteFile system = SqliteFile::open(paths::systemDatabase());
    EXPECT_EQ(count(system.db(), "备份信息表"), 0);
}

TEST_F(AdminWindows, MissingBackupFilesAtRestoreAndAtTheCheck) {
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        // Three backups are registered directly; only 丙's file is created, empty.
        for (const char* name : {"甲", "乙", "丙"})
            sql::insertRow(system.db(), "备份信息表",
                           {{"bfmc", name},
                            {"bclj", m_out.filePath(QString::fromUtf8(name) + ".mdb")},
                            {"bfrq", "2026-12-01"},
                            {"hylj", m_out.filePath("set.mdb")}});
    }
    QFile kept(m_out.filePath("丙.mdb"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    loginAsAdministrator();
    main()->runCommand("N7");
    auto* r = forms::get<TForm_sjhf>();
    ASSERT_EQ(r->rowCount(), 3);
    m_boxes.clear();
    r->selectRow(0);
    // The first Yes confirms the restore; the second accepts deleting the record of the missing
    // file, which leaves two rows.
    m_boxes.script(dialogs::Button::Yes);
    m_boxes.script(dialogs::Button::Yes);
    r->BitBtn1Click();
    ASSERT_EQ(m_boxes.boxes().size(), 2);
    expectBox("此备份路径下的备份数据已不存在，是否删除此备份记录？", "确认", dialogs::Icon::Question, false);
    ASSERT_EQ(r->rowCount(), 2);

    m_boxes.clear();
    // The check removes the remaining row whose file is missing, showing only the closing box.
    r->SpeedButton1Click();
    expectBox("备份数据校验完毕", "提示", dialogs::Icon::Information);
    EXPECT_EQ(m_boxes.boxes().size(), 1);
    ASSERT_EQ(r->rowCount(), 1);

    r->selectRow(0);
    m_boxes.script(dialogs::Button::Yes);
    // The menu item deletes 丙's record and its file, after a confirmation naming it.
    r->N1Click();
    expectBox("此备份记录已成功删除", "提示", dialogs::Icon::Information, false);
    EXPECT_EQ(m_boxes.boxes().at(m_boxes.boxes().size() - 2).text,
              "备份记录删除后不可恢复，请确定是否要删除备份名称为【丙】的备份记录吗？");
    EXPECT_EQ(r->rowCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_out.filePath("丙.mdb")));
}

TEST_F(AdminWindows, MaintenanceProposesThePeriodAndPurges) {
    // The clock and the documents decide the period the window proposes.
    dates::Clock::set(QDateTime(QDate(2024, 6, 30), QTime(9, 0)));
    loginAsAdministrator();
    const QSqlDatabase set = data()->conn();
    fillDocuments(set, {"2023-07-01", "2024-04-01", "2024-04-02"});
    const qlonglong queue = count(set, "单据审核表");
    main()->runCommand("N90");
    auto* w = forms::get<Tform_sjkwh>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), appTitle + "【数据库维护】");
    EXPECT_EQ(child<QDateEdit>(w, "DateTimePicker1")->date(), QDate(2023, 7, 1));
    EXPECT_EQ(child<QDateEdit>(w, "DateTimePicker2")->date(), QDate(2024, 4, 1));
    auto* button = child<QPushButton>(w, "BitBtn1");
    EXPECT_EQ(button->text(), "下一步");
    m_boxes.clear();
    // The first press only switches pages and shows no box.
    w->BitBtn1Click();
    EXPECT_EQ(button->text(), "清理");
    EXPECT_TRUE(child<QGroupBox>(w, "GroupBox1")->isHidden());
    EXPECT_FALSE(child<QGroupBox>(w, "GroupBox2")->isHidden());
    EXPECT_TRUE(m_boxes.events().isEmpty());
    child<QCheckBox>(w, "CheckBox1")->setChecked(true);
    // Two Ok answers let the purge run; its closing box is an OkCancel box without a beep, and the
    // ticked box is cleared afterwards.
    m_boxes.script(dialogs::Button::Ok);
    m_boxes.script(dialogs::Button::Ok);
    w->BitBtn1Click();
    expectBox("数据库整理完毕！", "提示", dialogs::Icon::Information, false);
    EXPECT_EQ(m_boxes.boxes().last().buttons, dialogs::Buttons::OkCancel);
    EXPECT_FALSE(child<QCheckBox>(w, "CheckBox1")->isChecked());
    // Only 入库 documents within the period went; the one after the period stays, and other kinds
    // are untouched.
    const QList<QPair<QString, int>> left{
        {"入库2023-07-01", 0}, {"入库2024-04-01", 0}, {"入库2024-04-02", 1}, {"出库2024-04-01", 1}};
    for (const auto& [number, n] : left)
        EXPECT_EQ(count(set, number.startsWith("入库") ? "入库信息表" : "出库信息表", "djbh=?", {number}), n)
            << s(number);
    // The batch purge leaves the queue rows alone.
    EXPECT_EQ(count(set, "单据审核表"), queue);

    auto* kind = child<QComboBox>(w, "ComboBox1");
    auto* number = child<QLineEdit>(w, "Edit1");
    // An empty kind, an empty number, a kind that is not one of the items, and a number that is
    // not in the kind are each refused with their own sentence.
    const QList<std::tuple<QString, QString, QString>> refusals{
        {"", "出库2024-04-02", "请选择要清理的单据类型！"},
        {"出库单", "", "请录入要清理的单据编号！"},
        {"盘点单", "盘点2024-04-02", "对不起，清除单据出错，请重新选择清理！"},
        {"出库单", "出库1999-01-01", "对不起，你要清理的单据不存在，请查看单据编号是否正确！"},
    };
    for (const auto& [k, n, text] : refusals) {
        kind->setEditText(k);
        number->setText(n);
        w->BitBtn3Click();
        expectBox(text, "提示", dialogs::Icon::Information, false);
    }
    kind->setEditText("出库单");
    number->setText("出库2024-04-02");
    m_boxes.script(dialogs::Button::Yes);
    // With Yes the document goes, with its lines and its queue row; another document of the same
    // kind stays.
    w->BitBtn3Click();
    expectBox("你录入的单据已经成功被清除！", "提示", dialogs::Icon::Information, false);
    EXPECT_EQ(count(set, "出库信息表", "djbh=?", {"出库2024-04-02"}), 0);
    EXPECT_EQ(count(set, "出库信息详表", "djbh=?", {"出库2024-04-02"}), 0);
    EXPECT_EQ(count(set, "出库信息表", "djbh=?", {"出库2024-04-01"}), 1);
    EXPECT_EQ(count(set, "单据审核表"), queue - 1);
}

TEST_F(AdminWindows, VersionInformation) {
    main()->runCommand("N84");
    auto* w = forms::get<Tform_bqxx>();
    ASSERT_TRUE(w->isVisible());
    // The version window is modal, and its first button closes it.
    EXPECT_TRUE(w->isModal());
    EXPECT_EQ(w->windowTitle(), "版本信息");
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), appTitle);
    EXPECT_EQ(child<QLabel>(w, "Label3")->text(), "2006-12-26");
    w->BitBtn1Click();
    EXPECT_FALSE(w->isVisible());
}

} // namespace
