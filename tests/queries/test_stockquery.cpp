/*
 * Exercises the stock-balance query and the per-row stock correction against a temporary account
 * set. StockQueryTest seeds a three-level category chain, one goods per category and six stock
 * rows. Each check turns a StockCriteria into a Condition with StockQuery::condition, then a bound
 * list statement, then the listed codes, so every case takes the same path. CorrectionTest seeds
 * one stock row and checks three things: StockCorrection writes the stock row and the kctjb log
 * together, it refuses malformed text before writing, and it reports RowGone when the listed row
 * no longer matches.
 */
#include "queries/stockcorrection.h"
#include "queries/stockquery.h"
#include "stockdata.h"

#include "common/sql.h"
#include "tests/support/testsupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace queries;
using namespace stockdata;

namespace {

// 食品 > 饮料 > 果汁 (levels 1, 2, 3) and 文具 at level 1; one goods filed at each and stock in two warehouses.
class StockQueryTest : public ::testing::Test {
protected:
    // Per row, sl×pjdj gives je: G1 10×5=50 and G2 3×100=300 in 仓库A, G'5 20×60=1200, plus a zero
    // row and a negative row. Over all six rows sl totals 10+3+0−2+20+1=32 and je totals
    // 50+300+0−3+1200+1=1548, which is what countEveryRow reports below.
    void SetUp() override {
        const QSqlDatabase d = db();
        category(d, "食品", "", "1");
        category(d, "饮料", "食品", "2");
        category(d, "果汁", "饮料", "3");
        category(d, "文具", "", "1");
        // 杂项 sits at level 9, outside the 1–3 chain; the table below expects that choosing it with
        // sub-categories imposes no restriction at all.
        category(d, "杂项", "", "9");
        goods(d, "G1", "食品");
        goods(d, "G2", "饮料");
        goods(d, "G3", "果汁");
        goods(d, "G4", "文具");
        // The quote in G'5 checks that a code reaches the statement as a bound value, not as
        // spliced SQL text.
        goods(d, "G'5", "杂项");
        stock(d, "仓库A", "G1", 10, 5, 50);
        stock(d, "仓库A", "G2", 3, 100, 300, "箱");
        stock(d, "仓库B", "G3", 0, 2, 0);
        stock(d, "仓库B", "G4", -2, 1.5, -3);
        stock(d, "仓库B", "G'5", 20, 60, 1200);
        // The nine-zero row is hidden from every criteria-based listing and count, but it is
        // included by the open-everything statement and countEveryRow.
        stock(d, "仓库A", "000000000", 1, 1, 1);
    }
    QSqlDatabase db() const { return m_set.db(); }

    // This is the shared path for list checks: criteria become a Condition, and the Condition plus
    // sort column and direction become a Bound statement. column() then returns the listed codes
    // in order. The default sort bm puts G'5 first, because the apostrophe orders before digits.
    QStringList codes(const StockCriteria& c, const QString& sort = "bm", bool desc = false) {
        const Condition w = StockQuery::condition(db(), c);
        const Bound list = StockQuery::listStatement(w, sort, desc);
        return column(db(), list.text, list.values);
    }

