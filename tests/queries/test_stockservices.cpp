/*
 * Tests the record queries over csrk and kctjb, stock alerts, zero-stock listing, deletion and
 * archiving, and the stock summaries, each on a temporary account set. A cross-section of these is
 * then repeated on both SQLite and PostgreSQL. Record queries and zero stock share one pattern:
 * criteria become a Condition, which feeds both a list statement and a count, and status() formats
 * that count. StockAlerts instead rebuilds 警戒线信息表, which later listing and counting read back.
 * StockSummary returns a TextGrid of formatted text: one row per group, then an empty row and a 合计
 * row, or no rows at all when nothing matches.
 */
#include "queries/recordquery.h"
#include "queries/stockalerts.h"
#include "queries/stockcorrection.h"
#include "queries/stockquery.h"
#include "queries/stocksummary.h"
#include "queries/zerostock.h"
#include "stockdata.h"

#include "common/sql.h"
#include "common/sqlitefile.h"
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace queries;
using namespace stockdata;

namespace {

// ---- record queries ----

class RecordQueryTest : public ::testing::Test {
protected:
    // csrk holds amounts 10, 20 and 40, plus 1000 under the nine-zero code. The kctjb rows
    // straddle the period, and each stores je as thje − tjje.
    void SetUp() override {
        const QSqlDatabase d = db();
        // Every csrk row gets sl 1, so only je, code, warehouse and unit tell the rows apart.
        const auto csrk = [&](const char* bm, const char* ckmc, const char* dw, double je) {
            sql::insertRow(d, "csrk", {{"bm", bm}, {"ckmc", ckmc}, {"dw", dw}, {"sl", 1}, {"je", je}});
        };
        csrk("G1", "仓库A", "个", 10);
        csrk("G2", "仓库A", "箱", 20);
        csrk("G1", "仓库B", "个", 40);
        csrk("000000000", "仓库A", "个", 1000);
        const auto log = [&](const char* bm, const char* ckmc, const char* day, double tjje, double thje) {
            sql::insertRow(
                d, "kctjb",
                {{"bm", bm}, {"ckmc", ckmc}, {"rdrq", day}, {"tjje", tjje}, {"thje", thje}, {"je", thje - tjje}});
        };
        log("G1", "仓库A", "2026-11-12", 50, 60);  // a day before the period
        log("G1", "仓库A", "2026-11-13", 10, 30);  // first day
        log("G2", "仓库B", "2026-12-13", 100, 80); // last day
        log("G2", "仓库A", "2026-12-14", 1, 2);    // a day after
        log("000000000", "仓库A", "2026-12-01", 5, 5);
    }
    QSqlDatabase db() const { return m_set.db(); }
    // On refresh the sort column is dropped, so the refresh statement keeps its own order. The
    // column read is rdrq for descriptors with a date criterion and je otherwise.
    QStringList list(const RecordDescriptor& d, const RecordCriteria& c, bool refresh = false,
                     const QString& sort = "bm", bool desc = false) {
        const Condition w = RecordQuery::condition(d, c, refresh);
        const Bound list = RecordQuery::listStatement(d, w, refresh ? QString() : sort, desc);
        return column(db(), list.text, list.values, d.dateCriterion ? "rdrq" : "je");
    }
    // The period's from and to days both hold a kctjb row, so the listing checks that both ends
    // are inclusive.
    RecordCriteria period() const {
        RecordCriteria c;
        c.dateTicked = true;
        c.from = QDate(2026, 11, 13);
        c.to = QDate(2026, 12, 13);
        return c;
    }
    testsupport::TempAccountSet m_set;
};

TEST_F(RecordQueryTest, CriteriaOfBothLogs) {
    const RecordDescriptor& csrk = RecordQuery::initialStock();
    const RecordDescriptor& kctjb = RecordQuery::priceAdjustment();
    RecordCriteria c;
    // 1000 never appears, so the nine-zero row is excluded from the csrk listing too.
    EXPECT_EQ(list(csrk, c, false, "je"), (QStringList{"10", "20", "40"}));
    c.code = {true, "G1"};
    EXPECT_EQ(list(csrk, c, false, "je"), (QStringList{"10", "40"}));
    c.warehouse = {true, "仓库B"};
    EXPECT_EQ(list(csrk, c), (QStringList{"40"}));
    c = {};
    c.unit = {true, "箱"};
    EXPECT_EQ(list(csrk, c), (QStringList{"20"}));
    // kctjb ignores the unit criterion, so all four rows other than the nine-zero one come back.
    EXPECT_EQ(list(kctjb, c, false, "rdrq").size(), 4); // the price log has no unit criterion

    // The period includes both ends.
    EXPECT_EQ(list(kctjb, period(), false, "rdrq"), (QStringList{"2026-11-13", "2026-12-13"}));
    c = period();
    c.warehouse = {true, "仓库B"};
    EXPECT_EQ(list(kctjb, c, false, "rdrq"), (QStringList{"2026-12-13"}));
    c = period();
    c.from = QDate(2026, 12, 20);
    // A from date later than to gives nothing rather than a swapped range. In the sort check that
    // follows, the je differences by day are 10, 20, −20 and 1, so descending order is 20, 10, 1,
    // −20.
    EXPECT_TRUE(list(kctjb, c).isEmpty());
    // Sorted by 调价差额 descending: the largest increase first.
    EXPECT_EQ(list(kctjb, {}, false, RecordQuery::sortColumn(kctjb, "调价差额"), true),
              (QStringList{"2026-11-13", "2026-11-12", "2026-12-14", "2026-12-13"}));
}

TEST_F(RecordQueryTest, RefreshCountsWhatItLists) {
    const RecordDescriptor& csrk = RecordQuery::initialStock();
    const RecordDescriptor& kctjb = RecordQuery::priceAdjustment();
    RecordCriteria c = period();
    c.code = {true, "G1"};
    c.unit = {true, "箱"};

    // The initial-stock refresh shows the whole table, the placeholder too, whatever the criteria say.
    Condition w = RecordQuery::condition(csrk, c, true);
    // The csrk refresh lists all four rows, nine-zero included, and counts exactly those:
    // 10+20+40+1000 = 1070.
    EXPECT_EQ(list(csrk, c, true).size(), 4);
    EXPECT_EQ(RecordQuery::status(csrk, RecordQuery::count(db(), csrk, w), true), "4条记录,合计总金额1070元");

    // The price refresh keeps the guard and the period only.
    w = RecordQuery::condition(kctjb, c, true);
    // The kctjb refresh keeps the period and the nine-zero exclusion but drops code and unit. That
    // leaves tjje 10+100 and thje 30+80, so both totals are 110 and the difference is 0.
    EXPECT_EQ(list(kctjb, c, true), (QStringList{"2026-11-13", "2026-12-13"}));
    EXPECT_EQ(RecordQuery::status(kctjb, RecordQuery::count(db(), kctjb, w), true),
              "2条记录,合计调价前总金额110元,合计调价后总金额110元,合计总调价总差额0元");
    // Without refresh the G1 code applies too, so only the first-day row remains: 10 before, 30
    // after, difference 20.
    w = RecordQuery::condition(kctjb, c);
    EXPECT_EQ(RecordQuery::status(kctjb, RecordQuery::count(db(), kctjb, w)),
              "1条记录,合计调价前总金额10元,合计调价后总金额30元,合计调价总差额20元");
    // Code G1 together with unit 箱 matches no csrk row, and the status still prints zero totals.
    EXPECT_EQ(RecordQuery::status(csrk, RecordQuery::count(db(), csrk, RecordQuery::condition(csrk, c))),
              "0条记录,合计总金额0元");
}

// ---- alerts ----

class AlertTest : public ::testing::Test {
protected:
    QSqlDatabase db() const { return m_set.db(); }
    // Reads the rebuilt alert table as code@warehouse in seq order, so expectations can be written
    // as plain strings.
    QStringList alerts() const { return column(db(), "select bm||'@'||ckmc from 警戒线信息表 order by seq", {}, ""); }
    testsupport::TempAccountSet m_set;
};

// lower and upper are QVariant so that a NULL limit can be told apart from 0.
TEST_F(AlertTest, RuleCases) {
    struct RuleCase {
        const char* name;
        QVariant lower, upper;
        double quantity;
        bool alerts;
    };
    // Rules checked: upper 0 switches the upper check off; lower 0 still flags negatives; a
    // quantity equal to a limit never alerts; a NULL limit switches its side off.
    const RuleCase cases[] = {
        {"upper 0 means none", 5.0, 0.0, 1000, false},
        {"below the lower limit", 5.0, 0.0, 3, true},
        {"equal to the lower limit", 5.0, 0.0, 5, false},
        {"above the upper limit", 0.0, 100.0, 101, true},
        {"equal to the upper limit", 0.0, 100.0, 100, false},
        {"lower 0 alerts a negative quantity", 0.0, 100.0, -1, true},
        {"lower 0 and quantity 0", 0.0, 100.0, 0, false},
        {"no lower limit never alerts below", QVariant(), 100.0, -50, false},
        {"no upper limit never alerts above", 1.0, QVariant(), 1e9, false},
    };
    int i = 0;
    QStringList expected;
    for (const RuleCase& c : cases) {
        // Codes R1 to R9 each get one goods row and one stock row in case order. expected collects
        // only the alerting ones, in the same order as the alert table's seq.
        const QString bm = QStringLiteral("R%1").arg(++i);
        goods(db(), bm, "", c.lower, c.upper);
        stock(db(), "仓库A", bm, c.quantity, 1, c.quantity);
        if (c.alerts)
            expected << bm + "@仓库A";
    }
    // A stock row whose code has no goods row has no limits to compare, and the expectation
    // confirms it never alerts.
    stock(db(), "仓库A", "NOGOODS", -100, 1, -100); // not in the master: never alerts
    // Empty criteria let the rebuild consider every stock row.
    StockAlerts::rebuild(db(), {});
    EXPECT_EQ(alerts(), expected);
    EXPECT_EQ(StockAlerts::status(StockAlerts::count(db())), QString::number(expected.size()) + "条记录。");
}

TEST_F(AlertTest, CriteriaRefreshAndFailure) {
    goods(db(), "G1", "", 5.0, 10.0);
    goods(db(), "G'2", "", 5.0, 10.0);
    stock(db(), "仓库A", "G1", 1, 1, 1);
    stock(db(), "仓库B", "G1", 20, 1, 20, "箱");
    stock(db(), "仓库B", "G'2", 0, 1, 0);

    AlertCriteria c;
    c.warehouse = {true, "仓库B"};
    // 仓库B holds G1 at 20, above 10, and G'2 at 0, below 5. G1 in 仓库A at 1 would also alert, but
    // the warehouse criterion leaves it out of the rebuild.
    StockAlerts::rebuild(db(), c);
    EXPECT_EQ(alerts(), (QStringList{"G1@仓库B", "G'2@仓库B"})); // the table holds nothing else
    c = {};
    c.unit = {true, "箱"};
    StockAlerts::rebuild(db(), c);
    EXPECT_EQ(alerts(), (QStringList{"G1@仓库B"}));
    c = {};
    c.code = {true, "G'2"};
    StockAlerts::rebuild(db(), c);
    EXPECT_EQ(alerts(), (QStringList{"G'2@仓库B"}));

    // Stock changes; the refresh (count and list) reads the table as it was built.
    sql::exec(db(), "update 库存信息表 set sl=7");
    // After sl is set to 7 every row lies within 5..10. Listing and count still return the one
    // built row, because they read 警戒线信息表 instead of re-evaluating stock.
    EXPECT_EQ(sql::rows(db(), StockAlerts::listStatement()).size(), 1);
    EXPECT_EQ(StockAlerts::count(db()), 1);

    // A failing rebuild keeps the previous result.
    sql::exec(db(), "update 库存信息表 set sl=100");
    // The trigger makes every insert into the alert table abort. The rebuild throws sql::Error,
    // and the G'2 row from the previous rebuild is still there afterwards.
    sql::exec(db(), "create trigger refuse before insert on 警戒线信息表 begin select raise(abort, 'refused'); end");
    EXPECT_THROW(StockAlerts::rebuild(db(), {}), sql::Error);
    EXPECT_EQ(alerts(), (QStringList{"G'2@仓库B"}));
}

// ---- zero stock ----

class ZeroStockTest : public ::testing::Test {
protected:
    // Three zero rows (m_a, m_b, m_c) and one non-zero G3 row. G2's xh is set to NULL so the
    // archive test can check that NULL survives.
    void SetUp() override {
        paths();
        m_a = stock(db(), "仓库A", "G1", 0, 5, 0);
        m_b = stock(db(), "仓库A", "G2", 0, 1, 0, "箱");
        m_c = stock(db(), "仓库B", "G1", 0, 2, 0);
        stock(db(), "仓库B", "G3", 4, 2.5, 10);
        sql::exec(db(), "update 库存信息表 set xh=null where bm='G2'");
    }
    // Builds a help database in the temporary directory; archive() writes into it.
    void paths() {
        m_help = m_dir.filePath("help.mdb");
        datagen::buildHelpDatabase(m_help);
    }
    QSqlDatabase db() const { return m_set.db(); }
    // Returns the listed seq values in list order, for comparison with the seqs kept from SetUp.
    QList<qint64> listed(const ZeroCriteria& c = {}) const {
        QList<qint64> out;
        const Condition w = ZeroStock::condition(c);
        for (const QString& s : column(db(), ZeroStock::listStatement(w), w.values, "seq"))
            out << s.toLongLong();
        return out;
    }
    testsupport::TempAccountSet m_set;
    QTemporaryDir m_dir;
    QString m_help;
    qint64 m_a = 0, m_b = 0, m_c = 0;
};

TEST_F(ZeroStockTest, QueryAndRefresh) {
    // Only the three sl-0 rows are listed, in seq order; G3 with sl 4 is not.
    EXPECT_EQ(listed(), (QList<qint64>{m_a, m_b, m_c}));
    EXPECT_EQ(ZeroStock::count(db(), ZeroStock::condition({})), 3);
    ZeroCriteria c;
    c.warehouse = {true, "仓库A"};
    EXPECT_EQ(listed(c), (QList<qint64>{m_a, m_b}));
    c.unit = {true, "箱"};
    EXPECT_EQ(listed(c), (QList<qint64>{m_b}));
    c = {};
    c.code = {true, "G1"};
    // G1 is zero in both warehouses, hence 2 records.
    EXPECT_EQ(ZeroStock::status(ZeroStock::count(db(), ZeroStock::condition(c))), "2条记录。");
}

TEST_F(ZeroStockTest, DeletesOnlyListedRowsThatAreStillZero) {
    // deleteListed returns how many of the given seqs it actually removed.
    EXPECT_EQ(ZeroStock::deleteListed(db(), {m_b}), 1);
    EXPECT_EQ(listed(), (QList<qint64>{m_a, m_c}));
    sql::exec(db(), "update 库存信息表 set sl=3 where seq=?", {m_c}); // received stock after listing
    // m_c received stock after listing, so deleteListed re-checks for zero at delete time and
    // removes only m_a. Two rows remain, m_c and G3.
    EXPECT_EQ(ZeroStock::deleteListed(db(), {m_a, m_c}), 1);
    EXPECT_EQ(sql::scalar(db(), "select count(*) from 库存信息表").toInt(), 2);
    EXPECT_EQ(sql::scalar(db(), "select sl from 库存信息表 where seq=?", {m_c}).toDouble(), 3);
}

TEST_F(ZeroStockTest, ArchivesTheWholeBalanceAsText) {
    const QDateTime when(QDate(2026, 12, 13), QTime(22, 5, 9));
    // archive copies every stock row, zero rows included, into the help file's 库存信息表. bfrq is
    // stamped from when as yyyy-MM-dd HH:mm:ss, and values are stored as text, so pjdj reads back
    // as 2.5 and typeof(je) is text.
    ASSERT_TRUE(ZeroStock::archive(db(), m_help, when));
    SqliteFile help = SqliteFile::open(m_help);
    const QList<QSqlRecord> rows = sql::rows(help.db(), "select * from 库存信息表 order by seq");
    ASSERT_EQ(rows.size(), 4);
    const QSqlRecord& g3 = rows.at(3);
    EXPECT_EQ(g3.value("bm").toString(), "G3");
    EXPECT_EQ(g3.value("sl").toString(), "4");
    EXPECT_EQ(g3.value("pjdj").toString(), "2.5");
    EXPECT_EQ(g3.value("ckmc").toString(), "仓库B");
    EXPECT_EQ(g3.value("bfrq").toString(), "2026-12-13 22:05:09");
    // Row 1 is G2, whose xh was nulled; it stays NULL rather than becoming empty text.
    EXPECT_TRUE(rows.at(1).value("xh").isNull());
    EXPECT_EQ(sql::scalar(help.db(), "select typeof(je) from 库存信息表 where bm='G3'").toString(), "text");
}

TEST_F(ZeroStockTest, AMissingOrBrokenArchiveFailsQuietly) {
    QFile::remove(m_help);
    // A missing file yields false, and archive does not create one.
    EXPECT_FALSE(ZeroStock::archive(db(), m_help, QDateTime::currentDateTime()));
    EXPECT_FALSE(QFile::exists(m_help)); // never created here
    // A file without the archive table (unwritable for this purpose) fails and keeps nothing half-written.
    SqliteFile::create(m_help);
    EXPECT_FALSE(ZeroStock::archive(db(), m_help, QDateTime::currentDateTime()));
}

// ---- summary ----

class SummaryTest : public ::testing::Test {
protected:
    // Goods G1 is named 苹果 and G2 has a description of 0. 仓库A appears twice in 仓库信息表 with
    // different texts. The stock rows include a seven-zero code, which is summed, a nine-zero
    // code, which is left out, and a row with an empty warehouse.
    void SetUp() override {
        const QSqlDatabase d = db();
        goods(d, "G1", "", {}, {}, "苹果");
        goods(d, "G2", "", {}, {}, "0"); // a zero text in a description is emptied too
        sql::insertRow(d, "仓库信息表", {{"ckmc", "仓库A"}, {"ckdz", "东路1号"}, {"bz", "主库"}});
        sql::insertRow(d, "仓库信息表", {{"ckmc", "仓库A"}, {"ckdz", "重复"}, {"bz", "重复"}});
        stock(d, "仓库A", "G1", 10, 1.005, 10.05);
        stock(d, "仓库B", "G1", 5, 1, 5);
        stock(d, "仓库A", "G2", 0, 0, 0);
        stock(d, "仓库B", "0000000", 1, 2.675, 2.675); // seven zeros: summed like any code
        stock(d, "仓库B", "000000000", 100, 1, 100);   // nine zeros: left out
        stock(d, "", "G1", 1, 1, 1);
    }
    QSqlDatabase db() const { return m_set.db(); }
    testsupport::TempAccountSet m_set;
};

TEST_F(SummaryTest, ByGoods) {
    // G1 sums 10+5+1=16 and 10.05+5+1=16.05 over three warehouses, and 0000000's 2.675 shows as
    // 2.68. G2's zero sums and its 0 description come out empty. The total is 17 and
    // 2.68+16.05=18.73.
    const TextGrid g = StockSummary::summarize(db(), StockSummary::Mode::ByGoods, {}, "0.00");
    EXPECT_EQ(g.captions(), (QStringList{"商品编码", "商品名称", "单位", "数量", "金额"}));
    ASSERT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.row(0), (QStringList{"0000000", "", "", "1", "2.68"}));
    EXPECT_EQ(g.row(1), (QStringList{"G1", "苹果", "个", "16", "16.05"}));
    EXPECT_EQ(g.row(2), (QStringList{"G2", "", "个", "", ""}));
    EXPECT_EQ(g.row(3), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(g.row(4), (QStringList{"合计", "", "", "17", "18.73"}));
}

TEST_F(SummaryTest, ByWarehouseWithCriteria) {
    // With format 0.0: the empty warehouse shows 1 and 1.0. 仓库A shows 10 and 10.05 → 10.1, with
    // 东路1号/主库 rather than the duplicate's texts. 仓库B shows 5+1=6 and 7.675 → 7.7. The total 18.8
    // is 1.0+10.1+7.7, whereas the raw 18.725 would round to 18.7.
    TextGrid g = StockSummary::summarize(db(), StockSummary::Mode::ByWarehouse, {}, "0.0");
    EXPECT_EQ(g.captions().first(), "仓库名称");
    ASSERT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.row(0), (QStringList{"", "", "", "1", "1.0"})); // an empty key gets no description
    EXPECT_EQ(g.row(1), (QStringList{"仓库A", "东路1号", "主库", "10", "10.1"}));
    EXPECT_EQ(g.row(2), (QStringList{"仓库B", "", "", "6", "7.7"}));
    EXPECT_EQ(g.row(4), (QStringList{"合计", "", "", "17", "18.8"}));

