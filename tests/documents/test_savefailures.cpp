// What a clerk reads when a save or an opening fails, and a server connection that comes back.
#include "documents/documentsave.h"
#include "documents/numbering.h"
#include "shell/accountsets.h"
#include "tests/documents/engineset.h"
#include "tests/documents/stocktakewindowfixture.h"

#include "common/connection.h"
#include "common/dates.h"
#include "common/dberror.h"
#include "common/settings.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

using namespace documents;

namespace {

// gtest messages need std::string.
std::string s(const QString& text) {
    return text.toStdString();
}

// Returns an empty string when the file cannot be opened, so a missing log reads as empty.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Gives G1 in 总仓 20 pieces worth 200 at an average of 10, enough for the GoodsIn drafts.
void stockUp(const QSqlDatabase& db) {
    sql::insertRow(db, "货品信息表", {{"bm", "G1"}, {"jm", "螺丝"}, {"rbdj", 7.0}});
    nameMasters(db);
    sql::insertRow(db, "库存信息表",
                   {{"ckmc", "总仓"}, {"bm", "G1"}, {"jm", "螺丝"}, {"sl", 20}, {"je", 200}, {"pjdj", 10}});
}

// The number and serial come from DocumentNumbering::next for the clock's date, and the draft's
// date is that same day. Each line carries 3000 'x' in its last field, so many lines make a large
// write.
Draft goodsIn(const QSqlDatabase& db, int lines = 1) {
    const DocumentNumber n = DocumentNumbering::next(db, kind(Kind::GoodsIn), dates::Clock::today());
    Draft d;
    d.number = n.number;
    d.serial = n.serial;
    d.warehouse = "总仓";
    d.date = dates::shortDate(dates::Clock::today());
    for (int i = 0; i < lines; ++i)
        d.lines << DraftLine{"螺丝", "G1", "", "", "个", 1, 10, 10, "", QString(3000, QLatin1Char('x'))};
    return d;
}

// A save that passes {} uses default-constructed options instead of these.
const SaveOptions direct{SaveMode::Direct, "0.00", true};

// A message a clerk reads: Chinese, no statement, no driver's boilerplate, nothing typed longer than a line.
void expectClerkText(const QString& text, const char* what) {
    SCOPED_TRACE(what);
    // At least one CJK Unified Ideograph is required.
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    // Matches three or more English words in a row, the first with at least four letters. For
    // example, "Unable to open" matches.
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{4,}( [A-Za-z]{2,}){2,}"));
    EXPECT_TRUE(text.contains(chinese)) << s(text);
    EXPECT_FALSE(text.contains(english)) << s(text);
    // The check ignores case, so "select" fails as well.
    for (const char* noise : {"SELECT", "INSERT", "UPDATE", "DELETE", "BEGIN", "COMMIT", "Unable", "QPSQL", "Driver"})
        EXPECT_FALSE(text.contains(QLatin1String(noise), Qt::CaseInsensitive)) << s(text);
    EXPECT_LE(text.size(), dberror::messageLimit + dberror::leadLimit) << s(text.left(300));
}

// A new or a modify save while another program holds the file.
QString busySave(bool modify) {
    // The holder is declared later and so is destroyed first, closing its connection before the
    // temporary set goes away.
    testsupport::TempAccountSet set;
    stockUp(set.db());
    const Draft d = goodsIn(set.db());
    if (modify) {
        // A modify needs an existing document, so it is saved first, before the lock is taken.
        EXPECT_EQ(DocumentSave::saveNew(set.db(), kind(Kind::GoodsIn), d, {}).status, SaveOutcome::Saved);
    }
    SqliteFile holder = SqliteFile::open(set.path());
    // BEGIN IMMEDIATE takes the write lock at once, so the save's writes cannot go through.
    sql::exec(holder.db(), "BEGIN IMMEDIATE");
    // A 100 ms busy wait makes the save give up quickly with Busy instead of waiting.
    sql::exec(set.db(), "PRAGMA busy_timeout=100");
    const QString text = modify ? DocumentSave::saveModify(set.db(), kind(Kind::GoodsIn), d, {}).text
                                : DocumentSave::saveNew(set.db(), kind(Kind::GoodsIn), d, direct).text;
    // Releases the lock whichever branch ran.
    sql::exec(holder.db(), "ROLLBACK");
    return text;
}

// One row per cause a clerk meets, each as the text the window shows after its own words.
TEST(SaveFailures, EveryCauseReadsAsAShortChineseLine) {
    testsupport::ProgramFolder folder;
    // A fixed clock keeps numbers and dates the same on any day.
    dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    const QString huge(100000, QLatin1Char('9'));
    QString whyNot;
    // pg is empty when no server is available, and whyNot then holds the reason.
    const std::optional<testsupport::PgServer> pg = testsupport::PgServer::get(&whyNot);

    const struct {
        const char* what;
        bool server;
        std::function<QString()> failure;
        QString expected; // empty: checked by its kind only
    } cases[] = {
        {"busy file, new save", false, [] { return busySave(false); }, dberror::causeText(sql::Error::Cause::Busy)},
        {"busy file, modify save", false, [] { return busySave(true); }, dberror::causeText(sql::Error::Cause::Busy)},
        {"read-only file, modify save", false,
         [] {
             testsupport::TempAccountSet set;
             stockUp(set.db());
             const Draft d = goodsIn(set.db());
             EXPECT_EQ(DocumentSave::saveNew(set.db(), kind(Kind::GoodsIn), d, {}).status, SaveOutcome::Saved);
             // A connection with its own name does not clash with the set's own connection.
             QSqlDatabase ro = QSqlDatabase::addDatabase("QSQLITE", "savefailures-ro");
             // The read-write URI is switched to mode=ro, so every write fails as ReadOnly.
             ro.setDatabaseName(sqliteUri(set.path(), false).replace("mode=rw", "mode=ro"));
             // Without this option the SQLite driver treats the URI as a plain file name.
             ro.setConnectOptions("QSQLITE_OPEN_URI");
             EXPECT_TRUE(ro.open());
             const QString text = DocumentSave::saveModify(ro, kind(Kind::GoodsIn), d, {}).text;
             ro.close();
             // The handle is dropped before removeDatabase, because Qt warns when copies of a
             // connection are still alive.
             ro = QSqlDatabase();
             QSqlDatabase::removeDatabase("savefailures-ro");
             return text;
         },
         dberror::causeText(sql::Error::Cause::ReadOnly)},
        {"full disk, new save", false,
         [] {
             testsupport::TempAccountSet set;
             stockUp(set.db());
             const int pages = sql::scalar(set.db(), "PRAGMA page_count").toInt();
             // The file may grow by only two more pages. The 40 lines of 3000 characters each run
             // past that, which gives DiskFull.
             sql::exec(set.db(), QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 2));
             return DocumentSave::saveNew(set.db(), kind(Kind::GoodsIn), goodsIn(set.db(), 40), direct).text;
         },
         dberror::causeText(sql::Error::Cause::DiskFull)},
        {"typed date of 100,000 characters, new and modify save", false,
         [huge] {
             testsupport::TempAccountSet set;
             stockUp(set.db());
             Draft d = goodsIn(set.db());
             d.date = huge;
             const QString added = DocumentSave::saveNew(set.db(), kind(Kind::GoodsIn), d, direct).text;
             // A modify save with the same draft must give exactly the same text.
             EXPECT_EQ(DocumentSave::saveModify(set.db(), kind(Kind::GoodsIn), d, direct).text, added);
             return added;
         },
         QStringLiteral("录单日期不是日期：") + dberror::cutForMessage(huge)},
        {"a file that is not a set, opened", false,
         [] {
             QTemporaryDir dir;
             QFile junk(dir.filePath("junk.mdb"));
             EXPECT_TRUE(junk.open(QIODevice::WriteOnly));
             // 8192 bytes of 'x' have no SQLite header, so the open itself throws.
             junk.write(QByteArray(8192, 'x'));
             junk.close();
             try {
                 SqliteFile::open(junk.fileName());
             } catch (const sql::Error& e) {
                 return e.text();
             }
             return QString();
         },
         dberror::causeText(sql::Error::Cause::Damaged)},
        {"an empty file, logged in to", false,
         [] {
             QTemporaryDir dir;
             QFile empty(dir.filePath("empty.mdb"));
             EXPECT_TRUE(empty.open(QIODevice::WriteOnly));
             empty.close();
             // An empty file opens without error. The fault shows only at the first query, inside
             // checkPassword, and is still reported as Damaged.
             SqliteFile f = SqliteFile::open(empty.fileName());
             try {
                 login::checkPassword(f.db(), "系统管理员", "1");
             } catch (const sql::Error& e) {
                 return e.text();
             }
             return QString();
         },
         dberror::causeText(sql::Error::Cause::Damaged)},
        {"a find text too long for the database", false,
         [huge] {
             testsupport::TempAccountSet set;
             stockUp(set.db()); // a pattern is only compared with a row
             try {
                 // The pattern is over 200,000 characters, beyond SQLite's LIKE pattern length
                 // limit, so the query fails.
                 sql::rows(set.db(), "SELECT * FROM 货品信息表 WHERE jm LIKE ? ESCAPE '\\'",
                           {sql::likeContains(huge + huge)});
             } catch (const sql::Error& e) {
                 return e.text();
             }
             return QString();
         },
         QStringLiteral("要查找的内容太长！")},
        {"lost server connection, new save", true,
         [&pg] {
             // Each run gets its own uniquely named database on the shared server.
             testsupport::PgDatabase set(*pg, testsupport::uniqueDatabaseName("lost"));
             datagen::createSchema(set.db(), schema::Database::AccountSet);
             stockUp(set.db());
             const Draft d = goodsIn(set.db());
             {
                 testsupport::PgDatabase other(*pg, testsupport::uniqueDatabaseName("killer"));
                 // A second connection ends the set's backend by its pid. That connection is
                 // closed at the brace, before the save.
                 sql::scalar(other.db(), "SELECT pg_terminate_backend(?)",
                             {sql::scalar(set.db(), "SELECT pg_backend_pid()")});
             }
             return DocumentSave::saveNew(set.db(), kind(Kind::GoodsIn), d, direct).text;
         },
         dberror::causeText(sql::Error::Cause::ConnectionLost)},
        {"wrong server password", true,
         [&pg] {
             QTemporaryDir dir;
             // The old value is kept so it can be restored afterwards.
             const QByteArray old = qgetenv("PGPASSFILE");
             // A temporary pgpass file keeps the stored wrong password away from the user's real
             // file.
             qputenv("PGPASSFILE", QFile::encodeName(dir.filePath("pgpass")));
             server::storePassword(QStringLiteral("127.0.0.1:%1").arg(pg->port), pg->user, "wrong");
             QString text;
             try {
                 server::openDatabase("savefailures-password", QStringLiteral("127.0.0.1:%1").arg(pg->port),
                                      QStringLiteral("User ID=%1;").arg(pg->user), "postgres");
             } catch (const sql::Error& e) {
                 text = e.text();
             }
             QSqlDatabase::removeDatabase("savefailures-password");
             // A variable that was absent before is unset rather than set to empty.
             if (old.isNull())
                 qunsetenv("PGPASSFILE");
             else
                 qputenv("PGPASSFILE", old);
             return text;
         },
         dberror::causeText(sql::Error::Cause::LoginRefused)},
    };
    for (const auto& c : cases) {
        // Server cases print a note and are skipped, rather than failing, when no server is
        // available.
        if (c.server && !pg) {
            std::cout << "skipped without a server: " << c.what << "\n";
            continue;
        }
        const QString text = c.failure();
        EXPECT_EQ(text, c.expected) << c.what;
        expectClerkText(text, c.what);
    }
    // Later tests use the real clock again.
    dates::Clock::reset();
}