    testsupport::TempAccountSet m_set;
};

// One row of the criteria table holds three things: a label printed on failure, a setter applied
// to a default StockCriteria, and the codes expected in bm order.
struct Case {
    const char* name;
    std::function<void(StockCriteria&)> set;
    QStringList expected;
};

TEST_F(StockQueryTest, CriteriaTable) {
    // Builds a setter that ticks the category criterion with the given name and chooses whether
    // sub-categories count.
    const auto category = [](const char* name, bool sub) {
        return [=](StockCriteria& c) {
            c.category = {true, name};
            c.includeSubCategories = sub;
        };
    };
    // The pointer-to-member picks which NumericLimit (quantity, cost or value) the setter fills,
    // so one helper serves all three columns.
    const auto limit = [](NumericLimit StockCriteria::*which, const char* op, const char* text) {
        return [=](StockCriteria& c) { c.*which = {true, op, text}; };
    };
    const Case cases[] = {
        {"nothing ticked leaves out the nine-zero code", [](StockCriteria&) {}, {"G'5", "G1", "G2", "G3", "G4"}},
        {"code",
         [](StockCriteria& c) {
             c.code = {true, "G2"};
         },
         {"G2"}},
        {"code compares without case",
         [](StockCriteria& c) {
             c.code = {true, "g2"};
         },
         {"G2"}},
        {"code unticked",
         [](StockCriteria& c) {
             c.code = {false, "G2"};
         },
         {"G'5", "G1", "G2", "G3", "G4"}},
        {"ticked but empty",
         [](StockCriteria& c) {
             // A ticked code with empty text is expected to filter nothing, the same as leaving it
             // unticked.
             c.code = {true, ""};
         },
         {"G'5", "G1", "G2", "G3", "G4"}},
        {"nine zeros asked for directly",
         [](StockCriteria& c) {
             // Even when the code criterion names the nine-zero code directly, the row stays out,
             // so that exclusion does not depend on the other criteria.
             c.code = {true, "000000000"};
         },
         {}},
        {"warehouse",
         [](StockCriteria& c) {
             c.warehouse = {true, "仓库A"};
         },
         {"G1", "G2"}},
        {"unit",
         [](StockCriteria& c) {
             c.unit = {true, "箱"};
         },
         {"G2"}},
        {"a quote is a value",
         [](StockCriteria& c) {
             c.code = {true, "G'5"};
         },
         {"G'5"}},
        {"level 1 alone", category("食品", false), {"G1"}},
        {"level 1 with sub-categories", category("食品", true), {"G1", "G2", "G3"}},
        {"level 2 alone", category("饮料", false), {"G2"}},
        {"level 2 with sub-categories", category("饮料", true), {"G2", "G3"}},
        {"level 3 alone", category("果汁", false), {"G3"}},
        {"level 3 with sub-categories", category("果汁", true), {"G3"}},
        {"unknown category alone", category("没有", false), {}},
        {"unknown category with sub-categories: no restriction",
         category("没有", true),
         {"G'5", "G1", "G2", "G3", "G4"}},
        {"odd level with sub-categories: no restriction", category("杂项", true), {"G'5", "G1", "G2", "G3", "G4"}},
        {"quantity >", limit(&StockCriteria::quantity, ">", "3"), {"G'5", "G1"}},
        {"quantity <", limit(&StockCriteria::quantity, "<", "0"), {"G4"}},
        {"quantity =", limit(&StockCriteria::quantity, "=", "0"), {"G3"}},
        {"cost >", limit(&StockCriteria::cost, ">", "59.5"), {"G'5", "G2"}},
        {"cost <", limit(&StockCriteria::cost, "<", "2"), {"G4"}},
        {"cost =", limit(&StockCriteria::cost, "=", "5"), {"G1"}},
        {"value > compares numbers, not text", limit(&StockCriteria::value, ">", "1000"), {"G'5"}},
        {"value <", limit(&StockCriteria::value, "<", "-1"), {"G4"}},
        {"value =", limit(&StockCriteria::value, "=", "300"), {"G2"}},
        {"an operator that is none adds nothing",
         limit(&StockCriteria::value, ">=0 or 1=1 --", "1"),
         {"G'5", "G1", "G2", "G3", "G4"}},
        {"criteria combine",
         [](StockCriteria& c) {
             c.warehouse = {true, "仓库B"};
             c.value = {true, ">", "-1"};
         },
         {"G'5", "G3"}},
    };
    // Each case starts from a fresh default StockCriteria, so no setting leaks into the next row.
    // EXPECT rather than ASSERT lets every failing case report under its own name.
    for (const Case& c : cases) {
        StockCriteria criteria;
        c.set(criteria);
        EXPECT_EQ(codes(criteria), c.expected) << c.name;
    }
}

// je values are 1200, 300, 50, 0 and −3. Descending lists them in that order and ascending
// reverses it, which only holds if je compares as a number; sortColumn maps the caption 金额 to that
// column.
TEST_F(StockQueryTest, SortsNumbersAsNumbersAndUnknownTextsByCode) {
    EXPECT_EQ(codes({}, StockQuery::sortColumn("金额"), true), (QStringList{"G'5", "G2", "G1", "G3", "G4"}));
    EXPECT_EQ(codes({}, StockQuery::sortColumn("金额")), (QStringList{"G4", "G3", "G1", "G2", "G'5"}));
    // An unknown caption maps to an empty column name, and listStatement then falls back to code
    // order.
    EXPECT_EQ(StockQuery::sortColumn("没有此项"), QString());
    // A column outside the list never reaches the statement.
    EXPECT_EQ(codes({}, "je; drop table 库存信息表"), (QStringList{"G'5", "G1", "G2", "G3", "G4"}));
}

// Cost 12 parses, while 1-2 and a lone dot do not; once both quantity and value are bad, badLimit
// names Quantity. A leading minus as in -1.5 is accepted.
TEST_F(StockQueryTest, LimitTextsAreParsedStrictly) {
    StockCriteria c;
    c.cost = {true, ">", "12"};
    c.value = {true, "<", "1-2"};
    EXPECT_EQ(StockQuery::badLimit(c), StockQuery::Limit::Value);
    c.quantity = {true, ">", "."};
    EXPECT_EQ(StockQuery::badLimit(c), StockQuery::Limit::Quantity);
    c.quantity.ticked = false;
    c.value.text = "-1.5";
    EXPECT_FALSE(StockQuery::badLimit(c));
    c.value.text = "1-2";
    // condition() throws Failure on text that badLimit rejects, instead of building a clause from
    // it.
    EXPECT_THROW(StockQuery::condition(db(), c), Failure);
}

TEST_F(StockQueryTest, StatusAndHiddenTotalDescribeTheRows) {
    StockCriteria c;
    c.warehouse = {true, "仓库A"};
    const StockTotals t = StockQuery::count(db(), StockQuery::condition(db(), c));
    // In 仓库A only G1 and G2 count: 50+300=350 and 10+3=13, while the nine-zero row there is left
    // out. valueText gives the bare total without the status wording.
    EXPECT_EQ(t.status(), "2条记录,合计总金额350元,合计总数量13");
    EXPECT_EQ(t.valueText(), "350");

    c.warehouse = {true, "没有"};
    // No matching rows still produces a full status with zero totals, not an empty string.
    EXPECT_EQ(StockQuery::count(db(), StockQuery::condition(db(), c)).status(), "0条记录,合计总金额0元,合计总数量0");

    // Opening lists every row, the placeholder too, and counts exactly those.
    EXPECT_EQ(sql::rows(db(), StockQuery::everyRowStatement().text).size(), 6);
    // Here the nine-zero row is included, giving 6 rows, 1548 and 32, consistent with the rows the
    // every-row statement lists.
    EXPECT_EQ(StockQuery::countEveryRow(db()).status(), "6条记录,合计总金额1548元,合计总数量32");
}

// ---- corrections ----

class CorrectionTest : public ::testing::Test {
protected:
    // One row with sl 10, pjdj 5 and je 50; its seq is kept so input() can identify it.
    void SetUp() override { m_seq = stock(db(), "仓库A", "G1", 10, 5, 50); }
    QSqlDatabase db() const { return m_set.db(); }
    // Identifies the row by seq, warehouse and code, and passes quantity and cost as raw text, the
    // way a user would type them.
    CorrectionInput input(const QString& sl, const QString& cost) const {
        return {{m_seq, "仓库A", "G1"}, "名G1", sl, cost};
    }
    // Reads back sl, pjdj and je as doubles so whole rows can be compared in one expectation.
    QVariantList stockRow() const {
        const QSqlRecord r = sql::rows(db(), "select sl,pjdj,je from 库存信息表 where seq=?", {m_seq}).first();
        return {r.value(0).toDouble(), r.value(1).toDouble(), r.value(2).toDouble()};
    }
    qint64 logRows() const { return sql::scalar(db(), "select count(*) from kctjb").toLongLong(); }

