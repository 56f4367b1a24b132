/*
 * Checks the pure stock arithmetic and then saving, posting, reversing and numbering documents
 * against a real database. The `StockSteps` tests feed a `stock::Row` through one step function
 * and compare its quantity, amount and average price. The `OnEngine` fixture runs each test once
 * on SQLite and once on PostgreSQL. Its helpers build drafts for 总仓, save them through
 * `DocumentSave`, post queued ones with `StockPosting::postQueued` and read the results back with
 * `StockPosting::readStock` and SQL counts. The numbering test uses a temporary account set and
 * `DocumentNumbering::next`.
 */
#include "documents/documentsave.h"
#include "documents/numbering.h"
#include "documents/stockposting.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"
#include "common/stocksteps.h"
#include "scripts/datagen/datagen.h"
#include "tests/documents/engineset.h"
#include "tests/support/testsupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace documents;

namespace {

// ---- the pure steps ----

struct StepCase {
    // Labels the case in failure messages.
    const char* name;
    // Stock before the step; `{}` is a row that does not exist yet.
    stock::Row before;
    // The step under test, bound to its quantity, amount and precision.
    std::function<stock::Row(stock::Row)> step;
    // Expected row, written in the order exists, sl, je, pjdj, as the checks below read them.
    stock::Row after;
};

// Each case's numbers can be traced by hand. For example, a receipt of 5 for 60 onto no row gives
// average 60/5 = 12. A returned receipt of 3 onto {2, 20, 10} is valued at the old average 10, not
// at 99, giving 5 for 50. Reversing a receipt of 5 for 80 from {10, 130, 13} leaves 5 for 50,
// which is an average of 10.
TEST(StockSteps, SequencesInBothValueModes) {
    // Values kept as computed, with no amount rounding.
    const auto full = stock::Precision::full();
    // Amounts rounded to two places. In the masked receipt, 3.33 + 3.335 rounds to 6.67, and
    // 6.67/6 ≈ 1.1117 rounds to 1.11.
    const auto masked = stock::Precision::amounts("0.00");
    // The "0.7-0.4" case is 0.29999999999999993 in binary, yet issuing 0.3 from it must leave
    // exactly 0. "receipt onto negative" must bring the average to 0 when the quantity reaches 0.
    const StepCase cases[] = {
        {"receipt creates", {}, [&](stock::Row r) { return stock::receipt(r, 5, 60, full); }, {true, 5, 60, 12}},
        {"receipt onto negative",
         {true, -5, -50, 10},
         [&](stock::Row r) { return stock::receipt(r, 5, 60, full); },
         {true, 0, 10, 0}},
        {"masked receipt rounds value then average",
         {true, 3, 3.33, 1.11},
         [&](stock::Row r) { return stock::receipt(r, 3, 3.335, masked); },
         {true, 6, 6.67, 1.11}},
        {"issue all",
         {true, 10, 100, 10},
         [&](stock::Row r) { return stock::issue(r, 10, 0, full); },
         {true, 0, 0, 10}},
        {"issue keeps average",
         {true, 3, 10, 3.3333333333333335},
         [&](stock::Row r) { return stock::issue(r, 1, 0, masked); },
         {true, 2, 6.67, 3.3333333333333335}},
        {"issue of 0.3 from 0.7-0.4",
         {true, 0.7 - 0.4, 3, 10},
         [&](stock::Row r) { return stock::issue(r, 0.3, 0, full); },
         {true, 0, 0, 10}},
        {"issue creates negative", {}, [&](stock::Row r) { return stock::issue(r, 4, 20, full); }, {true, -4, -20, 5}},
        {"returned receipt creates at in price",
         {},
         [&](stock::Row r) { return stock::returnedReceipt(r, 2, 0, full); },
         {true, 2, 0, 0}},
        {"returned receipt at average",
         {true, 2, 20, 10},
         [&](stock::Row r) { return stock::returnedReceipt(r, 3, 99, full); },
         {true, 5, 50, 10}},
        {"removal of a missing row changes nothing",
         {},
         [&](stock::Row r) { return stock::removal(r, 3, full); },
         {false, 0, 0, 0}},
        {"give back", {true, 5, 50, 10}, [&](stock::Row r) { return stock::giveBack(r, 2, full); }, {true, 3, 30, 10}},
        {"reverse receipt creates at line price",
         {},
         [&](stock::Row r) { return stock::reverseReceipt(r, 4, 48, 12); },
         {true, -4, -48, 12}},
        {"reverse receipt",
         {true, 10, 130, 13},
         [&](stock::Row r) { return stock::reverseReceipt(r, 5, 80, 16); },
         {true, 5, 50, 10}},
        {"reverse issue creates at in price",
         {},
         [&](stock::Row r) { return stock::reverseIssue(r, 2, 7); },
         {true, 2, 14, 7}},
    };
    // Quantity gets a tighter tolerance (1e-12) than the amount and average (1e-9).
    for (const StepCase& c : cases) {
        // The step takes its row by value; `c.before` is not changed.
        const stock::Row r = c.step(c.before);
        EXPECT_EQ(r.exists, c.after.exists) << c.name;
        EXPECT_NEAR(r.sl, c.after.sl, 1e-12) << c.name;
        EXPECT_NEAR(r.je, c.after.je, 1e-9) << c.name;
        EXPECT_NEAR(r.pjdj, c.after.pjdj, 1e-9) << c.name;
    }
}

// A quantity through its fifteen significant digits is what that text reads back as, to the last bit, whichever way
// the figure is taken: typed tenths and millionths, sums that miss them by a bit, thirds, and figures past 10^9.
TEST(StockSteps, FifteenDigitsReadBackAsTheirText) {
    // Reference rounding: print with 15 significant digits (`%.14e` is one digit before the point
    // plus 14 after) and parse back.
    const auto byText = [](double v) {
        // Forty bytes hold any double in this format, sign and three-digit exponent included.
        char text[40];
        std::snprintf(text, sizeof text, "%.14e", v);
        // Adding +0.0 turns -0.0 into +0.0, so `round15(-0.0)` is expected to give positive zero.
        return std::strtod(text, nullptr) + 0.0;
    };
    // Covers typed decimals, sums that miss them by one bit, thirds, halves near 10^9 and 1e15 +
    // 2, whose sixteenth digit is dropped.
    const double values[] = {0.1,
                             0.3,
                             2.5,
                             -3.7,
                             123456789.123456,
                             0.000001,
                             -0.000001,
                             999999999.5,
                             0.1 + 0.2,
                             0.7 - 0.4,
                             1.0 / 3,
                             -2.0 / 3,
                             1e-7,
                             123.0000001,
                             1e9 + 0.5,
                             12345678901.25,
                             -2.675,
                             8718.5 + 0.7,
                             100000.1 - 1e5,
                             999999999.999999,
                             1e15 + 2,
                             -0.0,
                             7.0,
                             0.30000000000000004};
    // Each value is rounded both ways and the two results are compared bit for bit.
    for (const double v : values) {
        const double r = stock::round15(v), expected = byText(v);
        // `memcmp` rather than `==`, so a differing zero sign or the last mantissa bit counts as a
        // mismatch.
        EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0)
            << QString::number(v, 'g', 17).toStdString() << " -> " << QString::number(r, 'g', 17).toStdString();
    }
}