    StockSummary::Criteria c;
    c.codeTicked = true;
    c.code = "G1";
    g = StockSummary::summarize(db(), StockSummary::Mode::ByWarehouse, c, "0.00");
    EXPECT_EQ(g.rowCount(), 5); // three warehouses hold G1, then the empty and the total row
    c.warehouseTicked = true;
    c.warehouse = "仓库B";
    g = StockSummary::summarize(db(), StockSummary::Mode::ByGoods, c, "0.00");
    EXPECT_EQ(g.row(0), (QStringList{"G1", "苹果", "个", "5", "5.00"}));
    c.code = "没有";
    // No matching group gives zero rows, without the empty or 合计 row.
    EXPECT_EQ(StockSummary::summarize(db(), StockSummary::Mode::ByGoods, c, "0.00").rowCount(), 0);
}

// On a file the codes group as the file compares them: case does not count and a group shows the code as it first
// came; a NULL warehouse is a group of its own before the empty one; a group whose values are all NULL shows no sum.
TEST_F(SummaryTest, GroupsAsTheFileComparesCodes) {
    const QSqlDatabase d = db();
    sql::insertRow(d, "库存信息表", {{"ckmc", "仓库C"}, {"bm", "g7"}, {"sl", 2.0}, {"je", 3.0}});
    sql::insertRow(d, "库存信息表", {{"ckmc", "仓库C"}, {"bm", "G7"}, {"sl", 1.0}, {"je", 1.5}});
    sql::insertRow(d, "库存信息表", {{"bm", "G8"}});
    // g7 (2, 3.00) and G7 (1, 1.50) merge into one group shown as g7 with 3 and 4.50. G8 has only
    // NULL values, so both its sums are empty. The total is 17+3=20 and 18.73+4.50=23.23.
    const TextGrid byGoods = StockSummary::summarize(d, StockSummary::Mode::ByGoods, {}, "0.00");
    ASSERT_EQ(byGoods.rowCount(), 7);
    EXPECT_EQ(byGoods.row(3), (QStringList{"g7", "", "", "3", "4.50"}));
    EXPECT_EQ(byGoods.row(4), (QStringList{"G8", "", "", "", ""}));
    EXPECT_EQ(byGoods.row(6), (QStringList{"合计", "", "", "20", "23.23"}));
    // G8's NULL-warehouse row forms its own all-empty group ahead of the empty-warehouse group (1,
    // 1.00); 仓库C then merges g7 and G7 into 3 and 4.50.
    const TextGrid byWarehouse = StockSummary::summarize(d, StockSummary::Mode::ByWarehouse, {}, "0.00");
    ASSERT_EQ(byWarehouse.rowCount(), 7);
    EXPECT_EQ(byWarehouse.row(0), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(byWarehouse.row(1), (QStringList{"", "", "", "1", "1.00"}));
    EXPECT_EQ(byWarehouse.row(4), (QStringList{"仓库C", "", "", "3", "4.50"}));
}

TEST_F(SummaryTest, StagingRows) {
    const TextGrid g = StockSummary::summarize(db(), StockSummary::Mode::ByWarehouse, {}, "0.00");
    const QList<QStringList> rows = g.stagingRows();
    // Staging rows are the captions, the five grid rows and one extra trailing empty row. An empty
    // grid still yields captions plus that empty row.
    ASSERT_EQ(rows.size(), 1 + 5 + 1);
    EXPECT_EQ(rows.first(), StockSummary::captions(StockSummary::Mode::ByWarehouse));
    EXPECT_EQ(rows.at(5).first(), "合计");
    EXPECT_EQ(rows.last(), (QStringList{"", "", "", "", ""}));

    const TextGrid empty(StockSummary::captions(StockSummary::Mode::ByGoods));
    EXPECT_EQ(empty.stagingRows(),
              (QList<QStringList>{StockSummary::captions(StockSummary::Mode::ByGoods), {"", "", "", "", ""}}));
}

} // namespace