    testsupport::TempAccountSet m_set;
    qint64 m_seq = 0;
};

// Worked numbers: old je 50 is logged as tjje. The new je is 10×6=60 and is logged as thje, and
// the log's je holds the difference 60−50=10. The stock row ends as 10, 6, 60.
TEST_F(CorrectionTest, CostChangeLogsAndRewritesTogether) {
    EXPECT_EQ(StockCorrection::changeCost(db(), input("10", "6"), "0.00", QDate(2026, 12, 13)),
              StockCorrection::Result::Done);
    const QSqlRecord log = sql::rows(db(), "select * from kctjb").first();
    EXPECT_EQ(log.value("bm").toString(), "G1");
    EXPECT_EQ(log.value("jm").toString(), "名G1");
    EXPECT_EQ(log.value("ckmc").toString(), "仓库A");
    EXPECT_EQ(log.value("rdrq").toString(), "2026-12-13");
    EXPECT_EQ(log.value("sl").toDouble(), 10);
    EXPECT_EQ(log.value("pjdj").toDouble(), 6);
    EXPECT_EQ(log.value("tjje").toDouble(), 50);
    EXPECT_EQ(log.value("thje").toDouble(), 60);
    EXPECT_EQ(log.value("je").toDouble(), 10);
    EXPECT_EQ(stockRow(), (QVariantList{10.0, 6.0, 60.0}));
}

// Under format 0.0, 10×0.3333=3.333 is stored as 3.3 in the stock row, while the log's thje keeps
// 3.333 unrounded.
TEST_F(CorrectionTest, AmountsRoundToTheSetFormatInTheStockRowOnly) {
    StockCorrection::changeCost(db(), input("10", "0.3333"), "0.0", QDate(2026, 12, 13));
    EXPECT_EQ(stockRow().at(2).toDouble(), 3.3);
    EXPECT_DOUBLE_EQ(sql::scalar(db(), "select thje from kctjb").toDouble(), 3.333);

    // correct() rewrites both sl and cost: 4×2.675 gives 10.7 under 0.00. It adds no kctjb row, so
    // the count stays at the one written by the cost change above.
    StockCorrection::correct(db(), input("4", "2.675"), "0.00");
    EXPECT_EQ(stockRow(), (QVariantList{4.0, 2.675, 10.7}));
    EXPECT_EQ(logRows(), 1); // the correction logs nothing
}

TEST_F(CorrectionTest, RefusalsWriteNothing) {
    using M = StockCorrection::Mode;
    struct RefusalCase {
        M mode;
        const char* sl;
        const char* cost;
        const char* text;
        const char* focus;
    };
    // A cost change checks only the cost text and focuses Edit4. A correction needs both texts: it
    // reports any empty one on Edit3, and a malformed number on the field that holds it.
    const RefusalCase cases[] = {
        {M::CostChange, "10", "", "成本均价不可以为空！", "Edit4"},
        {M::CostChange, "10", "6..", "请录入正确的数字！", "Edit4"},
        {M::Correction, "", "2", "数量，价格不可以为空！", "Edit3"},
        {M::Correction, "4", "", "数量，价格不可以为空！", "Edit3"},
        {M::Correction, "4-", "2", "请录入正确的数字！", "Edit3"},
        {M::Correction, "4", "-", "请录入正确的数字！", "Edit4"},
    };
    for (const RefusalCase& c : cases) {
        const auto r = StockCorrection::check(c.mode, input(c.sl, c.cost));
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->text, c.text);
        EXPECT_EQ(r->focus, c.focus);
    }
    // An empty quantity does not stop a cost change; CostChangeUsesTheQuantityOnHandNow shows that
    // the stored sl is used instead.
    EXPECT_FALSE(StockCorrection::check(M::CostChange, input("", "6")));
    EXPECT_EQ(StockCorrection::rightKey(M::CostChange), "N47");
    EXPECT_EQ(StockCorrection::rightKey(M::Correction), "N54");
}