// The server restarts between two saves: the first save says the connection went, the next one opens it again
// (with the same settings) and saves.
TEST(SaveFailures, ALostServerConnectionIsOpenedAgainByTheNextAction) {
    // A server owned by this test, so the test can restart it.
    testsupport::OwnPgServer own;
    if (!own.server())
        GTEST_SKIP() << s(own.whyNot());
    testsupport::ProgramFolder folder;
    // Checked after the reconnect as "3s", which proves the reopened connection applies the same
    // settings.
    settings::setValue("server/lock_timeout_seconds", "3");
    dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    const testsupport::PgServer& pg = *own.server();
    testsupport::PgDatabase set(pg, testsupport::uniqueDatabaseName("restart"));
    datagen::createSchema(set.db(), schema::Database::AccountSet);
    stockUp(set.db());
    sql::insertRow(set.db(), "货品信息表", {{"bm", ""}, {"jm", "无编码"}}); // what the empty-code repair would change
    {
        QSqlDatabase clerk = server::openDatabase("restart-clerk", QStringLiteral("%1:%2").arg(pg.socket).arg(pg.port),
                                                  QStringLiteral("User ID=%1;").arg(pg.user), set.name());
        ASSERT_EQ(DocumentSave::saveNew(clerk, kind(Kind::GoodsIn), goodsIn(clerk), direct).status, SaveOutcome::Saved);
        // Numbered while still connected; the same draft is saved twice below.
        const Draft second = goodsIn(clerk);

        // The restart ends the clerk's backend under the open handle.
        ASSERT_TRUE(own.restart());
        const SaveOutcome lost = DocumentSave::saveNew(clerk, kind(Kind::GoodsIn), second, direct);
        EXPECT_EQ(lost.status, SaveOutcome::Failed);
        EXPECT_EQ(lost.text, dberror::causeText(sql::Error::Cause::ConnectionLost));

        // The same handle is used again, with no reopen by the test.
        const SaveOutcome again = DocumentSave::saveNew(clerk, kind(Kind::GoodsIn), second, direct);
        EXPECT_EQ(again.status, SaveOutcome::Saved) << s(again.text) << s(readAll(dberror::logFile()));
        EXPECT_EQ(sql::scalar(clerk, "SHOW lock_timeout").toString(), "3s");
        // Two documents in total means the failed attempt left no header behind.
        EXPECT_EQ(sql::scalar(clerk, "SELECT count(*) FROM 入库信息表").toInt(), 2);
        EXPECT_EQ(sql::scalar(clerk, "SELECT count(*) FROM 货品信息表 WHERE bm = ''").toInt(), 1)
            << "the empty-code repair ran after a lost connection";
        clerk.close();
    }
    // The connection is removed only after its handle goes out of scope.
    QSqlDatabase::removeDatabase("restart-clerk");
    // The log names the cause of each entry.
    const QString log = readAll(dberror::logFile());
    // Each log entry names its cause, and none falls back to the generic one.
    EXPECT_TRUE(log.contains("cause: connection lost")) << s(log);
    EXPECT_FALSE(log.contains("cause: error")) << s(log);
    dates::Clock::reset();
}