// ---- posting and saving on both engines ----

class OnEngine : public ::testing::TestWithParam<bool> {
protected:
    // Opens this engine's set, or skips the test when that engine cannot be reached, with the
    // reason in the message.
    void SetUp() override {
        // Filled with the reason when `open` fails.
        QString why;
        if (!m_set.open(GetParam(), "posting", &why))
            GTEST_SKIP() << why.toStdString();
        // Every later helper and query goes through this connection.
        m_db = m_set.db();
        // G1 is the goods most tests stock and issue. Its other columns matter only where a test
        // reads them.
        sql::insertRow(m_db, "货品信息表", {{"bm", "G1"}, {"jm", "螺丝"}, {"rbdj", 7.0}});
        // Also makes G2, G3 and G9 known goods, so saves naming them pass the name check.
        nameMasters(m_db, {"G2", "G3", "G9"});
    }
    // Writes a stock row directly, bypassing posting. The average is amount over quantity, so 10
    // for 100 gives 10. Callers always pass a nonzero quantity.
    void stockRow(const QString& ckmc, const QString& bm, double sl, double je) {
        sql::insertRow(m_db, "库存信息表",
                       {{"ckmc", ckmc}, {"bm", bm}, {"jm", "螺丝"}, {"sl", sl}, {"je", je}, {"pjdj", je / sl}});
    }
    // Returns a row with `exists` false when no stock row matches.
    stock::Row stockOf(const QString& ckmc, const QString& bm) { return StockPosting::readStock(m_db, ckmc, bm); }
    // First column of the first row as an int, used for `count(*)` checks.
    int count(const QString& statement, const QVariantList& values = {}) {
        return sql::scalar(m_db, statement, values).toInt();
    }
    // Builds a draft for supplier 供一 into 总仓 with serial 1. Tests override the fields their case
    // depends on.
    Draft draft(const QString& number, const QList<DraftLine>& lines) {
        Draft d;
        d.number = number;
        d.serial = 1;
        d.partner = "供一";
        d.warehouse = "总仓";
        d.date = "2026-12-13";
        d.operatorName = "超级管理员";
        d.lines = lines;
        return d;
    }
    // The amount is rounded by the mask, as a typed grid line would be. For example, 3 × 1.111 =
    // 3.333 is stored as 3.33.
    static DraftLine line(const QString& bm, double sl, double price, const QString& mask = "0.00") {
        DraftLine l;
        l.jm = "螺丝";
        l.bm = bm;
        l.sl = sl;
        l.price = price;
        // Lines with differing masks would hold differing amounts for the same quantity and price.
        l.je = num::roundAmount(sl * price, mask);
        return l;
    }
    EngineSet m_set;
    QSqlDatabase m_db;
};