// Both a mismatched warehouse and a deleted row give RowGone, from changeCost and from correct,
// and no log row is left behind.
TEST_F(CorrectionTest, AVanishedOrMovedRowRollsBack) {
    CorrectionInput moved = input("10", "6");
    moved.row.ckmc = "仓库B"; // the listed identity no longer matches
    EXPECT_EQ(StockCorrection::changeCost(db(), moved, "0.00", QDate(2026, 12, 13)), StockCorrection::Result::RowGone);
    EXPECT_EQ(StockCorrection::correct(db(), moved, "0.00"), StockCorrection::Result::RowGone);
    sql::exec(db(), "delete from 库存信息表");
    EXPECT_EQ(StockCorrection::changeCost(db(), input("10", "6"), "0.00", QDate(2026, 12, 13)),
              StockCorrection::Result::RowGone);
    EXPECT_EQ(logRows(), 0);
}

TEST_F(CorrectionTest, CostChangeUsesTheQuantityOnHandNow) {
    // sl becomes 12 after listing, so the new je is 12×6=72 and the log's je is 72−60=12. The
    // quantity text 10 in the input is ignored.
    sql::exec(db(), "update 库存信息表 set sl=12, je=60 where seq=?", {m_seq}); // posted after listing
    StockCorrection::changeCost(db(), input("10", "6"), "0.00", QDate(2026, 12, 13));
    EXPECT_EQ(stockRow(), (QVariantList{12.0, 6.0, 72.0}));
    EXPECT_EQ(sql::scalar(db(), "select je from kctjb").toDouble(), 12);
}

} // namespace