// A set file damaged where the login, 新盘点 and 临时存盘 never read (the pages of the stocktake lines' table): those
// go through, and 结束盘点, the first to meet the damage, says that the set is damaged in part and that its change was
// not saved, not that the set cannot be opened; nothing of the end is written.
class DamagedInPart : public StocktakeWindowFixture {
protected:
    // KorvexFixture::SetUp is called directly, and the damage is written before
    // loginAsAdministrator and open, so every later connection meets the damaged file.
    void SetUp() override {
        KorvexFixture::SetUp();
        dates::Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        damagePagesOf(QStringLiteral("盘点信息详表"));
        loginAsAdministrator();
        open();
    }
    // Overwrites the first page of the table's tree in the built-in set with noise, as a failing disk leaves it.
    void damagePagesOf(const QString& table) {
        const QString path = m_folder.file("resrore/vorda_soft 2000.mdb");
        qint64 page = 0, size = 0;
        {
            SqliteFile set = SqliteFile::open(path);
            page =
                sql::scalar(set.db(), "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?", {table})
                    .toLongLong();
            size = sql::scalar(set.db(), "PRAGMA page_size").toLongLong();
        }
        // Page 1 holds the file header and schema, and damaging it would stop every open.
        ASSERT_GT(page, 1);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so with a page size of 4096, page 5 starts at byte 16384.
        ASSERT_TRUE(f.seek((page - 1) * size));
        QByteArray noise(int(size), '\0');
        // A fixed pattern of changing bytes, not zeros, written over the whole page.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 131 + 7) % 251);
        ASSERT_EQ(f.write(noise), size);
    }
};