// One new goods-in per mode: queued, then posted at save, then a failing save that must roll back.
TEST_P(OnEngine, NewSaveQueuesOrPostsAndAFailureLeavesNothing) {
    // The goods-in kind; its tables are 入库信息表 and 入库信息详表.
    const DocumentKind& in = kind(Kind::GoodsIn);
    // After audit: lines, header and queue row; no stock.
    SaveOptions queue{SaveMode::AfterAudit, "0.00", true};
    // Line amounts are 3.33 and 10.
    Draft d = draft("RKD-2026-12-13-00001", {line("G1", 3, 1.111), line("G2", 2, 5)});
    d.summary = "首批";
    // Queued mode writes the document unaudited and leaves stock alone.
    ASSERT_EQ(DocumentSave::saveNew(m_db, in, d, queue).status, SaveOutcome::Saved);
    // Both lines wait unaudited.
    EXPECT_EQ(count("SELECT count(*) FROM 入库信息详表 WHERE djbh=? AND shbz='未审核'", {d.number}), 2);
    // 3 × 1.111 stored already rounded.
    EXPECT_DOUBLE_EQ(sql::scalar(m_db, "SELECT je FROM 入库信息详表 WHERE bm='G1'").toDouble(), 3.33);
    // The header total is 3.33 + 10 = 13.33, the sum of the rounded line amounts.
    EXPECT_DOUBLE_EQ(sql::scalar(m_db, "SELECT hjje FROM 入库信息表").toDouble(), 13.33);
    // The queue row carries the number, the kind's name and the summary.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=? AND djmc='入库单据' AND zy='首批'", {d.number}), 1);
    // A queued save leaves no stock row.
    EXPECT_FALSE(stockOf("总仓", "G1").exists);
    // The same number again: refused, nothing written.
    EXPECT_EQ(DocumentSave::saveNew(m_db, in, d, queue).status, SaveOutcome::NumberTaken);
    // Still one header after the refused save.
    EXPECT_EQ(count("SELECT count(*) FROM 入库信息表"), 1);

    // Direct: posted at once in the amount format, marked, no queue row.
    SaveOptions direct{SaveMode::Direct, "0.00", true};
    // Same goods and price as the first draft, so the posted amount is 3.33.
    Draft d2 = draft("RKD-2026-12-13-00002", {line("G1", 3, 1.111)});
    // Direct mode posts during the save.
    ASSERT_EQ(DocumentSave::saveNew(m_db, in, d2, direct).status, SaveOutcome::Saved);
    // Stock now holds the posted line.
    const stock::Row r = stockOf("总仓", "G1");
    // Quantity 3 from the only posted line.
    EXPECT_DOUBLE_EQ(r.sl, 3);
    // The amount posted is the rounded 3.33, not 3.333.
    EXPECT_DOUBLE_EQ(r.je, 3.33);
    // Average 3.33/3 = 1.11.
    EXPECT_DOUBLE_EQ(r.pjdj, 1.11);
    // A directly posted document gets no queue row.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=?", {d2.number}), 0);
    // Header marked audited.
    EXPECT_EQ(count("SELECT count(*) FROM 入库信息表 WHERE djbh=? AND shbz='已审核'", {d2.number}), 1);
    // Line marked audited.
    EXPECT_EQ(count("SELECT count(*) FROM 入库信息详表 WHERE djbh=? AND shbz='已审核'", {d2.number}), 1);

    // A failure half-way (the header refused) leaves no line, header, queue row or stock change.
    if (GetParam())
        sql::exec(m_db, "ALTER TABLE 入库信息表 ADD CONSTRAINT stop CHECK (zy IS NULL OR zy <> 'boom')");
    else
        sql::exec(m_db, "CREATE TRIGGER stop BEFORE INSERT ON 入库信息表 WHEN NEW.zy='boom' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Would raise G1 from 3 to 8 if anything survived the failure.
    Draft bad = draft("RKD-2026-12-13-00003", {line("G1", 5, 2)});
    // The summary that trips the engine's refusal set up just above.
    bad.summary = "boom";
    // The header insert is refused inside the save's transaction.
    const SaveOutcome failed = DocumentSave::saveNew(m_db, in, bad, direct);
    // The engine error becomes a `Failed` outcome with its text, not an exception.
    EXPECT_EQ(failed.status, SaveOutcome::Failed);
    // The outcome carries the engine's message.
    EXPECT_FALSE(failed.text.isEmpty());
    // No line left behind.
    EXPECT_EQ(count("SELECT count(*) FROM 入库信息详表 WHERE djbh=?", {bad.number}), 0);
    // No queue row left behind.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=?", {bad.number}), 0);
    // Still the 3 from `d2`: the lines written before the header was refused were rolled back.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G1").sl, 3);
}

// A queue row that a purge left under a number (its document deleted, the row kept) is marked posted by the direct
// save that takes the number again, so that the audit centre does not post that document a second time: under the
// number asked for, and under the next one when another clerk saved the first meanwhile.
TEST_P(OnEngine, DirectSaveMarksAQueueRowLeftUnderItsNumberPosted) {
    // This test saves goods-in documents only.
    const DocumentKind& in = kind(Kind::GoodsIn);
    // Pins the clock to the date in the numbers, so numbering works within 2026-12-13.
    dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    // Makes an unaudited queue row with no document behind it.
    const auto leftInQueue = [&](const QString& number) {
        sql::insertRow(m_db, "单据审核表", {{"djbh", number}, {"djmc", "入库单据"}, {"shbz", "未审核"}});
    };
    // A leftover row under the number the first save asks for.
    leftInQueue("RKD-2026-12-13-00001");
    // Another clerk's header takes 00002, so a save asking for it moves to the next number.
    sql::insertRow(m_db, "入库信息表", {{"djbh", "RKD-2026-12-13-00002"}, {"bh", 2}, {"rdrq", "2026-12-13"}});
    // The next number, 00003, also has a leftover queue row.
    leftInQueue("RKD-2026-12-13-00003");
    SaveOptions direct{SaveMode::Direct, "0.00", true};
    // Lets a save whose number is taken move on to a free one instead of being refused.
    direct.retakeNumber = true;
    // Each pair is the number asked for and the number the save must end up with.
    for (const auto& [asked, taken] : {std::pair{"RKD-2026-12-13-00001", "RKD-2026-12-13-00001"},
                                       std::pair{"RKD-2026-12-13-00002", "RKD-2026-12-13-00003"}}) {
        // Each save posts 2 of G1 directly.
        const SaveOutcome o = DocumentSave::saveNew(m_db, in, draft(asked, {line("G1", 2, 5)}), direct);
        // Must save, with or without a change of number.
        ASSERT_EQ(o.status, SaveOutcome::Saved) << asked;
        // The outcome reports the number actually used.
        EXPECT_EQ(o.number, taken);
        // The leftover queue row under the number used is now marked audited.
        EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=? AND shbz='已审核'", {QString(taken)}), 1)
            << asked;
        // Posting from the queue again finds nothing pending, so stock is not raised twice.
        EXPECT_EQ(StockPosting::postQueued(m_db, taken, "入库单据", true).status, PostResult::NotPending) << asked;
    }
    // 2 + 2 from the two saves, with no duplicate posting.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G1").sl, 4);
    // Only the two leftover queue rows exist; the saves added none.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表"), 2);
    // Later tests see the real clock again.
    dates::Clock::reset();
}

// A queued save followed by modifications.
TEST_P(OnEngine, ModifySaveKeepsNumberStateAndFieldsAndRecreatesLinesInGridOrder) {
    // This test works on goods-in only.
    const DocumentKind& in = kind(Kind::GoodsIn);
    // Two lines, G1 then G2, replaced wholesale by the modification below.
    Draft d = draft("RKD-2026-12-13-00007", {line("G1", 1, 1), line("G2", 2, 2)});
    // Serial 7 must survive the modification.
    d.serial = 7;
    // Optional field left empty in the modification.
    d.summary = "原摘要";
    // Optional field left empty in the modification.
    d.handler = "张三";
    // Queued, so the document stays open to modification.
    ASSERT_EQ(DocumentSave::saveNew(m_db, in, d, {SaveMode::AfterAudit, "0.00", true}).status, SaveOutcome::Saved);
    // Copies number and serial; only the fields changed below differ.
    Draft m = d;
    m.summary.clear(); // an emptied optional field keeps its value
    m.handler.clear();
    // The operator, unlike the optional fields, takes the new value.
    m.operatorName = "李四";
    // Grid order is G3 first, even though G1 came first before.
    m.lines = {line("G3", 3, 3), line("G1", 1, 1)};
    // Modification in queued mode.
    ASSERT_EQ(DocumentSave::saveModify(m_db, in, m, {SaveMode::AfterAudit, "0.00", true}).status, SaveOutcome::Saved);
    // The only header in the table.
    const auto h = sql::rows(m_db, "SELECT * FROM 入库信息表").first();
    // Serial unchanged.
    EXPECT_EQ(h.value("bh").toInt(), 7);
    // Still queued.
    EXPECT_EQ(h.value("shbz").toString(), "未审核");
    // The old summary is kept.
    EXPECT_EQ(h.value("zy").toString(), "原摘要");
    // The old handler is kept.
    EXPECT_EQ(h.value("jsr").toString(), "张三");
    // The operator is updated.
    EXPECT_EQ(h.value("czy").toString(), "李四");
    // Lines are read in the order their row numbers give.
    QStringList order;
    for (const QSqlRecord& r : sql::rows(m_db, "SELECT bm FROM 入库信息详表 ORDER BY bh"))
        order << r.value(0).toString();
    // Lines are recreated in grid order.
    EXPECT_EQ(order, QStringList({"G3", "G1"}));
    // The queue row keeps the original summary too.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE zy='原摘要'"), 1);

    // Direct modify: posts the grid's lines and marks the kept queue row.
    ASSERT_EQ(DocumentSave::saveModify(m_db, in, m, {SaveMode::Direct, "0.00", true}).status, SaveOutcome::Saved);
    // The same queue row is reused and marked, not a second one added.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=? AND shbz='已审核'", {d.number}), 1);
    // G3's 3 was posted by the direct modify.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G3").sl, 3);
    // Posted now: a further modify is refused.
    EXPECT_EQ(DocumentSave::saveModify(m_db, in, m, {SaveMode::AfterAudit, "0.00", true}).status,
              SaveOutcome::AlreadyAudited);
}

// Goods-out with the stock check on, then with negative stock allowed.
TEST_P(OnEngine, StockCheckUsesRunningTotalsAndRefusesWithTheBalance) {
    // This test saves goods-out documents only.
    const DocumentKind& out = kind(Kind::GoodsOut);
    // Stock of 10 G1 worth 100, an average of 10.
    stockRow("总仓", "G1", 10, 100);
    // The third option true turns the stock check on.
    SaveOptions direct{SaveMode::Direct, "0.00", true};
    // Two lines of one goods together overdraw the stock: refused, nothing written.
    Draft two = draft("CKD-1", {line("G1", 6, 1), line("G1", 5, 1)});
    // The check adds 6 + 5 = 11 for G1 against 10 in stock. Each line alone would pass.
    const SaveOutcome refused = DocumentSave::saveNew(m_db, out, two, direct);
    // Refused by the stock check, not a failure.
    EXPECT_EQ(refused.status, SaveOutcome::StockRefused);
    // The refusal quotes the warehouse, the goods' short name and the balance of 10.
    EXPECT_EQ(refused.text, "仓库【总仓】中,货品【螺丝】的数量仅为【10】,数量不够，请修改后再出货！");
    // No header written.
    EXPECT_EQ(count("SELECT count(*) FROM 出库信息表"), 0);
    // Stock untouched.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G1").sl, 10);
    // Missing row.
    Draft missing = draft("CKD-2", {line("G9", 1, 1)});
    // G9 is a known goods with no stock row in 总仓, so the refusal has its own text.
    EXPECT_EQ(DocumentSave::saveNew(m_db, out, missing, direct).text,
              "仓库【总仓】中,没有货品【螺丝】的信息,请修改后再出货！");
    // Equal quantity passes and leaves 0 at the old average.
    Draft all = draft("CKD-3", {line("G1", 10, 1)});
    // 10 against 10 passes: the check refuses only when the need exceeds the stock.
    ASSERT_EQ(DocumentSave::saveNew(m_db, out, all, direct).status, SaveOutcome::Saved);
    // Read after the full issue.
    const stock::Row r = stockOf("总仓", "G1");
    // Quantity reaches zero.
    EXPECT_DOUBLE_EQ(r.sl, 0);
    // Amount reaches zero.
    EXPECT_DOUBLE_EQ(r.je, 0);
    // The average stays at 10 even when nothing is left.
    EXPECT_DOUBLE_EQ(r.pjdj, 10);
    // Negative stock allowed: no check, a row of −q is created.
    Draft free = draft("CKD-4", {line("G9", 4, 5)});
    // Third option false: no check. The issue creates a G9 row from nothing.
    ASSERT_EQ(DocumentSave::saveNew(m_db, out, free, {SaveMode::Direct, "0.00", false}).status, SaveOutcome::Saved);
    // Quantity −4 from nothing.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G9").sl, -4);
    // 4 × 5 = 20 taken out of a row that had nothing.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G9").je, -20);
}

// Posting from the audit centre, then a reversal.
TEST_P(OnEngine, AuditCentrePostingTransferLendingAndReversal) {
    // Same start as the stock-check test: 10 for 100.
    stockRow("总仓", "G1", 10, 100);
    // A queued transfer: issue at the source, receipt at the target (row created at the line's amount).
    Draft t = draft("TKD-1", {line("G1", 4, 10)});
    // Sets a receiving warehouse.
    t.target = "分仓";
    // The transfer lands in the queue.
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::Transfer), t, {SaveMode::AfterAudit, "0.00", true}).status,
              SaveOutcome::Saved);
    // The line is stored with type 货品调库.
    EXPECT_EQ(count("SELECT count(*) FROM 调库信息详表 WHERE djlx='货品调库'"), 1);
    // Posting by the kind's name 调拨单据 finds the queued transfer.
    PostResult p = StockPosting::postQueued(m_db, "TKD-1", "调拨单据", true);
    // Posted.
    ASSERT_EQ(p.status, PostResult::Posted);
    // 10 − 4 at the source.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G1").sl, 6);
    // 4 at the target.
    EXPECT_DOUBLE_EQ(stockOf("分仓", "G1").sl, 4);
    // The new target row is valued at the line's 4 × 10 = 40, not at the source's average.
    EXPECT_DOUBLE_EQ(stockOf("分仓", "G1").je, 40);
    // The queue row is marked audited.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='TKD-1' AND shbz='已审核'"), 1);
    // Posted once only.
    EXPECT_EQ(StockPosting::postQueued(m_db, "TKD-1", "调拨单据", true).status, PostResult::NotPending);

    // Lend-out: stock removal at average, lent-goods row grows, notice.
    Draft lend = draft("JHD-1", {line("G1", 2, 3)});
    // The lent-goods totals are keyed by this partner.
    lend.partner = "借方";
    // Queued, like the transfer above.
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::LendOut), lend, {SaveMode::AfterAudit, "0.00", true}).status,
              SaveOutcome::Saved);
    // The lent line starts as not returned.
    EXPECT_EQ(count("SELECT count(*) FROM 借货信息详表 WHERE ghbz='未归还'"), 1);
    // Posted from the queue by the lend kind's name.
    p = StockPosting::postQueued(m_db, "JHD-1", "借货单据", true);
    // The success message text for lend-out posting.
    EXPECT_EQ(p.message, "借货单过帐成功！");
    // 6 − 2.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G1").sl, 4);
    // The lent totals for 借方 and G1 grow by 2.
    EXPECT_DOUBLE_EQ(sql::scalar(m_db, "SELECT sl FROM 借货统计表 WHERE dwjc='借方' AND bm='G1'").toDouble(), 2);

    // Un-audit of a goods-in posted at save time: a queue row is made with the header's summary.
    Draft in = draft("RKD-9", {line("G1", 5, 2)});
    // Checked on the queue row the reversal creates.
    in.summary = "直接入";
    // Posts during the save, so no queue row is written.
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::GoodsIn), in, {SaveMode::Direct, "0.00", true}).status,
              SaveOutcome::Saved);
    // 4 + 5.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G1").sl, 9);
    // The reversal takes the 5 back out.
    StockPosting::reverse(m_db, kind(Kind::GoodsIn), "RKD-9");
    // Back to 4.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G1").sl, 4);
    // The reversal creates a queue row, with the header's summary, where the save made none.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='RKD-9' AND shbz='未审核' AND zy='直接入'"), 1);
    // The line is unaudited again.
    EXPECT_EQ(count("SELECT count(*) FROM 入库信息详表 WHERE djbh='RKD-9' AND shbz='未审核'"), 1);
    // Reversing this lend-out throws rather than returning an outcome.
    EXPECT_THROW(StockPosting::reverse(m_db, kind(Kind::LendOut), "JHD-1"), sql::Error);
}

