#include "engineset.h"

#include "documents/auditservice.h"
#include "documents/documentsave.h"
#include "documents/numbering.h"

#include "common/binding.h"
#include "common/connection.h"
#include "common/dates.h"
#include "common/dberror.h"
#include "common/driver.h"
#include "common/settings.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <tuple>

using namespace documents;

namespace {

// Goods G1 (20 in 总仓, value 200) and BAD (5 in 总仓), and queued goods-out documents on demand.
void stockUp(const QSqlDatabase& db, int goods = 1) {
    nameMasters(db, {"BAD", "NEW"});
    sql::Transaction tx(db);
    for (int g = 1; g <= goods; ++g) {
        const QString bm = QStringLiteral("G%1").arg(g);
        sql::insertRow(db, "货品信息表", {{"bm", bm}, {"jm", "螺丝" + bm}, {"rbdj", 7.0}});
        sql::insertRow(db, "库存信息表",
                       {{"ckmc", "总仓"}, {"bm", bm}, {"jm", "螺丝" + bm}, {"sl", 20}, {"je", 200}, {"pjdj", 10}});
    }
    sql::insertRow(db, "库存信息表",
                   {{"ckmc", "总仓"}, {"bm", "BAD"}, {"jm", "坏"}, {"sl", 5}, {"je", 5}, {"pjdj", 1}});
    tx.commit();
}

QString queueGoodsOut(const QSqlDatabase& db, const QString& number, const QList<QPair<QString, double>>& lines) {
    Draft d;
    d.number = number;
    d.partner = "客户";
    d.warehouse = "总仓";
    d.date = "2026-12-13";
    for (const auto& [bm, quantity] : lines) {
        DraftLine l;
        l.jm = "螺丝";
        l.bm = bm;
        l.sl = quantity;
        l.price = 12;
        l.je = quantity * 12;
        d.lines << l;
    }
    EXPECT_EQ(DocumentSave::saveNew(db, kind(Kind::GoodsOut), d, {SaveMode::AfterAudit, "0.00", false}).status,
              SaveOutcome::Saved);
    return number;
}

double stockOf(const QSqlDatabase& db, const QString& bm) {
    return sql::scalar(db, "SELECT sl FROM 库存信息表 WHERE ckmc='总仓' AND bm=?", {bm}).toDouble();
}

QString stateOf(const QSqlDatabase& db, const QString& number) {
    const QString queue = sql::scalar(db, "SELECT shbz FROM 单据审核表 WHERE djbh=?", {number}).toString();
    const QString header = sql::scalar(db, "SELECT shbz FROM 出库信息表 WHERE djbh=?", {number}).toString();
    const int lines =
        sql::scalar(db, "SELECT count(*) FROM 出库信息详表 WHERE djbh=? AND shbz=?", {number, queue}).toInt();
    const int all = sql::scalar(db, "SELECT count(*) FROM 出库信息详表 WHERE djbh=?", {number}).toInt();
    return queue == header && lines == all ? queue : QStringLiteral("mixed");
}

// A stock row of goods BAD cannot be written: the posting of a document with such a line fails half-way.
void refuseBadGoods(const QSqlDatabase& db) {
    if (sql::isPostgres(db)) {
        sql::exec(db, "CREATE FUNCTION refuse_bad() RETURNS trigger AS $$ BEGIN IF NEW.bm = 'BAD' THEN "
                      "RAISE EXCEPTION 'bad goods'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        sql::exec(db,
                  "CREATE TRIGGER refuse_bad BEFORE UPDATE ON 库存信息表 FOR EACH ROW EXECUTE FUNCTION refuse_bad()");
    } else {
        sql::exec(db, "CREATE TRIGGER refuse_bad BEFORE UPDATE ON 库存信息表 WHEN NEW.bm='BAD' "
                      "BEGIN SELECT RAISE(ABORT, 'bad goods'); END");
    }
}

class BatchPosting : public ::testing::TestWithParam<bool> {};

TEST_P(BatchPosting, AFailedOrRefusedDocumentIsLeftAloneAndTheOthersGoOn) {
    EngineSet set;
    QString whyNot;
    if (!set.open(GetParam(), "batch", &whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    const QSqlDatabase db = set.db();
    stockUp(db);
    refuseBadGoods(db);
    const QString first = queueGoodsOut(db, "CKD-1", {{"G1", 2}});
    const QString failing = queueGoodsOut(db, "CKD-2", {{"G1", 1}, {"BAD", 1}}); // its first line is undone too
    const QString refused = queueGoodsOut(db, "CKD-3", {{"G1", 1000}});
    const QString last = queueGoodsOut(db, "CKD-4", {{"G1", 3}});
    QList<BatchStep> told;
    QList<int> counts;
    const BatchOutcome outcome = AuditService(db).postBatch(
        {{first, "出库单据"}, {failing, "出库单据"}, {refused, "出库单据"}, {last, "出库单据"}}, true, false,
        [&](const BatchStep& s) { told << s; }, [&](int done, int) { counts << done; }, 2);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.posted, 2);
    EXPECT_EQ(counts, QList<int>({1, 2, 3, 4}));
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told.at(0).entry.djbh, failing);
    EXPECT_TRUE(told.at(0).failure.contains("bad goods")) << told.at(0).failure.toStdString();
    EXPECT_EQ(told.at(1).entry.djbh, refused);
    EXPECT_EQ(told.at(1).result.status, PostResult::Refused);
    EXPECT_TRUE(told.at(1).failure.isEmpty());

    EXPECT_DOUBLE_EQ(stockOf(db, "G1"), 15);
    EXPECT_DOUBLE_EQ(stockOf(db, "BAD"), 5);
    EXPECT_EQ(stateOf(db, first), "已审核");
    EXPECT_EQ(stateOf(db, failing), "未审核");
    EXPECT_EQ(stateOf(db, refused), "未审核");
    EXPECT_EQ(stateOf(db, last), "已审核");
    // Nothing is left open: the connection takes the next change as usual.
    sql::exec(db, sql::isPostgres(db) ? "DROP TRIGGER refuse_bad ON 库存信息表" : "DROP TRIGGER refuse_bad");
    EXPECT_EQ(AuditService(db).post(failing, "出库单据", true).status, PostResult::Posted);
    EXPECT_DOUBLE_EQ(stockOf(db, "BAD"), 4);
}

// One chunk of many documents marks the queue row, header and every line of each document it posts, and of no
// other: the marks go many numbers to a statement, the last list filled up.
TEST_P(BatchPosting, AChunkOfManyDocumentsMarksEachOfThemAndNoOther) {
    EngineSet set;
    QString whyNot;
    if (!set.open(GetParam(), "marks", &whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    const QSqlDatabase db = set.db();
    stockUp(db, 3);
    QList<QueueEntry> work;
    for (int i = 0; i < 150; ++i)
        work << QueueEntry{queueGoodsOut(db, QStringLiteral("CKD-%1").arg(i), {{"G1", 0.1}, {"G2", 0.1}}), "出库单据"};
    const QString left = queueGoodsOut(db, "CKD-LEFT", {{"G3", 1}}); // queued, not in the worklist
    const BatchOutcome outcome = AuditService(db).postBatch(work, true, false, {});
    EXPECT_FALSE(outcome.stopped) << outcome.stopText.toStdString();
    EXPECT_EQ(outcome.posted, 150);
    for (const QueueEntry& e : work)
        EXPECT_EQ(stateOf(db, e.djbh), "已审核") << e.djbh.toStdString();
    EXPECT_EQ(stateOf(db, left), "未审核");
    EXPECT_DOUBLE_EQ(stockOf(db, "G1"), 5);
    EXPECT_DOUBLE_EQ(stockOf(db, "G3"), 20);
}

// A direct save reads each stock row once and writes it by its key; lines of one row (however the code is
// spelled) go on from the figures the line before wrote, and a row made by one line is found by the next.
TEST_P(BatchPosting, ADirectSaveTouchesEachStockRowOnce) {
    EngineSet set;
    QString whyNot;
    if (!set.open(GetParam(), "once", &whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    const QSqlDatabase db = set.db();
    stockUp(db, 30);
    Draft d;
    d.number = "RKD-1";
    d.serial = 1;
    d.warehouse = "总仓";
    d.date = "2026-12-13";
    for (int g = 1; g <= 30; ++g)
        d.lines << DraftLine{"螺丝", QStringLiteral("G%1").arg(g), "", "", "个", 1, 12, 12, "", ""};
    const qint64 before = sql::statementCount();
    ASSERT_EQ(DocumentSave::saveNew(db, kind(Kind::GoodsIn), d, {SaveMode::Direct, "0.00", true}).status,
              SaveOutcome::Saved);
    EXPECT_LE(sql::statementCount() - before, 3 * 30 + 10); // a line: its row, the stock read, the stock write
    EXPECT_DOUBLE_EQ(stockOf(db, "G30"), 21);

    d.number = "RKD-2";
    d.serial = 2;
    d.lines = {DraftLine{"螺丝", "G1", "", "", "个", 2, 12, 24, "", ""},
               DraftLine{"螺丝", "g1", "", "", "个", 3, 12, 36, "", ""},
               DraftLine{"新货", "NEW", "", "", "个", 1, 5, 5, "", ""},
               DraftLine{"新货", "NEW", "", "", "个", 1, 5, 5, "", ""}};
    ASSERT_EQ(DocumentSave::saveNew(db, kind(Kind::GoodsIn), d, {SaveMode::Direct, "0.00", true}).status,
              SaveOutcome::Saved);
    const auto g1 = sql::rows(db, "SELECT sl, je, pjdj FROM 库存信息表 WHERE ckmc='总仓' AND bm='G1'");
    ASSERT_EQ(g1.size(), 1);
    EXPECT_DOUBLE_EQ(g1.first().value(0).toDouble(), 26);
    EXPECT_DOUBLE_EQ(g1.first().value(1).toDouble(), 272);
    EXPECT_DOUBLE_EQ(g1.first().value(2).toDouble(), 10.46);
    const auto fresh = sql::rows(db, "SELECT sl, je, pjdj FROM 库存信息表 WHERE ckmc='总仓' AND bm='NEW'");
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_DOUBLE_EQ(fresh.first().value(0).toDouble(), 2);
    EXPECT_DOUBLE_EQ(fresh.first().value(1).toDouble(), 10);
    EXPECT_DOUBLE_EQ(fresh.first().value(2).toDouble(), 5);
    // Header and lines are stored posted, with the totals of the lines.
    EXPECT_EQ(sql::scalar(db, "SELECT shbz FROM 入库信息表 WHERE djbh='RKD-2'").toString(), "已审核");
    EXPECT_EQ(sql::scalar(db, "SELECT count(*) FROM 入库信息详表 WHERE djbh='RKD-2' AND shbz='已审核'").toInt(), 4);
    EXPECT_DOUBLE_EQ(sql::scalar(db, "SELECT hjsl FROM 入库信息表 WHERE djbh='RKD-2'").toDouble(), 7);
}

// On a server set each statement is a round trip: a save and a posting send the same few whatever the count of
// lines (the stock rows read in one statement, the lines in one multi-row INSERT, the rows written in one UPDATE).
TEST(ServerRoundTrips, ASaveAndAPostingDoNotGrowWithTheLines) {
    EngineSet set;
    QString whyNot;
    if (!set.open(true, "trips", &whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    const QSqlDatabase db = set.db();
    stockUp(db, 30);
    const auto draft = [](const QString& number, int lines) {
        Draft d;
        d.number = number;
        d.warehouse = "总仓";
        d.date = "2026-12-13";
        for (int g = 1; g <= lines; ++g)
            d.lines << DraftLine{"螺丝", QStringLiteral("G%1").arg(g), "", "", "个", 1, 12, 12, "", ""};
        return d;
    };
    const auto statements = [&](const std::function<void()>& work) {
        const qint64 before = sql::statementCount();
        work();
        return sql::statementCount() - before;
    };
    for (const SaveMode mode : {SaveMode::Direct, SaveMode::AfterAudit}) {
        const QString prefix = mode == SaveMode::Direct ? "D" : "Q";
        const auto save = [&](const QString& number, int lines) {
            return statements([&] {
                EXPECT_EQ(
                    DocumentSave::saveNew(db, kind(Kind::GoodsOut), draft(number, lines), {mode, "0.00", true}).status,
                    SaveOutcome::Saved);
            });
        };
        const qint64 few = save(prefix + "-3", 3);
        EXPECT_LE(few, 12);
        EXPECT_EQ(save(prefix + "-30", 30), few);
    }
    const auto post = [&](const QString& number) {
        return statements(
            [&] { EXPECT_EQ(AuditService(db).post(number, "出库单据", true).status, PostResult::Posted); });
    };
    const qint64 few = post("Q-3");
    EXPECT_LE(few, 12);
    EXPECT_EQ(post("Q-30"), few);
    EXPECT_DOUBLE_EQ(stockOf(db, "G1"), 16);
    EXPECT_DOUBLE_EQ(stockOf(db, "G30"), 18);
}

// A worklist of every kind, posted as one batch and posted one document at a time on a twin set, ends in the same
// stock, lent goods and marks, and tells the same steps: documents of one goods that follow each other, a row made
// by one document and used by the next, a code spelled in another case, a refusal between postings, a kind's notice,
// a number listed twice and one that is posted already.
TEST_P(BatchPosting, ABatchEndsAsPostingEachDocumentInTurn) {
    struct Twin {
        EngineSet set;
        QList<QueueEntry> work;
    };
    std::array<Twin, 2> twins;
    for (Twin& t : twins) {
        QString whyNot;
        if (!t.set.open(GetParam(), "twin", &whyNot))
            GTEST_SKIP() << whyNot.toStdString();
        const QSqlDatabase db = t.set.db();
        stockUp(db, 3);
        sql::insertRow(db, "货品信息表", {{"bm", "NEW2"}, {"jm", "名NEW2"}});
        const auto queue = [&](Kind k, const QString& number, const QString& target,
                               const QList<std::tuple<QString, double, double>>& lines) {
            Draft d;
            d.number = number;
            d.partner = "客户";
            d.warehouse = "总仓";
            d.target = target;
            d.date = "2026-12-13";
            for (const auto& [bm, sl, je] : lines)
                d.lines << DraftLine{"名" + bm, bm, "型", "规", "个", sl, sl ? je / sl : 0, je, "", ""};
            const SaveOutcome o = DocumentSave::saveNew(db, kind(k), d, {SaveMode::AfterAudit, "0.00", false});
            EXPECT_EQ(o.status, SaveOutcome::Saved) << number.toStdString() << " " << o.text.toStdString();
            t.work << QueueEntry{number, kind(k).djmc};
        };
        queue(Kind::GoodsIn, "RKD-1", "", {{"G1", 4, 50}, {"NEW", 2, 9}, {"NEW", 1, 7}});
        queue(Kind::GoodsOut, "CKD-1", "", {{"G1", 6, 80}, {"g1", 2, 30}, {"NEW", 1, 5}});
        queue(Kind::Transfer, "TKD-1", "分仓", {{"G2", 3, 30}, {"NEW", 1, 4}});
        queue(Kind::GoodsOut, "CKD-2", "", {{"G2", 20, 10}}); // more than is left: refused
        queue(Kind::Loss, "SHD-1", "", {{"G2", 1, 10}, {"G3", 2, 20}});
        queue(Kind::LendOut, "JHD-1", "", {{"G3", 2, 20}});
        queue(Kind::ReturnLent, "HHD-1", "", {{"G3", 1, 10}});
        queue(Kind::ReturnIn, "THRKD-1", "", {{"G1", 1, 12}, {"NEW2", 1, 3}});
        queue(Kind::ReturnOut, "THCKD-1", "", {{"G1", 1, 12}});
        queue(Kind::Transfer, "TKD-2", "分仓", {{"G2", 1, 10}});
        t.work.insert(3, QueueEntry{"ckd-1", "出库单据"}); // listed twice: taken once
        t.work << QueueEntry{"CKD-1", "出库单据"} << QueueEntry{"XX-1", "无此单据"};
    }
    QList<BatchStep> batchTold;
    const BatchOutcome outcome =
        AuditService(twins[0].set.db()).postBatch(twins[0].work, true, false, [&](const BatchStep& s) {
            batchTold << s;
        });
    EXPECT_FALSE(outcome.stopped) << outcome.stopText.toStdString();
    QList<BatchStep> eachTold;
    int eachPosted = 0;
    for (const QueueEntry& e : twins[1].work) {
        const PostResult r = AuditService(twins[1].set.db()).post(e.djbh, e.djmc, true);
        eachPosted += r.status == PostResult::Posted;
        if (r.status == PostResult::Refused || !r.message.isEmpty())
            eachTold << BatchStep{e, r, {}};
    }
    EXPECT_EQ(outcome.posted, eachPosted);
    EXPECT_EQ(eachPosted, 9);
    ASSERT_EQ(batchTold.size(), eachTold.size());
    for (qsizetype i = 0; i < eachTold.size(); ++i) {
        EXPECT_EQ(batchTold.at(i).entry.djbh, eachTold.at(i).entry.djbh);
        EXPECT_EQ(batchTold.at(i).result.status, eachTold.at(i).result.status);
        EXPECT_EQ(batchTold.at(i).result.message, eachTold.at(i).result.message);
    }
    ASSERT_GE(eachTold.size(), 1);
    EXPECT_EQ(eachTold.first().result.message,
              "仓库【总仓】中,货品【名G2】的数量仅为【17】,数量不够，请修改后再出货！");
    const auto contents = [](const QSqlDatabase& db) {
        QStringList out;
        for (const QString& statement :
             {QStringLiteral("SELECT ckmc, bm, jm, xh, gg, dw, sl, je, pjdj FROM 库存信息表 ORDER BY seq"),
              QStringLiteral("SELECT dwjc, bm, jm, sl, je, pjdj FROM 借货统计表 ORDER BY seq"),
              QStringLiteral("SELECT djbh, shbz FROM 单据审核表 ORDER BY seq"),
              QStringLiteral("SELECT djbh, shbz FROM 出库信息表 ORDER BY seq"),
              QStringLiteral("SELECT djbh, shbz FROM 出库信息详表 ORDER BY bh"),
              QStringLiteral("SELECT djbh, shbz FROM 调库信息表 ORDER BY seq")})
            for (const QVariantList& row : sql::rowValues(db, statement)) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString());
                out << cells.join('|');
            }
        return out;
    };
    EXPECT_EQ(contents(twins[0].set.db()), contents(twins[1].set.db()));
}

// On a server set a batch posts a chunk of documents in a few statements: the server's own count of the statements
// it ran (pg_stat_statements) is no larger for 500 documents than for 100.
TEST(ServerRoundTrips, ABatchSendsNoMoreStatementsForMoreDocuments) {
    testsupport::OwnPgServer own;
    if (!own.server())
        GTEST_SKIP() << own.whyNot().toStdString();
    const testsupport::PgServer& pg = *own.server();
    {
        testsupport::PgDatabase setup(pg, testsupport::uniqueDatabaseName("preload"));
        sql::exec(setup.db(), "ALTER SYSTEM SET shared_preload_libraries = 'pg_stat_statements'");
    }
    ASSERT_TRUE(own.restart());
    testsupport::PgDatabase set(pg, testsupport::uniqueDatabaseName("counted"));
    const QSqlDatabase db = set.db();
    sql::exec(db, "CREATE EXTENSION pg_stat_statements");
    datagen::createSchema(db, schema::Database::AccountSet);
    stockUp(db, 5);
    sql::run(db, "UPDATE 库存信息表 SET sl=1000, je=10000");
    const auto queued = [&](const QString& prefix, int documents) {
        QList<QueueEntry> work;
        sql::Transaction tx(db);
        for (int i = 0; i < documents; ++i)
            work << QueueEntry{queueGoodsOut(db, QStringLiteral("%1-%2").arg(prefix).arg(i),
                                             {{QStringLiteral("G%1").arg(1 + i % 5), 1},
                                              {QStringLiteral("G%1").arg(1 + (i + 1) % 5), 1}}),
                               "出库单据"};
        tx.commit();
        return work;
    };
    const QList<QueueEntry> hundred = queued("A", 100), fiveHundred = queued("B", 500);
    const auto statements = [&](const QList<QueueEntry>& work) {
        sql::scalar(db, "SELECT pg_stat_statements_reset()");
        const BatchOutcome outcome = AuditService(db).postBatch(work, true, false, {});
        EXPECT_FALSE(outcome.stopped) << outcome.stopText.toStdString();
        EXPECT_EQ(outcome.posted, work.size());
        return sql::scalar(db, "SELECT sum(calls) FROM pg_stat_statements WHERE dbid = (SELECT oid FROM pg_database "
                               "WHERE datname = current_database()) AND query NOT LIKE '%pg_stat_statements%'")
            .toLongLong();
    };
    const qint64 few = statements(hundred);
    const qint64 many = statements(fiveHundred);
    EXPECT_GT(few, 0);
    EXPECT_LE(few, 30);
    EXPECT_LE(many, few) << few << " statements for 100 documents";
    EXPECT_DOUBLE_EQ(stockOf(db, "G1"), 1000 - 2 * 600 / 5);
    EXPECT_EQ(sql::scalar(db, "SELECT count(*) FROM 单据审核表 WHERE shbz='未审核'").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, BatchPosting, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Postgres" : "Sqlite"; });

// The child half of the killed-batch test: posts the set named in the environment slowly, until killed.
TEST(KilledBatch, ChildPostsSlowly) {
    const QString path = qEnvironmentVariable("BATCH_CHILD_SET");
    if (path.isEmpty())
        GTEST_SKIP() << "run by KilledBatch.LeavesEveryDocumentWholeOrUntouched";
    SqliteFile set = SqliteFile::open(path);
    QList<QueueEntry> work;
    for (const QSqlRecord& r : sql::rows(set.db(), AuditService::listStatement(AuditService::allKinds())))
        work << QueueEntry{r.value("djbh").toString(), r.value("djmc").toString()};
    AuditService(set.db()).postBatch(
        work, true, false, {}, [](int, int) { QThread::msleep(30); }, 3);
}

TEST(KilledBatch, LeavesEveryDocumentWholeOrUntouched) {
    testsupport::TempAccountSet set;
    const QSqlDatabase db = set.db();
    stockUp(db, 5);
    constexpr int documents = 60;
    for (int i = 0; i < documents; ++i)
        queueGoodsOut(db, QStringLiteral("CKD-%1").arg(i),
                      {{QStringLiteral("G%1").arg(1 + i % 5), 1}, {QStringLiteral("G%1").arg(1 + (i + 1) % 5), 1}});
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BATCH_CHILD_SET", set.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=KilledBatch.ChildPostsSlowly"});
    ASSERT_TRUE(child.waitForStarted());
    // Killed once some documents are committed and before the batch is done.
    QElapsedTimer waited;
    waited.start();
    int posted = 0;
    while (posted < 6 && waited.elapsed() < 60000 && child.state() == QProcess::Running) {
        QThread::msleep(20);
        try {
            posted = sql::scalar(db, "SELECT count(*) FROM 单据审核表 WHERE shbz='已审核'").toInt();
        } catch (const sql::Error&) {
        }
    }
    child.kill();
    child.waitForFinished();
    ASSERT_GE(posted, 6);

    int whole = 0;
    double expectedTaken = 0;
    for (int i = 0; i < documents; ++i) {
        const QString state = stateOf(db, QStringLiteral("CKD-%1").arg(i));
        ASSERT_NE(state, "mixed") << i;
        if (state == "已审核") {
            ++whole;
            expectedTaken += 2;
        }
    }
    EXPECT_LT(whole, documents);
    double taken = 0;
    for (int g = 1; g <= 5; ++g)
        taken += 20 - stockOf(db, QStringLiteral("G%1").arg(g));
    EXPECT_DOUBLE_EQ(taken, expectedTaken); // the stock of exactly the posted documents
}

// The child half of the shared-batch test: posts the whole queue of the set named in the environment, its reads
// slowed so that the batch runs in several chunks of its hold, and says "POSTED n" after each document and
// "HOLDING" once inside each transaction that follows a commit.
TEST(SharedBatch, ChildPostsTheQueue) {
    const QString path = qEnvironmentVariable("SHARED_BATCH_SET");
    if (path.isEmpty())
        GTEST_SKIP() << "run by SharedBatch.AClerksSaveGetsInBetweenTheChunks";
    SqliteFile set = SqliteFile::open(path);
    QList<QueueEntry> work;
    for (const QSqlRecord& r : sql::rows(set.db(), AuditService::listStatement(AuditService::allKinds())))
        work << QueueEntry{r.value("djbh").toString(), r.value("djmc").toString()};
    static bool committed = false;
    // Every read waits a few milliseconds; the first inside a transaction that follows a commit says so.
    sqlite3_trace_v2(
        sql::binding::sqliteOf(set.db()), SQLITE_TRACE_STMT,
        [](unsigned, void*, void*, void* text) {
            if (qstrnicmp(static_cast<const char*>(text), "SELECT", 6) != 0)
                return 0;
            if (committed) {
                committed = false;
                std::printf("HOLDING\n");
                std::fflush(stdout);
            }
            sqlite3_sleep(5);
            return 0;
        },
        nullptr);
    const BatchOutcome outcome = AuditService(set.db()).postBatch(work, true, false, {}, [](int done, int) {
        std::printf("POSTED %d\n", done);
        std::fflush(stdout);
        committed = true;
    });
    ASSERT_FALSE(outcome.stopped) << outcome.stopText.toStdString();
    ASSERT_EQ(outcome.posted, work.size());
}

// A long 全部过帐 in one program lets another program's saves in between its chunks: a clerk who saves while the
// batch holds the set waits once, until the chunk is committed, and lands while the batch still has documents to
// post; every save lands.
TEST(SharedBatch, AClerksSaveGetsInBetweenTheChunks) {
    testsupport::TempAccountSet set;
    const QSqlDatabase db = set.db();
    sql::exec(db, "PRAGMA journal_mode=DELETE"); // the journal every program uses on a shared set
    stockUp(db, 5);
    sql::run(db, "UPDATE 库存信息表 SET sl=1000, je=10000");
    constexpr int documents = 250;
    {
        sql::Transaction tx(db);
        for (int i = 0; i < documents; ++i)
            queueGoodsOut(db, QStringLiteral("CKD-%1").arg(i), {{QStringLiteral("G%1").arg(1 + i % 5), 1}});
        tx.commit();
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SHARED_BATCH_SET", set.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SharedBatch.ChildPostsTheQueue"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    qsizetype heard = 0; // what of `said` was acted on
    qint64 longest = 0;
    int saves = 0, landedBetween = 0;
    // The clerk saves each time the batch has committed a chunk and taken the set again.
    while (child.waitForReadyRead(30000)) {
        said += child.readAll();
        const qsizetype holding = said.indexOf("HOLDING", heard);
        if (holding < 0)
            continue;
        heard = holding + 1;
        Draft d;
        d.number = QStringLiteral("RKD-%1").arg(saves);
        d.serial = saves + 1;
        d.warehouse = "总仓";
        d.date = "2026-12-13";
        d.lines = {DraftLine{"螺丝", "G1", "", "", "个", 1, 10, 10, "", ""}};
        const int waitsBefore = set.file().busyWaits();
        QElapsedTimer wait;
        wait.start();
        const SaveOutcome o = DocumentSave::saveNew(db, kind(Kind::GoodsIn), d, {SaveMode::Direct, "0.00", true});
        longest = std::max(longest, wait.elapsed());
        ASSERT_EQ(o.status, SaveOutcome::Saved) << o.text.toStdString();
        ++saves;
        EXPECT_LE(set.file().busyWaits() - waitsBefore, 1) << "save " << saves;
        if (set.file().busyWaits() - waitsBefore == 1 &&
            sql::scalar(db, "SELECT count(*) FROM 单据审核表 WHERE shbz='未审核'").toInt() > 0)
            ++landedBetween;
    }
    child.waitForFinished(60000);
    ASSERT_EQ(child.state(), QProcess::NotRunning);
    EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
    // Several times the clerk met the batch holding the set and got in before the batch had finished.
    EXPECT_GE(landedBetween, 3) << saves << " saves; the batch said:\n" << said.right(2000).toStdString();
    EXPECT_LT(longest, 8000) << saves << " saves"; // a hang guard: no save waits out the 10 s busy timeout
    EXPECT_EQ(sql::scalar(db, "SELECT count(*) FROM 单据审核表 WHERE shbz='未审核'").toInt(), 0);
    EXPECT_EQ(sql::scalar(db, "SELECT count(*) FROM 入库信息表").toInt(), saves);
}

TEST(BusyBatch, StopsAndSaysHowManyWerePosted) {
    testsupport::TempAccountSet set;
    const QSqlDatabase db = set.db();
    stockUp(db);
    QList<QueueEntry> work;
    for (int i = 0; i < 5; ++i)
        work << QueueEntry{queueGoodsOut(db, QStringLiteral("CKD-%1").arg(i), {{"G1", 1}}), "出库单据"};
    sql::exec(db, "PRAGMA busy_timeout=200");
    SqliteFile other = SqliteFile::open(set.path());
    std::optional<sql::Transaction> holder;
    // After the second document (the first batch transaction is committed) another program takes the file.
    const auto progress = [&](int done, int) {
        if (done == 2)
            holder.emplace(other.db());
    };
    QElapsedTimer t;
    t.start();
    const BatchOutcome outcome = AuditService(db).postBatch(work, true, false, {}, progress, 2);
    EXPECT_LT(t.elapsed(), 8000); // a hang guard: the set's 200 ms busy wait, not the 10 s default
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.posted, 2);
    EXPECT_EQ(outcome.stopText, dberror::causeText(sql::Error::Cause::Busy));
    const QString told = AuditService::stoppedText(outcome.posted, outcome.stopText);
    EXPECT_TRUE(told.contains("2")) << told.toStdString();
    EXPECT_FALSE(told.contains("BEGIN"));
    holder.reset();
    EXPECT_DOUBLE_EQ(stockOf(db, "G1"), 18);
    EXPECT_EQ(stateOf(db, "CKD-2"), "未审核");
}

TEST(BusySave, AFailedSaveWaitsOnce) {
    testsupport::TempAccountSet set;
    stockUp(set.db());
    SqliteFile::setBusyTimeout(1000);
    SqliteFile clerk = SqliteFile::open(set.path());
    SqliteFile::setBusyTimeout(10000);
    const QSqlDatabase db = clerk.db();
    SqliteFile other = SqliteFile::open(set.path());
    sql::Transaction holder(other.db());
    Draft d;
    d.number = "RKD-1";
    d.warehouse = "总仓";
    d.date = "2026-12-13";
    d.lines = {DraftLine{"螺丝", "G1", "", "", "个", 1, 10, 10, "", ""}};
    for (const Kind k : {Kind::GoodsIn, Kind::GoodsOut, Kind::Transfer, Kind::Loss}) {
        SCOPED_TRACE(kind(k).djmc.toStdString());
        const int waitsBefore = clerk.busyWaits();
        const SaveOutcome o = DocumentSave::saveNew(db, kind(k), d, {SaveMode::Direct, "0.00", true});
        EXPECT_EQ(clerk.busyWaits() - waitsBefore, 1); // no repair waits a second time
        EXPECT_EQ(o.status, SaveOutcome::Failed);
        EXPECT_EQ(o.text, dberror::causeText(sql::Error::Cause::Busy));
    }
}

// Two clerks on a server set: a held posting lock ends in the busy text within the set's lock timeout, and a
// number saved meanwhile by the other clerk is replaced by the next one.
class ServerClerks : public ::testing::Test {
protected:
    void SetUp() override {
        QString whyNot;
        m_server = testsupport::PgServer::get(&whyNot);
        if (!m_server)
            GTEST_SKIP() << whyNot.toStdString();
        m_db = std::make_unique<testsupport::PgDatabase>(*m_server, testsupport::uniqueDatabaseName("clerks"));
        datagen::createSchema(m_db->db(), schema::Database::AccountSet);
        stockUp(m_db->db());
        settings::setValue("server/lock_timeout_seconds", "1");
        // The second clerk connects as the programs do.
        second = server::openDatabase("second-clerk", QStringLiteral("%1:%2").arg(m_server->socket).arg(m_server->port),
                                      QStringLiteral("User ID=%1;").arg(m_server->user), m_db->name());
    }
    void TearDown() override {
        second = QSqlDatabase();
        QSqlDatabase::removeDatabase("second-clerk");
    }
    Draft draft(const QSqlDatabase& db) const {
        const DocumentNumber n = DocumentNumbering::next(db, kind(Kind::GoodsIn), dates::Clock::today());
        Draft d;
        d.number = n.number;
        d.serial = n.serial;
        d.warehouse = "总仓";
        d.date = dates::shortDate(dates::Clock::today()); // numbers count the day's documents
        d.lines = {DraftLine{"螺丝", "G1", "", "", "个", 1, 10, 10, "", ""}};
        return d;
    }

    testsupport::ProgramFolder m_folder;
    std::optional<testsupport::PgServer> m_server;
    std::unique_ptr<testsupport::PgDatabase> m_db;
    QSqlDatabase second;
};

TEST_F(ServerClerks, AHeldLockEndsInTheBusyText) {
    EXPECT_EQ(sql::scalar(second, "SHOW lock_timeout").toString(), "1s");
    sql::Transaction holder(m_db->db());
    stock::lockForPosting(m_db->db());
    QElapsedTimer t;
    t.start();
    const SaveOutcome o =
        DocumentSave::saveNew(second, kind(Kind::GoodsIn), draft(second), {SaveMode::Direct, "0.00", true, true});
    EXPECT_LT(t.elapsed(), 9000); // a hang guard: the set's one-second lock timeout, not the 10 s default
    EXPECT_EQ(o.status, SaveOutcome::Failed);
    EXPECT_EQ(o.text, dberror::causeText(sql::Error::Cause::Busy));
    holder.commit();
    EXPECT_EQ(DocumentSave::saveNew(second, kind(Kind::GoodsIn), draft(second), {SaveMode::Direct, "0.00", true, true})
                  .status,
              SaveOutcome::Saved);
}

// A batch on a server holds on past its hold only while no other clerk waits for it: the driver sees a clerk whose
// save waits for the stock writers' lock, and that save lands once the holder commits.
TEST_F(ServerClerks, AClerkWaitingForTheStockLockIsSeen) {
    const QSqlDatabase db = m_db->db();
    const sql::Driver& driver = sql::Driver::of(db);
    std::optional<sql::Transaction> holder(std::in_place, db);
    stock::lockForPosting(db);
    EXPECT_FALSE(driver.othersWait(db));
    settings::setValue("server/lock_timeout_seconds", "60");
    const QString serverName = QStringLiteral("%1:%2").arg(m_server->socket).arg(m_server->port);
    const QString fragment = QStringLiteral("User ID=%1;").arg(m_server->user);
    std::atomic<int> status{-1};
    QThread* clerk = QThread::create([&] {
        {
            const QSqlDatabase own = server::openDatabase("waiting-clerk", serverName, fragment, m_db->name());
            status = DocumentSave::saveNew(own, kind(Kind::GoodsIn), draft(own), {SaveMode::Direct, "0.00", true, true})
                         .status;
        }
        QSqlDatabase::removeDatabase("waiting-clerk");
    });
    clerk->start();
    // Until the clerk's save waits for the lock (or, were it never seen, the save's own lock timeout).
    QElapsedTimer guard;
    guard.start();
    bool seen = false;
    while (!seen && guard.elapsed() < 50000) {
        seen = driver.othersWait(db);
        if (!seen)
            QThread::msleep(10);
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(status, -1); // still waiting
    holder->commit();
    holder.reset();
    clerk->wait();
    delete clerk;
    EXPECT_EQ(status, SaveOutcome::Saved);
    EXPECT_FALSE(driver.othersWait(db));
}

TEST_F(ServerClerks, ANumberTakenMeanwhileIsReplacedByTheNext) {
    const Draft mine = draft(m_db->db());
    const Draft theirs = draft(second);
    ASSERT_EQ(mine.number, theirs.number);
    const SaveOptions retake{SaveMode::AfterAudit, "0.00", true, true};
    EXPECT_EQ(DocumentSave::saveNew(second, kind(Kind::GoodsIn), theirs, retake).status, SaveOutcome::Saved);
    const SaveOutcome o = DocumentSave::saveNew(m_db->db(), kind(Kind::GoodsIn), mine, retake);
    ASSERT_EQ(o.status, SaveOutcome::Saved);
    EXPECT_EQ(o.serial, mine.serial + 1);
    EXPECT_EQ(o.number, DocumentNumbering::format(kind(Kind::GoodsIn).prefix, dates::Clock::today(), mine.serial + 1));
    EXPECT_EQ(sql::scalar(m_db->db(), "SELECT count(*) FROM 入库信息详表 WHERE djbh=?", {o.number}).toInt(), 1);
    EXPECT_EQ(sql::scalar(m_db->db(), "SELECT bh FROM 入库信息表 WHERE djbh=?", {o.number}).toInt(), o.serial);
    // Without renumbering (a file set's windows) the second save is refused as before.
    const Draft third = draft(second);
    EXPECT_EQ(DocumentSave::saveNew(second, kind(Kind::GoodsIn), third, {SaveMode::AfterAudit, "0.00", true}).status,
              SaveOutcome::Saved);
    EXPECT_EQ(
        DocumentSave::saveNew(m_db->db(), kind(Kind::GoodsIn), third, {SaveMode::AfterAudit, "0.00", true}).status,
        SaveOutcome::NumberTaken);
}

} // namespace