TEST_F(DamagedInPart, TheEndOfACountSaysTheSetIsDamagedInPartAndNothingWasSaved) {
    w->ToolButton2Click();
    const QString number = w->findChild<QLineEdit*>("Edit3")->text();
    countRow(0, "602");
    w->ToolButton9Click();
    ASSERT_EQ(m_boxes.texts().last(), "盘点临时存盘成功！");
    // Cleared so that only the end's messages are checked.
    m_boxes.clear();
    endAndPost();
    ASSERT_FALSE(m_boxes.texts().isEmpty());
    EXPECT_EQ(m_boxes.texts().last(), "帐套文件有部分已损坏，这次操作没有完成，所做的修改都没有保存！");
    // No header row has this number, so ending the count wrote nothing.
    EXPECT_FALSE(sql::scalar(db(), "SELECT 1 FROM 盘点信息表 WHERE pdhm = ?", {number}).isValid());
    // The stock of 0001 in 总仓库 is unchanged at 600.
    EXPECT_EQ(sql::scalar(db(), "SELECT sl FROM 库存信息表 WHERE ckmc = '总仓库' AND bm = '0001'").toDouble(), 600);
    // The window still shows the typed count of 602.
    EXPECT_EQ(cell(0, documents::pd::Quantity), "602");
}

} // namespace