// Lines of every count keep each value as typed, in grid order (texts with quotes, backslashes and separators,
// empty fields NULL); on a server the save's statements are one text whatever the count of lines and goods, so the
// connection's prepared statements stop growing once the first save has made them.
TEST_P(OnEngine, SavesOfEveryLineCountKeepTheValuesAndPrepareEachStatementOnce) {
    // Goods-in, posted directly at each save.
    const DocumentKind& in = kind(Kind::GoodsIn);
    // Reads a catalogue that exists only on PostgreSQL, so it is called only on that engine.
    const auto prepared = [&] { return count("SELECT count(*) FROM pg_prepared_statements"); };
    // Short names with quotes, a backslash, a comma, braces, the word NULL and an apostrophe, all
    // of which must arrive unaltered.
    const QStringList names{"螺丝", "a\"b", "c\\d", "e,f", "{g}", "NULL", "x'y"};
    // Prepared-statement count once the second save has run.
    int afterFirst = 0;
    // Runs 1 to 6 and gives each save its own five-digit number.
    int number = 0;
    // Registers every goods code the saves below use, so the name check passes.
    for (int lines : {1, 2, 3, 5, 8, 13})
        for (int i = 0; i < lines; ++i)
            sql::insertRow(m_db, "货品信息表", {{"bm", QStringLiteral("N%1-%2").arg(lines).arg(i)}});
    // Saves with 1, 2, 3, 5, 8 and 13 generated lines.
    for (int lines : {1, 2, 3, 5, 8, 13}) {
        // The lines of this save, in grid order.
        QList<DraftLine> ls;
        // Line i has quantity i + 1 at price 2.5.
        for (int i = 0; i < lines; ++i) {
            // Each goods code is made once for its save.
            DraftLine l = line(QStringLiteral("N%1-%2").arg(lines).arg(i), i + 1, 2.5);
            // Cycles through the awkward names.
            l.jm = names.at(i % names.size());
            // Even lines leave the spec empty; it must be stored as NULL.
            l.gg = i % 2 ? names.at((i + 3) % names.size()) : QString();
            // Only the last generated line has a remark.
            l.remark = i == lines - 1 ? QStringLiteral("末行") : QString();
            // Grid order is the order appended.
            ls << l;
        }
        // G1 is added to every save, so its stock grows by 1 each time.
        ls << line("G1", 1, 7); // a goods stocked already
        // Zero-padded to five digits: save 1 becomes 00001.
        Draft d = draft(QStringLiteral("RKD-2026-12-13-%1").arg(++number, 5, 10, QLatin1Char('0')), ls);
        // Posted directly, so stock rows are written too.
        ASSERT_EQ(DocumentSave::saveNew(m_db, in, d, {SaveMode::Direct, "0.00", true}).status, SaveOutcome::Saved)
            << lines;
        // Lines read back in stored order, to compare position by position with the grid.
        const QList<QSqlRecord> stored =
            sql::rows(m_db, "SELECT jm, bm, gg, rkbz, sl, xh FROM 入库信息详表 WHERE djbh=? ORDER BY bh", {d.number});
        // One stored line per grid line.
        ASSERT_EQ(stored.size(), ls.size()) << lines;
        // Compares field by field at each position.
        for (qsizetype i = 0; i < ls.size(); ++i) {
            // The stored line at this position.
            const QSqlRecord& r = stored.at(i);
            // Short name as typed.
            EXPECT_EQ(r.value("jm").toString(), ls.at(i).jm) << lines << " " << i;
            // Code as typed.
            EXPECT_EQ(r.value("bm").toString(), ls.at(i).bm) << lines << " " << i;
            // An empty spec is stored as NULL, and a filled one is not NULL.
            EXPECT_EQ(r.isNull("gg"), ls.at(i).gg.isEmpty()) << lines << " " << i;
            // Spec text as typed.
            EXPECT_EQ(r.value("gg").toString(), ls.at(i).gg) << lines << " " << i;
            // The remark is NULL exactly where it was empty.
            EXPECT_EQ(r.isNull("rkbz"), ls.at(i).remark.isEmpty()) << lines << " " << i;
            // `xh` is never filled by these saves.
            EXPECT_TRUE(r.isNull("xh")) << lines << " " << i;
            // Quantity as typed.
            EXPECT_DOUBLE_EQ(r.value("sl").toDouble(), ls.at(i).sl) << lines << " " << i;
        }
        // The first generated line, with quantity 1, created its stock row.
        EXPECT_DOUBLE_EQ(stockOf("总仓", QStringLiteral("N%1-0").arg(lines)).sl, 1) << lines;
        // The prepared-statement checks apply only to PostgreSQL.
        if (!GetParam())
            continue;
        // Measures after the second save, not the first.
        if (number == 2) {
            afterFirst = prepared(); // the second save runs every statement a later one does
        } else if (number > 2) {
            // Any new statement text would raise the count.
            EXPECT_EQ(prepared(), afterFirst) << lines << " lines";
        }
    }
    // One G1 from each of the six saves.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G1").sl, 6);
}

