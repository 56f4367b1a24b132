#include "common/connection.h"
#include "common/driver.h"
#include "common/setupgrade.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>
#include <vector>

// The commit counts a set opened for writing keeps on a SQLite file: moved by every committed write of this program to
// a counted table, a commit made by anything else moving every table's mark, and brought to this version's form when
// a set an earlier version counted is opened.
namespace {

QString mark(const QSqlDatabase& db, const QString& table) {
    return sql::Driver::of(db).tablesMark(db, {table});
}

// The count a file keeps for `table`.
qint64 count(const QSqlDatabase& db, const QString& table) {
    return sql::scalar(db, "SELECT cs FROM 改动计数表 WHERE bm = ?", {table}).toLongLong();
}

int countingTriggers(const QSqlDatabase& db) {
    return sql::scalar(db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE '改动计数表%'")
        .toInt();
}

// A user's own SQLite tool on the file: none of this program's code between it and the file.
class Tool {
public:
    explicit Tool(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_h, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Tool() { sqlite3_close(m_h); }
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;
    void exec(const QString& statement) {
        char* error = nullptr;
        const int rc = sqlite3_exec(m_h, statement.toUtf8().constData(), nullptr, nullptr, &error);
        const std::string text = error ? error : "";
        sqlite3_free(error);
        ASSERT_EQ(rc, SQLITE_OK) << text;
    }

private:
    sqlite3* m_h = nullptr;
};

// The counts as the version before this one left them: keyed by the table's name, a trigger per row finding it so.
void countAsAnEarlierVersionDid(const QSqlDatabase& db, const QStringList& tables) {
    sql::exec(db, "CREATE TABLE 改动计数表 (bm TEXT PRIMARY KEY, cs INTEGER NOT NULL)");
    for (const QString& t : tables) {
        sql::exec(db, QStringLiteral("INSERT INTO 改动计数表 (bm, cs) VALUES ('%1', 0)").arg(t));
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            sql::exec(db,
                      QStringLiteral("CREATE TRIGGER \"改动计数表_%1_%2\" AFTER %2 ON \"%1\" BEGIN UPDATE 改动计数表 "
                                     "SET cs = cs + 1 WHERE bm = '%1'; END")
                          .arg(t, QLatin1String(event)));
    }
}

const QString kGoodsIn = QStringLiteral("入库信息表");
const QString kStock = QStringLiteral("库存信息表");

} // namespace

// Every kind of write this program commits, on any road, moves the count of the table it wrote and of no other, and
// costs no trigger. A commit made by a user's tool (none of this program's code between it and the file) cannot be
// counted: it moves every table's mark, and the next counted commit leaves them moved for good.
TEST(ChangeCounts, EveryCommittedWriteMovesItsTablesCountAndAnUncountedOneEveryTables) {
    testsupport::TempAccountSet set;
    const QSqlDatabase db = set.db();
    setupgrade::addChangeCounts(db);
    ASSERT_TRUE(sql::Driver::of(db).countsChanges(db));
    EXPECT_EQ(countingTriggers(db), 0);
    sql::run(db, "INSERT INTO 库存信息表 (ckmc, bm, sl) VALUES ('W1', 'G1', 1), ('W1', 'G2', 2), ('W2', 'G1', 3)");
    testsupport::OtherConnection other(set.path());
    Tool tool(set.path());

    // This program and another one write alone or inside a transaction of theirs, this one there also through the
    // driver's own query.
    enum Writer { This, ThisInATransaction, ThisThroughTheDriver, Other, OtherInATransaction, UsersTool };
    // each writes at least one row that is there
    const char* const writes[] = {
        "INSERT INTO 库存信息表 (ckmc, bm, sl) VALUES ('W3', 'G9', 1)",
        "INSERT INTO 库存信息表 (ckmc, bm, sl) SELECT 'W4', bm, sl FROM 库存信息表 WHERE ckmc = 'W1'",
        "UPDATE 库存信息表 SET sl = sl + 1",
        "UPDATE 库存信息表 SET sl = 0 WHERE ckmc = 'W1' AND bm = 'G2'",
        "INSERT OR REPLACE INTO 库存信息表 (seq, ckmc, bm, sl) SELECT seq, ckmc, bm, 5 FROM 库存信息表 WHERE ckmc = "
        "'W2'",
        "DELETE FROM 库存信息表 WHERE ckmc = 'W4'",
        "DELETE FROM 库存信息表",
    };
    for (const Writer writer :
         {This, ThisInATransaction, ThisThroughTheDriver, Other, OtherInATransaction, UsersTool}) {
        for (const char* statement : writes) {
            SCOPED_TRACE(std::string(statement) + " by writer " + std::to_string(int(writer)));
            if (sql::scalar(db, "SELECT count(*) FROM 库存信息表").toInt() == 0)
                sql::run(db, "INSERT INTO 库存信息表 (ckmc, bm, sl) VALUES ('W1', 'G1', 1), ('W1', 'G2', 2), "
                             "('W2', 'G1', 3)");
            const QString stockBefore = mark(db, kStock), elsewhereBefore = mark(db, kGoodsIn);
            ASSERT_FALSE(stockBefore.isEmpty());
            const qint64 countBefore = count(db, kStock);
            if (writer == This) {
                sql::run(db, statement);
            } else if (writer == Other) {
                sql::run(other.db(), statement);
            } else if (writer == UsersTool) {
                tool.exec(QString::fromUtf8(statement));
            } else {
                const QSqlDatabase by = writer == OtherInATransaction ? other.db() : db;
                sql::Transaction tx(by);
                if (writer == ThisThroughTheDriver)
                    ASSERT_TRUE(QSqlQuery(by).exec(QString::fromUtf8(statement)));
                else
                    sql::run(by, statement);
                tx.commit();
            }
            EXPECT_NE(mark(db, kStock), stockBefore);
            if (writer != UsersTool) {
                EXPECT_EQ(count(db, kStock), countBefore + 1) << "once per commit";
                EXPECT_EQ(mark(db, kGoodsIn), elsewhereBefore);
                continue;
            }
            const QString elsewhereMoved = mark(db, kGoodsIn);
            EXPECT_NE(elsewhereMoved, elsewhereBefore);
            sql::run(other.db(), "UPDATE 库存信息表 SET sl = sl"); // counted, to another table
            const QString elsewhereAfter = mark(db, kGoodsIn);
            EXPECT_NE(elsewhereAfter, elsewhereBefore) << "an uncounted commit is not forgotten";
            sql::run(other.db(), "UPDATE 库存信息表 SET sl = sl");
            EXPECT_EQ(mark(db, kGoodsIn), elsewhereAfter) << "counted commits to another table leave it";
        }
    }
}

// A set an earlier version counted (by a trigger per row, keyed by the table's name), opened for writing by this one
// while another program has it open: the counts are keyed again with their values kept, the triggers go, every
// write of this program still moves them, and opening the set again writes nothing.
TEST(ChangeCounts, ASetCountedByAnEarlierVersionIsKeyedAgainWithItsCountsKept) {
    testsupport::TempAccountSet set;
    const QSqlDatabase db = set.db();
    countAsAnEarlierVersionDid(db, {kStock, kGoodsIn});
    sql::run(db, "INSERT INTO 库存信息表 (ckmc, bm, sl) VALUES ('W1', 'G1', 1), ('W1', 'G2', 2)");
    testsupport::OtherConnection other(set.path());
    ASSERT_EQ(count(db, kStock), 2);

    setupgrade::addChangeCounts(db);
    EXPECT_EQ(
        sql::scalar(db, "SELECT count(*) FROM pragma_table_info('改动计数表') WHERE name = 'id' AND pk = 1").toInt(),
        1);
    EXPECT_EQ(countingTriggers(db), 0);
    EXPECT_EQ(count(db, kStock), 2);
    EXPECT_EQ(count(db, kGoodsIn), 0);
    EXPECT_GT(sql::scalar(db, "SELECT count(*) FROM 改动计数表").toInt(), 2) << "every counted table";

    const QString goodsInBefore = mark(other.db(), kGoodsIn);
    ASSERT_FALSE(goodsInBefore.isEmpty());
    sql::run(other.db(), "UPDATE 库存信息表 SET sl = 0");
    EXPECT_EQ(count(db, kStock), 3);
    EXPECT_EQ(mark(db, kGoodsIn), goodsInBefore);

    const QString fileBefore = sql::Driver::of(other.db()).changeMark(other.db());
    setupgrade::addChangeCounts(db);
    sql::scalar(other.db(), "SELECT count(*) FROM 改动计数表"); // the file read again: a commit would show now
    EXPECT_EQ(sql::Driver::of(other.db()).changeMark(other.db()), fileBefore);
}

// Two programs open an earlier version's set for writing at once: each goes on, and the counts end keyed once.
TEST(ChangeCounts, TwoProgramsOpeningAnEarlierVersionsSetAtOnceBothGoOn) {
    testsupport::TempAccountSet set;
    countAsAnEarlierVersionDid(set.db(), {kStock});
    sql::run(set.db(), "INSERT INTO 库存信息表 (ckmc, bm, sl) VALUES ('W1', 'G1', 1)");
    const QString path = set.path();
    QString failed[2];
    const auto open = [&](int program) {
        try {
            SqliteFile file = SqliteFile::open(path);
            setupgrade::addChangeCounts(file.db());
        } catch (const sql::Error& e) {
            failed[program] = e.text();
        }
    };
    std::thread first(open, 0), second(open, 1);
    first.join();
    second.join();
    EXPECT_EQ(failed[0], QString());
    EXPECT_EQ(failed[1], QString());
    const QSqlDatabase db = set.db();
    EXPECT_EQ(count(db, kStock), 1);
    EXPECT_EQ(sql::scalar(db, "SELECT count(*) FROM 改动计数表 WHERE bm = '库存信息表'").toInt(), 1);
    EXPECT_EQ(countingTriggers(db), 0);
    sql::run(db, "DELETE FROM 库存信息表");
    EXPECT_EQ(count(db, kStock), 2);
}

// Three programs open a server set without counts at the same moment, each on its own connection: each adds the
// counts or finds them added, none fails, and each then saves with its writes counted.
TEST(ChangeCounts, ThreeProgramsOpeningAServerSetAtOnceAllGoOn) {
    QString whyNot;
    const auto server = testsupport::PgServer::get(&whyNot);
    if (!server)
        GTEST_SKIP() << whyNot.toStdString();
    testsupport::PgDatabase set(*server, testsupport::uniqueDatabaseName("three_openers"));
    datagen::createSchema(set.db(), schema::Database::AccountSet);
    const QString host = QStringLiteral("%1:%2").arg(server->socket).arg(server->port);
    constexpr int programs = 3;
    QString failed[programs];
    std::atomic<int> ready{0};
    const auto program = [&](int p) {
        const QString name = QStringLiteral("opener-%1").arg(p);
        {
            try {
                const QSqlDatabase db =
                    server::openDatabase(name, host, QStringLiteral("User ID=%1;").arg(server->user), set.name());
                sql::scalar(db, "SELECT 1"); // logged in
                ++ready;
                while (ready < programs)
                    std::this_thread::yield();
                setupgrade::addChangeCounts(db);
                sql::run(db, "INSERT INTO 仓库信息表 (ckmc) VALUES (?)", {name});
            } catch (const sql::Error& e) {
                failed[p] = e.text();
            }
        }
        QSqlDatabase::removeDatabase(name);
    };
    std::vector<std::thread> running;
    for (int p = 0; p < programs; ++p)
        running.emplace_back(program, p);
    for (std::thread& t : running)
        t.join();
    for (int p = 0; p < programs; ++p)
        EXPECT_EQ(failed[p].toStdString(), "") << p;
    const QSqlDatabase db = set.db();
    EXPECT_EQ(sql::scalar(db, "SELECT count(*) FROM 仓库信息表").toInt(), programs);
    EXPECT_EQ(mark(db, "仓库信息表").toStdString(), "仓库信息表:3;");
}

// Counts a login cannot add: the set is opened all the same, and only its administrator (here the owner of its
// database, who may not add triggers to tables another role made) is told, once, which right is missing; a clerk's
// login is told nothing.
TEST(ChangeCounts, OnlyALoginThatCanMendItIsToldOnceWhichRightIsMissing) {
    QString whyNot;
    const auto server = testsupport::PgServer::get(&whyNot);
    if (!server)
        GTEST_SKIP() << whyNot.toStdString();
    testsupport::PgDatabase set(*server, testsupport::uniqueDatabaseName("counts_told"));
    const QSqlDatabase made = set.db();
    datagen::createSchema(made, schema::Database::AccountSet);
    const QString owner = testsupport::uniqueDatabaseName("set_owner");
    sql::exec(made, QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(owner));
    const auto dropOwner = qScopeGuard([&] {
        QSqlDatabase::removeDatabase("owner-login");
        sql::exec(made, QStringLiteral("ALTER DATABASE \"%1\" OWNER TO CURRENT_USER").arg(set.name()));
        sql::exec(made, QStringLiteral("DROP OWNED BY \"%1\"").arg(owner));
        sql::exec(made, QStringLiteral("DROP ROLE \"%1\"").arg(owner));
    });
    sql::exec(made, QStringLiteral("ALTER DATABASE \"%1\" OWNER TO \"%2\"").arg(set.name(), owner));
    sql::exec(
        made,
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO \"%1\"").arg(owner));
    testsupport::PgClerk clerk(*server, made);
    const QString host = QStringLiteral("%1:%2").arg(server->socket).arg(server->port);
    {
        QSqlDatabase administrator =
            server::openDatabase("owner-login", host, QStringLiteral("User ID=%1;").arg(owner), set.name());
        const QSqlDatabase mine = clerk.connect("clerk-told");
        EXPECT_EQ(setupgrade::addLaterColumns(mine).toStdString(), "");
        const QString told = setupgrade::addLaterColumns(administrator);
        EXPECT_TRUE(told.contains("触发器权限（TRIGGER）")) << told.toStdString();
        EXPECT_EQ(setupgrade::addLaterColumns(administrator).toStdString(), "") << "told once";
        EXPECT_FALSE(sql::Driver::of(mine).countsChanges(mine));
        sql::run(mine, "INSERT INTO 仓库信息表 (ckmc) VALUES ('W1')"); // the clerk writes all the same
        sql::run(administrator, "UPDATE 仓库信息表 SET ckmc = 'W2'");
        EXPECT_EQ(sql::scalar(made, "SELECT ckmc FROM 仓库信息表").toString(), "W2");
        administrator.close();
    }
}

// A server set written by many transactions while no program opens it again: every commit still moves the count, by
// one however many statements it ran, and a look at a table's count reads a few rows, not one per commit since the
// set was opened.
TEST(ChangeCounts, AServersCountsStaySmallHoweverManyCommitsCame) {
    QString whyNot;
    const auto server = testsupport::PgServer::get(&whyNot);
    if (!server)
        GTEST_SKIP() << whyNot.toStdString();
    testsupport::PgDatabase set(*server, testsupport::uniqueDatabaseName("counts_small"));
    const QSqlDatabase db = set.db();
    datagen::createSchema(db, schema::Database::AccountSet);
    setupgrade::addChangeCounts(db);
    testsupport::OtherConnection other(*server, set.name());
    constexpr int commits = 300;
    for (int i = 0; i < commits; ++i) {
        const QSqlDatabase writer = i % 2 ? db : other.db();
        sql::Transaction tx(writer);
        sql::run(writer, "INSERT INTO 仓库信息表 (ckmc) VALUES (?)", {QStringLiteral("W%1").arg(i)});
        sql::run(writer, "UPDATE 仓库信息表 SET ckmc = ckmc WHERE ckmc = ?", {QStringLiteral("W%1").arg(i)});
        tx.commit();
    }
    EXPECT_EQ(mark(db, "仓库信息表").toStdString(), "仓库信息表:" + std::to_string(commits) + ";");
    // the ended transactions' rows summed once one is 64 transactions old
    EXPECT_LE(sql::scalar(db, "SELECT count(*) FROM 改动计数表 WHERE bm = '仓库信息表'").toInt(), 70);
}