// ---- both engines ----

namespace {

class StockOnEngine : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // false runs on a temporary SQLite account set. true needs a PostgreSQL server and skips
        // with the reason when none is available, and its fresh database gets its schema created
        // here.
        if (!GetParam()) {
            m_file = std::make_unique<testsupport::TempAccountSet>();
            m_db = m_file->db();
        } else {
            QString why;
            auto server = testsupport::PgServer::get(&why);
            if (!server)
                GTEST_SKIP() << why.toStdString();
            m_pg = std::make_unique<testsupport::PgDatabase>(*server, testsupport::uniqueDatabaseName("stock"));
            m_db = m_pg->db();
            datagen::createSchema(m_db, schema::Database::AccountSet);
        }
        category(m_db, "食品", "", "1");
        category(m_db, "饮料", "食品", "2");
        category(m_db, "果汁", "饮料", "3");
        goods(m_db, "G1", "食品", 0.0, 5.0, "甲");
        // Despite the duplicate master row, the summary shows G1 once, named 甲, with sums that are
        // not doubled.
        goods(m_db, "G1", "食品", 0.0, 5.0, "甲二"); // a duplicate master row
        goods(m_db, "G2", "果汁", 1.0, 0.0, "乙");
        m_seq = stock(m_db, "仓库A", "G1", 10, 5, 50);
        // The stock code g2 differs in case from goods G2. The expectations below need g2 to pick
        // up G2's category and limits on both engines.
        stock(m_db, "仓库B", "g2", 0, 2, 0);
    }
    std::unique_ptr<testsupport::TempAccountSet> m_file;
    std::unique_ptr<testsupport::PgDatabase> m_pg;
    QSqlDatabase m_db;
    qint64 m_seq = 0;
};