// Both engines; the suffix names each run in test output.
INSTANTIATE_TEST_SUITE_P(Engines, OnEngine, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Postgres" : "Sqlite"); });

// The next number is one more than the day's highest serial for goods-in, padded to five digits.
TEST(Numbering, PaddingBoundsAndDays) {
    // A fresh account set of its own for this test.
    testsupport::TempAccountSet set;
    // The date written into each number.
    const QDate today(2026, 12, 13);
    // Goods-in numbers begin with RKD.
    const DocumentKind& in = kind(Kind::GoodsIn);
    // An empty table gives serial 1.
    EXPECT_EQ(DocumentNumbering::next(set.db(), in, today).number, "RKD-2026-12-13-00001");
    // 9 → 00010 and 99 → 00100 carry across a digit. 9999 → 10000 fills all five. 10000 → 10001
    // stays five digits.
    const std::pair<int, const char*> bounds[] = {{9, "RKD-2026-12-13-00010"},
                                                  {99, "RKD-2026-12-13-00100"},
                                                  {9999, "RKD-2026-12-13-10000"},
                                                  {10000, "RKD-2026-12-13-10001"}};
    // Each bound starts from an emptied table.
    for (const auto& [bh, expected] : bounds) {
        // Clears the previous bound's rows.
        sql::exec(set.db(), "DELETE FROM 入库信息表");
        // The highest serial of the day.
        sql::insertRow(set.db(), "入库信息表", {{"bh", bh}, {"rdrq", "2026-12-13"}});
        // The earlier day's serial 50000 is higher and is ignored.
        sql::insertRow(set.db(), "入库信息表", {{"bh", 50000}, {"rdrq", "2026-12-12"}}); // other days do not count
        // The number computed for today.
        const DocumentNumber n = DocumentNumbering::next(set.db(), in, today);
        // The number for today is the expected one.
        EXPECT_EQ(n.number, QLatin1String(expected));
        // The serial is returned alongside the text.
        EXPECT_EQ(n.serial, bh + 1);
    }
    // Kinds counted over all documents.
    sql::insertRow(set.db(), "借货信息表", {{"bh", 41}, {"rdrq", "2025-01-01"}});
    // Lend-out counts across all days: the 41 from another year gives 42.
    EXPECT_EQ(DocumentNumbering::next(set.db(), kind(Kind::LendOut), today).number, "JHD-2026-12-13-00042");
}

} // namespace