TEST_P(StockOnEngine, QueriesAndChangesAgreeOnBothEngines) {
    StockCriteria c;
    c.category = {true, "食品"};
    c.includeSubCategories = true;
    Condition w = StockQuery::condition(m_db, c);
    // 食品 with sub-categories reaches G1 (50, 10) and g2 through 果汁 (0, 0): 2 records, 50, 10.
    EXPECT_EQ(StockQuery::count(m_db, w).status(), "2条记录,合计总金额50元,合计总数量10");
    c.value = {true, ">", "10"};
    w = StockQuery::condition(m_db, c);
    const Bound list = StockQuery::listStatement(w, "je", true);
    EXPECT_EQ(column(m_db, list.text, list.values), QStringList{"G1"});

    StockAlerts::rebuild(m_db, {});
    // G1 at 10 exceeds upper 5, and g2 at 0 is below lower 1. distinct collapses any repeated rows
    // from the duplicate master.
    EXPECT_EQ(column(m_db, "select distinct bm from 警戒线信息表 order by bm"), (QStringList{"G1", "g2"}));

    const TextGrid g = StockSummary::summarize(m_db, StockSummary::Mode::ByGoods, {}, "0.00");
    // Rows are G1, g2 with empty sums, the empty row and the total.
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.row(0), (QStringList{"G1", "甲", "个", "10", "50.00"}));
    EXPECT_EQ(g.row(3), (QStringList{"合计", "", "", "10", "50.00"}));

    // Cost change: 10×6 gives je 60, and the log's je is 60−50=10.
    EXPECT_EQ(StockCorrection::changeCost(m_db, {{m_seq, "仓库A", "G1"}, "甲", "10", "6"}, "0.00", QDate(2026, 12, 13)),
              StockCorrection::Result::Done);
    EXPECT_EQ(sql::scalar(m_db, "select je from 库存信息表 where bm='G1'").toDouble(), 60);
    EXPECT_EQ(sql::scalar(m_db, "select je from kctjb").toDouble(), 10);

    const Condition zero = ZeroStock::condition({});
    // Only g2 has sl 0. Deleting the listed seqs removes it and leaves G1's row.
    EXPECT_EQ(ZeroStock::count(m_db, zero), 1);
    const Bound zeroList{ZeroStock::listStatement(zero), zero.values};
    QList<qint64> seqs;
    for (const QString& s : column(m_db, zeroList.text, zeroList.values, "seq"))
        seqs << s.toLongLong();
    EXPECT_EQ(ZeroStock::deleteListed(m_db, seqs), 1);
    EXPECT_EQ(sql::scalar(m_db, "select count(*) from 库存信息表").toInt(), 1);
}

// The parameter names the instantiations SQLite and PostgreSQL, so each engine reports separately.
INSTANTIATE_TEST_SUITE_P(Engines, StockOnEngine, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

} // namespace
