/*
 * Tests the summary engines in queries directly against an account set: sales ranking, the period
 * summary, the goods-flow ledger, the business history and the stock summary. The Summaries
 * fixture inserts goods, stock and document lines. Each derived fixture seeds one scenario in
 * SetUp, and the tests compare the returned TextGrid cells as formatted text, with the numbers
 * traced in comments. Several tests also check the side tables the engines rewrite (bxb, 物品流向信息表,
 * jylc), that a failing write leaves the previous contents, and that an empty goods code is
 * renamed to seven zeros. The engine suites run the same data on a file and on a PostgreSQL server
 * and expect the same text.
 */
#include "queries/businesshistory.h"
#include "queries/goodsflow.h"
#include "queries/periodsummary.h"
#include "queries/salesranking.h"
#include "queries/stocksummary.h"

#include "common/sql.h"
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <vector>

using namespace queries;

namespace {

// All criteria below use this period. Several fixtures put one line just outside it to show that
// it is left out.
const QDate kFrom(2026, 12, 1);
const QDate kTo(2026, 12, 10);

class Summaries : public ::testing::Test {
protected:
    QSqlDatabase db() const { return m_set.db(); }
    // Adds a goods row with unit 个. rbdj, 0 unless given, is the price the period summary values
    // B's opening at.
    void goods(const QString& bm, const QString& jm, double rbdj = 0) {
        sql::insertRow(db(), "货品信息表", {{"bm", bm}, {"jm", jm}, {"dw", "个"}, {"rbdj", rbdj}});
    }
    // One stock row per warehouse and code. je is passed apart from sl × pjdj, so each is read
    // from its own column.
    void stock(const QString& ckmc, const QString& bm, double sl, double pjdj, double je) {
        sql::insertRow(db(), "库存信息表", {{"ckmc", ckmc}, {"bm", bm}, {"sl", sl}, {"pjdj", pjdj}, {"je", je}});
    }
    // One document line; `table` names the line table, `extra` its own columns.
    void line(const QString& table, const QString& djbh, const QString& rdrq, const QString& bm, double sl, double je,
              QVariantMap extra = {}, const QString& shbz = "已审核") {
        // The stocktake table keys its lines by pdhm and pdrq and keeps quantity and amount in
        // sysl and syje, with no shbz. Every other line table uses djbh, rdrq, sl, je and shbz.
        extra.insert(table == "盘点信息详表" ? "pdhm" : "djbh", djbh);
        extra.insert(table == "盘点信息详表" ? "pdrq" : "rdrq", rdrq);
        extra.insert("bm", bm);
        if (table == "盘点信息详表") {
            extra.insert("sysl", sl);
            extra.insert("syje", je);
        } else {
            extra.insert("sl", sl);
            extra.insert("je", je);
            extra.insert("shbz", shbz);
        }
        sql::insertRow(db(), table, extra);
    }
    // The table name is pasted into the statement, so only the literal names the tests pass belong
    // here.
    int count(const QString& table) const { return sql::scalar(db(), "select count(*) from " + table).toInt(); }
    // The account set db() returns. gtest builds a new fixture for each test, so each test gets
    // its own.
    testsupport::TempAccountSet m_set;
};

// ---- sales ranking ----

class Ranking : public Summaries {
protected:
    void SetUp() override {
        // Rows the ranking must skip sit beside the three it keeps: G5 has no short name, G4 sells
        // but has no goods row, CK6 is before the period and CK7 is unaudited.
        goods("G1", "纸");
        goods("G2", "笔");
        goods("G3", "尺");
        goods("G5", ""); // no short name: not ranked
        goods("", "无编码");
        // G1 has rows but no quantity: cost is the mean pjdj (3); G2 costs 15 over both warehouses, 20 in 仓库A;
        // G3 has no stock row: cost 0.
        stock("仓库A", "G1", 0, 2, 0);
        stock("仓库B", "G1", 0, 4, 0);
        stock("仓库A", "G2", 10, 20, 200);
        stock("仓库B", "G2", 10, 10, 100);
        // Every sale here is in 仓库A inside the period, with the customer and salesman that the
        // other two rankings group by.
        const auto out = [&](const char* djbh, const char* bm, double sl, double je, const char* dwjc,
                             const char* jsr) {
            line("出库信息详表", djbh, "2026-12-05", bm, sl, je, {{"dwjc", dwjc}, {"jsr", jsr}, {"ckmc", "仓库A"}});
        };
        out("CK1", "G1", 10, 100, "客户甲", "张三");
        out("CK2", "G2", 5, 300, "客户甲", "李四");
        out("CK3", "G3", 1, 9, "客户乙", "张三");
        out("CK4", "G4", 1, 50, "", ""); // not in the master
        out("CK5", "G5", 1, 50, "客户丙", "");
        line("出库信息详表", "CK6", "2026-11-01", "G3", 1, 1000, {{"ckmc", "仓库A"}}); // before the period
        line("出库信息详表", "CK7", "2026-12-06", "G3", 1, 1000, {{"ckmc", "仓库A"}}, "未审核");
        // 客户甲 and 客户乙 carry nsr and tel and 客户丙 carries neither, so only the first two rank by
        // customer.
        sql::insertRow(db(), "往来单位信息表", {{"dwjc", "客户甲"}, {"nsr", "王"}, {"tel", "123"}});
        sql::insertRow(db(), "往来单位信息表", {{"dwjc", "客户乙"}, {"nsr", "赵"}});
        sql::insertRow(db(), "往来单位信息表", {{"dwjc", "客户丙"}}); // no contact: not ranked
        sql::insertRow(db(), "员工信息表", {{"ygmc", "张三"}, {"ygbh", "E1"}, {"sj", "139"}});
        sql::insertRow(db(), "员工信息表", {{"ygmc", "李四"}, {"ygbh", "E2"}});
    }
    // Runs a ranking with amounts formatted by the pattern 0.00.
    TextGrid rank(SalesRanking::Mode mode, const SalesRanking::Criteria& c) {
        return SalesRanking::rank(db(), mode, c, "0.00");
    }
    // All goods in the period with no cut: 全部 keeps every ranked row.
    static SalesRanking::Criteria criteria() {
        SalesRanking::Criteria c;
        c.from = kFrom;
        c.to = kTo;
        c.topN = "全部";
        return c;
    }
};

TEST_F(Ranking, ByGoodsWithProfitAtTodaysCostTotalsAndShares) {
    const TextGrid g = rank(SalesRanking::Mode::Goods, criteria());
    EXPECT_EQ(g.captions().mid(0, 4), (QStringList{"排名", "商品编码", "商品名称", "单位"}));
    // Three ranked goods, an empty spacer row and the total.
    ASSERT_EQ(g.rowCount(), 5);
    // G2: profit 300 − 5 × 15 = 225. Its shares are 300 / 409 = 73.35 of sales and 225 / 304 =
    // 74.01 of profit.
    EXPECT_EQ(g.row(0), (QStringList{"1", "G2", "笔", "个", "5", "300.00", "73.35", "225.00", "74.01"}));
    // G1: profit 100 − 10 × 3 = 70. Its shares are 100 / 409 = 24.45 and 70 / 304 = 23.03.
    EXPECT_EQ(g.row(1), (QStringList{"2", "G1", "纸", "个", "10", "100.00", "24.45", "70.00", "23.03"}));
    // G3 has no stock row, so its whole 9 is profit: 9 / 409 = 2.20 and 9 / 304 = 2.96.
    EXPECT_EQ(g.row(2), (QStringList{"3", "G3", "尺", "个", "1", "9.00", "2.20", "9.00", "2.96"}));
    EXPECT_EQ(g.row(3), QStringList(9));
    // The total row sums quantity 16, sales 409 and profit 304, and it leaves both share columns
    // empty.
    EXPECT_EQ(g.row(4), (QStringList{"", "合计", "", "", "16", "409.00", "", "304.00", ""}));
    // bxb keeps the ranked rows only; the empty code got its seven zeros.
    EXPECT_EQ(count("bxb"), 3);
    EXPECT_EQ(sql::scalar(db(), "select count(*) from 货品信息表 where bm='0000000'").toInt(), 1);
}

TEST_F(Ranking, SortsByNumberCutsAfterNAndCostsPerWarehouse) {
    struct Case {
        SalesRanking::Sort sort;
        bool descending;
        QString topN;
        QString warehouse;
        QStringList order;
        QString totalAmount, totalProfit;
    };
    // topN 2 cuts after G1 and G2, so the totals drop to 100 + 300 and 70 + 225. Both 0 and - keep
    // all three goods.
    const QList<Case> cases{
        {SalesRanking::Sort::Amount, false, "全部", "", {"G3", "G1", "G2"}, "409.00", "304.00"}, // 9 before 100
        {SalesRanking::Sort::Quantity, true, "2", "", {"G1", "G2"}, "400.00", "295.00"},
        {SalesRanking::Sort::Profit, true, "0", "", {"G2", "G1", "G3"}, "409.00", "304.00"},
        {SalesRanking::Sort::Profit, true, "-", "仓库A", {"G2", "G1", "G3"}, "409.00", "289.00"}, // G2 costs 20, G1 2
    };
    for (const Case& k : cases) {
        SalesRanking::Criteria c = criteria();
        c.sort = k.sort;
        c.descending = k.descending;
        c.topN = k.topN;
        c.warehouse = k.warehouse;
        const TextGrid g = rank(SalesRanking::Mode::Goods, c);
        QStringList order;
        // The last two rows are the spacer and the total, so r + 2 stops before them.
        for (int r = 0; r + 2 < g.rowCount(); ++r)
            order << g.cell(r, 1);
        EXPECT_EQ(order, k.order) << k.topN.toStdString();
        EXPECT_EQ(g.cell(g.rowCount() - 1, 5), k.totalAmount) << k.topN.toStdString();
        EXPECT_EQ(g.cell(g.rowCount() - 1, 7), k.totalProfit) << k.topN.toStdString();
    }
}

TEST_F(Ranking, CustomersAndSalesmenCostTheirGoods) {
    TextGrid g = rank(SalesRanking::Mode::Customers, criteria());
    // 客户甲: 400 − (10×3 + 5×15); 客户乙: 9; 客户丙 has no contact and the empty key is not ranked.
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.row(0).mid(0, 8), (QStringList{"1", "客户甲", "王", "123", "15", "400.00", "97.80", "295.00"}));
    EXPECT_EQ(g.row(1).mid(0, 4), (QStringList{"2", "客户乙", "赵", ""}));
    // By salesman, 李四 sold only G2. 张三 sold G1 and G3: 10 + 1 = 11 units for 100 + 9 = 109, with
    // profit 70 + 9 = 79.
    g = rank(SalesRanking::Mode::Salesmen, criteria());
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.row(0).mid(0, 8), (QStringList{"1", "李四", "E2", "", "5", "300.00", "73.35", "225.00"}));
    EXPECT_EQ(g.row(1).mid(0, 8), (QStringList{"2", "张三", "E1", "139", "11", "109.00", "26.65", "79.00"}));

    SalesRanking::Criteria c = criteria();
    // Unaudited alone leaves only CK7: one G3 for 1000, which is the whole of the sales share.
    c.audit = AuditFilter::Unaudited;
    g = rank(SalesRanking::Mode::Goods, c);
    EXPECT_EQ(g.row(0).mid(1, 6), (QStringList{"G3", "尺", "个", "1", "1000.00", "100.00"}));
    c.audit = AuditFilter::All;
    // A code that matches nothing gives no rows at all, not even a total, and leaves bxb empty.
    c.code = "没有";
    EXPECT_EQ(rank(SalesRanking::Mode::Goods, c).rowCount(), 0);
    EXPECT_EQ(count("bxb"), 0);
}

TEST_F(Ranking, TotalProfitZeroLeavesSharesEmpty) {
    sql::exec(db(), "delete from 出库信息详表");
    line("出库信息详表", "CK1", "2026-12-05", "G3", 1, 5, {{"ckmc", "仓库A"}});
    stock("仓库A", "G3", 1, 5, 5);
    const TextGrid g = rank(SalesRanking::Mode::Goods, criteria());
    // The sale is at its cost, 5 − 1 × 5 = 0. The profit cell is empty, and with a total profit of
    // zero no share is worked out.
    EXPECT_EQ(g.row(0), (QStringList{"1", "G3", "尺", "个", "1", "5.00", "100.00", "", ""}));
}

TEST_F(Ranking, StatementsDoNotGrowWithTheGoods) {
    // Counts the statements of one goods ranking, one customer ranking and one period summary
    // together.
    const auto statements = [&] {
        const qint64 before = sql::statementCount();
        rank(SalesRanking::Mode::Goods, criteria());
        rank(SalesRanking::Mode::Customers, criteria());
        PeriodSummary::Criteria p;
        p.from = kFrom;
        p.to = kTo;
        PeriodSummary::summarize(db(), p, "0.00");
        return sql::statementCount() - before;
    };
    const qint64 few = statements();
    sql::Transaction tx(db());
    // Adds three hundred more goods, each with stock, a sale and a receipt in the period, inside
    // one transaction.
    for (int i = 0; i < 300; ++i) {
        const QString bm = QString("M%1").arg(i, 3, 10, QChar('0'));
        goods(bm, "名" + bm);
        stock("仓库A", bm, 2, 1, 2);
        line("出库信息详表", "CKM" + bm, "2026-12-04", bm, 1, 3, {{"dwjc", "客户甲"}, {"ckmc", "仓库A"}});
        line("入库信息详表", "RKM" + bm, "2026-12-04", bm, 1, 1, {{"ckmc", "仓库A"}});
    }
    tx.commit();
    // The count is the same after them, so no statement is issued per goods row.
    EXPECT_EQ(statements(), few);
}

TEST_F(Ranking, AFailingRunKeepsTheLastRanking) {
    // The first run leaves three rows in bxb and renames the empty code to seven zeros.
    rank(SalesRanking::Mode::Goods, criteria());
    // The trigger aborts the next run when it writes G3's row. A fresh empty-code goods row is
    // added before that run.
    sql::exec(db(),
              "create trigger bad before insert on bxb when new.xm1='G3' begin select raise(abort, '写入失败'); end");
    sql::exec(db(), "insert into 货品信息表(bm, jm) values('', '又一个')");
    EXPECT_THROW(rank(SalesRanking::Mode::Goods, criteria()), sql::Error);
    // bxb keeps the first run's three rows, and the new empty code stays empty, so the rename was
    // undone along with the failed run.
    EXPECT_EQ(count("bxb"), 3);
    EXPECT_EQ(sql::scalar(db(), "select count(*) from 货品信息表 where bm=''").toInt(), 1);
}

TEST_F(Ranking, StagingRowsEndWithThePeriod) {
    const TextGrid g = rank(SalesRanking::Mode::Goods, criteria());
    const QList<QStringList> rows = SalesRanking::stagingRows(g, kFrom, kTo);
    ASSERT_EQ(rows.size(), 1 + 5 + 1);
    EXPECT_EQ(rows.first(), SalesRanking::captions(SalesRanking::Mode::Goods));
    // Captions first, then the five grid rows, then the period in columns 1 to 3 after an empty
    // first cell.
    EXPECT_EQ(rows.last(), (QStringList{"", "日期从", "2026-12-01", "   到2026-12-10"}));
}

// ---- in-out-stock period summary ----

class Period : public Summaries {
protected:
    void SetUp() override {
        goods("A", "名A");
        goods("B", "名B", 2.5);
        goods("F", "名F");
        // A has stock 10 and moves in the period. B has nothing in stock but an issue. F has stock
        // only.
        stock("仓库A", "A", 10, 10.5, 105);
        stock("仓库A", "B", 0, 0, 0);
        stock("仓库A", "F", 5, 10, 50);
        stock("仓库A", "00000000000", 7, 1, 7); // eleven zeros: never summed
        line("入库信息详表", "RK1", "2026-12-05", "A", 4, 40, {{"ckmc", "仓库A"}});
        line("出库信息详表", "CK1", "2026-12-03", "A", 2, 30, {{"ckmc", "仓库A"}});
        line("出库信息详表", "CK2", "2026-12-02", "B", 3, 15, {{"ckmc", "仓库A"}});
        // C and D are unaudited: C has only an issue, D only a receipt.
        line("出库信息详表", "CK3", "2026-12-04", "C", 1, 5, {{"ckmc", "仓库A"}}, "未审核");
        line("入库信息详表", "RK2", "2026-12-04", "D", 1, 5, {{"ckmc", "仓库A"}}, "未审核");
    }
    // Audited lines by default. only keeps goods with a line in the period.
    PeriodSummary::Criteria criteria(AuditFilter audit = AuditFilter::Audited, bool only = false) const {
        PeriodSummary::Criteria c;
        c.from = kFrom;
        c.to = kTo;
        c.audit = audit;
        c.onlyWithBusiness = only;
        return c;
    }
    // The first column of every row, spacer and total included.
    static QStringList codes(const TextGrid& g) {
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r)
            out << g.cell(r, 0);
        return out;
    }
};

TEST_F(Period, OpeningAndClosingBranches) {
    const TextGrid g = PeriodSummary::summarize(db(), criteria(), "0.00");
    ASSERT_EQ(g.rowCount(), 5);
    // A: opening from the stock's cost; B: zero stock, opening at its in price; F: stock only.
    EXPECT_EQ(g.row(0), (QStringList{"A", "名A", "8", "86.00", "4", "40.00", "2", "30.00", "10", "96.00"}));
    // B opens with its issue of 3, valued at its rbdj: 3 × 2.5 = 7.50. Nothing was received.
    EXPECT_EQ(g.row(1), (QStringList{"B", "名B", "3", "7.50", "", "", "3", "15.00", "0", "0.00"}));
    EXPECT_EQ(g.row(2), (QStringList{"F", "名F", "5", "50.00", "", "", "", "", "5", "50.00"}));
    EXPECT_EQ(g.row(3), QStringList(10));
    // Opening totals are 8 + 3 + 5 = 16 at 86 + 7.50 + 50 = 143.50. Closing totals are 15 at 96 +
    // 0 + 50 = 146.
    EXPECT_EQ(g.row(4), (QStringList{"合计", "", "16", "143.50", "4", "40.00", "5", "45.00", "15", "146.00"}));
}

TEST_F(Period, AuditChoiceOnlyWithBusinessAndEmptyResults) {
    // 全部: the unaudited goods-out adds C with a negative closing; D's goods-in alone never adds a row.
    TextGrid g = PeriodSummary::summarize(db(), criteria(AuditFilter::All), "0.00");
    EXPECT_EQ(codes(g), (QStringList{"A", "B", "F", "C", "", "合计"}));
    EXPECT_EQ(g.row(3), (QStringList{"C", "", "", "", "", "", "1", "5.00", "-1", "-5.00"}));
    // Keeping only goods with business drops F, which has stock but no line.
    g = PeriodSummary::summarize(db(), criteria(AuditFilter::Audited, true), "0.00");
    EXPECT_EQ(codes(g), (QStringList{"A", "B", "", "合计"}));

    PeriodSummary::Criteria c = criteria(AuditFilter::Audited, true);
    c.code = "没有";
    // With only goods with business kept, a code that matches nothing gives no rows.
    EXPECT_EQ(PeriodSummary::summarize(db(), c, "0.00").rowCount(), 0);
    c.onlyWithBusiness = false;
    // Without that filter the same code still gives the spacer and a total with a closing of 0.
    g = PeriodSummary::summarize(db(), c, "0.00");
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.row(1), (QStringList{"合计", "", "", "", "", "", "", "", "0", "0.00"}));
}

TEST_F(Period, MovementsMergeAndRoundAtEachStore) {
    sql::exec(db(), "delete from 出库信息详表");
    sql::exec(db(), "delete from 入库信息详表");
    // Goods out and loss each 1.04: stored 1.0, then 1.0 + 1.04 stored 2.0 (not 2.1).
    line("出库信息详表", "CK1", "2026-12-03", "e", 1, 1.04, {{"ckmc", "仓库A"}});
    line("损耗信息详表", "SH1", "2026-12-03", "E", 1, 1.04, {{"ckmc", "仓库A"}});
    // A transfer without a warehouse counts in and out; a stocktake shortfall lowers in.
    line("调库信息详表", "TK1", "2026-12-04", "F", 2, 20, {{"chck", "仓库A"}, {"shck", "仓库B"}});
    line("盘点信息详表", "PD1", "2026-12-04", "F", -1, -10, {{"ckmc", "仓库A"}});
    PeriodSummary::Criteria c = criteria(AuditFilter::Audited, true);
    // Formatted to one decimal place.
    TextGrid g = PeriodSummary::summarize(db(), c, "0.0");
    EXPECT_EQ(codes(g), (QStringList{"e", "F", "", "合计"})); // one row for e and E
    EXPECT_EQ(g.row(0).mid(6, 2), (QStringList{"2", "2.0"}));
    // For F, the transfer's 2 and 20 received, less the stocktake shortfall of 1 and 10, leave 1
    // and 10 received. The transfer's issuing side gives 2 and 20 out.
    EXPECT_EQ(g.row(1).mid(4, 4), (QStringList{"1", "10.0", "2", "20.0"}));
    // For 仓库B only the transfer's receiving side counts. The stocktake and the issuing side belong
    // to 仓库A.
    c.warehouse = "仓库B";
    g = PeriodSummary::summarize(db(), c, "0.0");
    EXPECT_EQ(codes(g), (QStringList{"F", "", "合计"}));
    EXPECT_EQ(g.row(0).mid(4, 4), (QStringList{"2", "20.0", "", ""}));
}

TEST_F(Period, PrintRowsInTheirColumns) {
    const TextGrid g = PeriodSummary::summarize(db(), criteria(), "0.00");
    // Cut to the first three columns: the captions, the five grid rows, the period row and a last
    // empty row.
    const QList<QStringList> rows = PeriodSummary::stagingRows(g, 3, kFrom, kTo);
    ASSERT_EQ(rows.size(), 1 + 5 + 2);
    EXPECT_EQ(rows.first(), (QStringList{"商品编码", "商品名称", "上期数量"}));
    EXPECT_EQ(rows.at(rows.size() - 2), (QStringList{"日期从", "2026-12-01", "   到2026-12-10"}));
    EXPECT_EQ(rows.last(), (QStringList{"", "", ""}));
}

// ---- goods-flow ledger ----

class Ledger : public Summaries {
protected:
    void SetUp() override {
        // G's only stock row: 10 in 仓库A at 5.
        stock("仓库A", "G", 10, 5, 50);
        line("入库信息详表", "RK1", "2026-12-02", "G", 4, 24, {{"ckmc", "仓库A"}, {"jhdj", 6}, {"djlx", "采购入库"}},
             "未审核");
        line("出库信息详表", "CK1", "2026-12-03", "G", 3, 27, {{"ckmc", "仓库A"}, {"chdj", 9}});
        line("调库信息详表", "TK1", "2026-12-04", "G", 2, 10, {{"chck", "仓库A"}, {"shck", "仓库B"}, {"jhdj", 5}});
        line("出库信息详表", "CK2", "2026-12-05", "G", 9, 90, {{"ckmc", "仓库B"}, {"chdj", 10}});
        line("出库信息详表", "CK3", "2026-12-06", "G", 1, 10, {{"ckmc", "仓库B"}, {"chdj", 10}});
        // RK9 lies after the period and RKX is another code. RK9 still counts when the stock is
        // undone back to the opening.
        line("入库信息详表", "RK9", "2026-12-20", "G", 1, 7, {{"ckmc", "仓库A"}, {"jhdj", 7}});
        line("入库信息详表", "RKX", "2026-12-02", "H", 1, 7, {{"ckmc", "仓库A"}, {"jhdj", 7}});
    }
    GoodsFlowLedger::Criteria criteria(const QString& warehouse = {}) const {
        // The code, name and unit given here are written into every ledger row, as the checks on
        // bm and jm below show.
        return {kFrom, kTo, "G", "名G", "个", "3", warehouse};
    }
    // The ledger as the window's print commands read it back.
    QList<QSqlRecord> written() const { return sql::rows(db(), "select * from 物品流向信息表 order by seq"); }
};

TEST_F(Ledger, RunningBalanceOnTheRoundedPrice) {
    const TextGrid g = GoodsFlowLedger::build(db(), criteria());
    // The opening row, RK1, CK1, TK1 as two rows, CK2 and CK3.
    ASSERT_EQ(g.rowCount(), 7);
    // Since the start: in 4 + 2 + 1, out 3 + 2 + 9 + 1; opening 10 − 7 + 15 = 18 at the first stock row's price.
    EXPECT_EQ(g.row(0),
              (QStringList{"2026-12-01", "", "", "", "上期结余", "", "", "", "", "", "", "18", "5.00", "90.00"}));
    // RK1 is unaudited yet listed. The balance takes it in at cost: 18 + 4 = 22 for 90 + 24 = 114,
    // priced 114 / 22 = 5.18.
    EXPECT_EQ(g.row(1), (QStringList{"2026-12-02", "RK1", "采购入库", "仓库A", "", "4", "6", "24.00", "", "", "", "22",
                                     "5.18", "114"}));
    // The issue takes 3 × 5.18, not 3 × 114/22.
    EXPECT_EQ(g.row(2).mid(8), (QStringList{"3", "9", "27.00", "19", "5.18", "98.46"}));
    // A transfer without a warehouse: out under the issuing warehouse first, then in under the receiving one.
    EXPECT_EQ(g.row(3).mid(1, 10), (QStringList{"TK1", "", "仓库A", "", "", "", "", "2", "5", "10.00"}));
    EXPECT_EQ(g.row(4).mid(1, 7), (QStringList{"TK1", "", "仓库B", "", "2", "5", "10.00"}));
    // Out 2 at 5.18: 98.46 − 10.36 = 88.1 for 17.
    EXPECT_EQ(g.row(3).mid(11), (QStringList{"17", "5.18", "88.1"}));
    // In 2 for 10.00: 98.1 for 19, priced 98.1 / 19 = 5.16.
    EXPECT_EQ(g.row(4).mid(11), (QStringList{"19", "5.16", "98.1"}));
    // CK2 takes 9 × 5.16 = 46.44, leaving 51.66 for 10, priced 5.17. CK3 then takes 5.17, leaving
    // 46.49 for 9.
    EXPECT_EQ(g.row(5).mid(11), (QStringList{"10", "5.17", "51.66"}));
    EXPECT_EQ(g.row(6).mid(11), (QStringList{"9", "5.17", "46.49"}));

    // Written back in grid order; empty number cells are NULL.
    const QList<QSqlRecord> rows = written();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows.at(0).value("zy").toString(), "上期结余");
    EXPECT_EQ(rows.at(0).value("rdrq").toString(), "2026-12-01");
    EXPECT_TRUE(rows.at(0).value("rksl").isNull());
    EXPECT_EQ(rows.at(0).value("kcje").toDouble(), 90);
    EXPECT_EQ(rows.at(3).value("ckmc").toString(), "仓库A");
    EXPECT_EQ(rows.at(6).value("bm").toString(), "G");
    EXPECT_EQ(rows.at(6).value("jm").toString(), "名G");
}

TEST_F(Ledger, ZeroBalanceAndOneWarehouse) {
    // Only 仓库B: the transfer's receiving row and the two issues from it.
    GoodsFlowLedger::Criteria c = criteria("仓库B");
    TextGrid g = GoodsFlowLedger::build(db(), c);
    // No stock row in 仓库B: the in price; opening 0 − 2 + 10.
    EXPECT_EQ(g.row(0).mid(11), (QStringList{"8", "3.00", "24.00"}));
    ASSERT_EQ(g.rowCount(), 4);
    // TK1 brings 2 for 10.00: 34 for 10, priced 3.40. CK2 then takes 9 × 3.40 = 30.6, leaving 3.4
    // for 1.
    EXPECT_EQ(g.row(1).mid(11), (QStringList{"10", "3.40", "34"}));
    EXPECT_EQ(g.row(2).mid(11), (QStringList{"1", "3.40", "3.4"}));
    EXPECT_EQ(g.row(3).mid(11), (QStringList{"", "", ""})); // a zero balance shows empty
    // An end date before the start date: only the opening row, from every line since the start.
    c.to = kFrom.addDays(-1);
    g = GoodsFlowLedger::build(db(), c);
    ASSERT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.row(0).mid(11), (QStringList{"8", "3.00", "24.00"}));
}

TEST_F(Ledger, AnIssueAfterAZeroBalanceTakesNoValue) {
    // Z has no stock row, so its opening is 0 − 4 + 4, with RZ2 after the period counted.
    line("入库信息详表", "RZ1", "2026-12-02", "Z", 3, 10, {{"ckmc", "仓库A"}, {"jhdj", 3.333}});
    line("出库信息详表", "CZ1", "2026-12-03", "Z", 3, 12, {{"ckmc", "仓库A"}, {"chdj", 4}});
    line("出库信息详表", "CZ2", "2026-12-04", "Z", 1, 4, {{"ckmc", "仓库A"}, {"chdj", 4}});
    line("入库信息详表", "RZ2", "2026-12-20", "Z", 1, 7, {{"ckmc", "仓库A"}, {"jhdj", 7}});
    const TextGrid g = GoodsFlowLedger::build(db(), {kFrom, kTo, "Z", "", "", "3", ""});
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.row(0).mid(11), (QStringList{"0", "3.00", "0.00"})); // the opening row keeps its zeros
    // RZ1 brings 3 for 10, priced 10 / 3 = 3.33.
    EXPECT_EQ(g.row(1).mid(11), (QStringList{"3", "3.33", "10"}));
    // Balance 0 at a rounded price leaves a cent behind; the next issue does not move it.
    EXPECT_EQ(g.row(2).mid(11, 2), (QStringList{"", ""}));
    // 3 × 3.33 = 9.99 leaves 0.01 of the 10 with no quantity.
    EXPECT_NEAR(g.cell(2, 13).toDouble(), 0.01, 1e-9);
    // CZ2 takes no value. A quantity of −1 with the 0.01 still there reads a price of 0.01 / −1 =
    // −0.01.
    EXPECT_EQ(g.row(3).mid(11, 2), (QStringList{"-1", "-0.01"}));
    EXPECT_EQ(g.cell(3, 13), g.cell(2, 13));
}

// A balance is the decimal sum of the amounts: 2.93 + 2.3 − 5 × 0.87 reads 0.88, not 0.880000000000001.
TEST_F(Ledger, BalancesAreDecimalSums) {
    stock("仓库A", "X", 1, 2.93, 2.93);
    line("入库信息详表", "RX1", "2026-12-02", "X", 5, 2.3, {{"ckmc", "仓库A"}, {"jhdj", 0.46}});
    line("出库信息详表", "CX1", "2026-12-03", "X", 5, 5, {{"ckmc", "仓库A"}, {"chdj", 1}});
    const TextGrid g = GoodsFlowLedger::build(db(), {kFrom, kTo, "X", "", "", "3", ""});
    ASSERT_EQ(g.rowCount(), 3);
    // 2.93 + 2.3 = 5.23 for 1 + 5 = 6, priced 5.23 / 6 = 0.87.
    EXPECT_EQ(g.row(1).mid(11), (QStringList{"6", "0.87", "5.23"}));
    EXPECT_EQ(g.row(2).mid(11), (QStringList{"1", "0.88", "0.88"}));
}

TEST_F(Ledger, AFailingRunKeepsTheLastLedger) {
    GoodsFlowLedger::build(db(), criteria());
    // The trigger is added after the first run, so only the 仓库B run reaches it, at CK3's row.
    sql::exec(db(), "create trigger bad before insert on 物品流向信息表 when new.djbh='CK3' "
                    "begin select raise(abort, '写入失败'); end");
    EXPECT_THROW(GoodsFlowLedger::build(db(), criteria("仓库B")), sql::Error);
    const QList<QSqlRecord> kept = written();
    ASSERT_EQ(kept.size(), 7);
    // The first run's seven rows stay, its opening of 18 included.
    EXPECT_EQ(kept.first().value("kcsl").toDouble(), 18);
}

// ---- business history ----

class History : public Summaries {
protected:
    void SetUp() override {
        // Writes a document header. dwjc is left out when empty, so TK1 and SH1 have none.
        const auto header = [&](const char* table, const char* djbh, const char* rdrq, double hjje, const char* djlx,
                                const char* dwjc, const char* shbz = "已审核") {
            QVariantMap v{{"djbh", djbh}, {"rdrq", rdrq}, {"hjje", hjje}, {"djlx", djlx}, {"shbz", shbz}};
            if (*dwjc)
                v.insert("dwjc", dwjc);
            sql::insertRow(db(), table, v);
        };
        header("入库信息表", "RK1", "2026-12-02", 100, "采购入库", "甲");
        header("入库信息表", "RK2", "2026-12-02", 20.5, "采购入库", "甲");
        header("出库信息表", "CK1", "2026-12-01", 0, "销售出库", "乙");
        header("出库信息表", "CK2", "2026-12-11", 7, "销售出库", "乙"); // after the period
        header("调库信息表", "TK1", "2026-12-03", 50, "货品调库", "");
        header("损耗信息表", "SH1", "2026-12-03", 5, "货品损耗", "", "未审核");
        // 两用 is both an in type and an out type.
        sql::insertRow(db(), "入库单据类型表", {{"rkdj", "采购入库"}});
        sql::insertRow(db(), "入库单据类型表", {{"rkdj", "两用"}});
        sql::insertRow(db(), "出库单据类型表", {{"ckdj", "销售出库"}});
        sql::insertRow(db(), "出库单据类型表", {{"ckdj", "两用"}});
        // An empty-code goods row for the seven-zero rename to act on.
        goods("", "无编码");
    }
    // Gathers the period's headers with amounts formatted by the pattern 0.00.
    BusinessHistory::Result gather(AuditFilter audit, const QString& type = {}, const QString& partner = {}) {
        return BusinessHistory::gather(db(), {kFrom, kTo, audit, type, partner}, "0.00");
    }
    static QStringList numbers(const TextGrid& g) {
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r)
            out << g.cell(r, 0);
        return out;
    }
};

TEST_F(History, OrderTotalAndBlanking) {
    const BusinessHistory::Result r = gather(AuditFilter::Audited);
    // Audited headers in the period, by date. CK2 falls after the period and SH1 is unaudited.
    EXPECT_EQ(numbers(r.grid), (QStringList{"CK1", "RK2", "RK1", "TK1", "", "合计"}));
    // CK1's amount of 0 is shown empty.
    EXPECT_EQ(r.grid.row(0), (QStringList{"CK1", "乙", "销售出库", "", "2026-12-01"}));
    EXPECT_EQ(r.grid.row(1), (QStringList{"RK2", "甲", "采购入库", "20.50", "2026-12-02"}));
    // 100 + 20.50 + 0 + 50 = 170.50.
    EXPECT_EQ(r.grid.row(5), (QStringList{"合计", "", "", "170.50", ""}));
    EXPECT_EQ(r.total, "170.50");
    // jylc holds the four listed documents.
    EXPECT_EQ(count("jylc"), 4);
    EXPECT_EQ(sql::scalar(db(), "select count(*) from 货品信息表 where bm='0000000'").toInt(), 1);
}

// The total under the documents is their amounts' exact sum rounded once: nine of 99999999999999.9 total
// 899999999999999.10.
TEST_F(History, TheTotalIsTheExactSumOfTheAmounts) {
    sql::exec(db(), "DELETE FROM 入库信息表");
    for (int i = 1; i <= 9; ++i)
        sql::insertRow(db(), "入库信息表",
                       {{"djbh", QString("RK%1").arg(i)},
                        {"rdrq", "2026-12-02"},
                        {"hjje", 99999999999999.9},
                        {"djlx", "采购入库"},
                        {"shbz", "已审核"}});
    sql::exec(db(), "DELETE FROM 出库信息表");
    sql::exec(db(), "DELETE FROM 调库信息表");
    sql::exec(db(), "DELETE FROM 损耗信息表");
    const BusinessHistory::Result r = gather(AuditFilter::Audited);
    EXPECT_EQ(r.grid.row(0).value(3), "99999999999999.90");
    EXPECT_EQ(r.total, "899999999999999.10");
    EXPECT_EQ(r.grid.row(r.grid.rowCount() - 1), (QStringList{"合计", "", "", "899999999999999.10", ""}));
}

TEST_F(History, Filters) {
    struct Case {
        AuditFilter audit;
        QString type, partner;
        QStringList listed;
    };
    const QList<Case> cases{
        {AuditFilter::All, "", "", {"CK1", "RK2", "RK1", "TK1", "SH1", "", "合计"}},
        {AuditFilter::Unaudited, "", "", {"SH1", "", "合计"}},
        {AuditFilter::All, "", "甲", {"RK2", "RK1", "", "合计"}},
        {AuditFilter::All, "货品调库", "", {"TK1", "", "合计"}},
        {AuditFilter::All, "货品损耗", "甲", {"", "合计"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(numbers(gather(k.audit, k.type, k.partner).grid), k.listed) << k.type.toStdString();
    BusinessHistory::Criteria later;
    later.from = kTo.addDays(5);
    later.to = kTo.addDays(6);
    // In a period with no documents, the total row's amount is empty while total reads 0.00.
    const BusinessHistory::Result none = BusinessHistory::gather(db(), later, "0.00");
    EXPECT_EQ(none.grid.row(1), (QStringList{"合计", "", "", "", ""}));
    EXPECT_EQ(none.total, "0.00");
}

TEST_F(History, TypesAndTheirWindows) {
    // Loss and transfer types come first, then the in types, then the out types, with 两用 once from
    // each table.
    EXPECT_EQ(BusinessHistory::types(db()),
              (QStringList{"货品损耗", "货品调库", "采购入库", "两用", "销售出库", "两用"}));
    // 两用 maps to Tform_hprk although it is also an out type.
    EXPECT_EQ(BusinessHistory::openerFor(db(), "两用").window, "Tform_hprk");
    EXPECT_EQ(BusinessHistory::openerFor(db(), "销售出库").caption, "出库单查询详细");
    EXPECT_EQ(BusinessHistory::openerFor(db(), "货品损耗").window, "Tform_hpsh");
    EXPECT_EQ(BusinessHistory::openerFor(db(), "货品调库").window, "Tform_hptk");
}

TEST_F(History, AFailingRunKeepsTheLastList) {
    gather(AuditFilter::Audited);
    sql::exec(
        db(),
        "create trigger bad before insert on jylc when new.djbh='TK1' begin select raise(abort, '写入失败'); end");
    EXPECT_THROW(gather(AuditFilter::All), sql::Error);
    // The audited run's four rows remain.
    EXPECT_EQ(count("jylc"), 4);
}

} // namespace

// ---- both engines ----

namespace {

class SummariesOnEngine : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // false runs on a temporary file set. true needs a PostgreSQL server: the test is skipped
        // with the reason when none is found, and otherwise the account schema is created in a
        // fresh database.
        if (!GetParam()) {
            m_file = std::make_unique<testsupport::TempAccountSet>();
            m_db = m_file->db();
        } else {
            QString why;
            auto server = testsupport::PgServer::get(&why);
            if (!server)
                GTEST_SKIP() << why.toStdString();
            m_pg = std::make_unique<testsupport::PgDatabase>(*server, testsupport::uniqueDatabaseName("summaries"));
            m_db = m_pg->db();
            datagen::createSchema(m_db, schema::Database::AccountSet);
        }
        // One goods row with stock 8 at 5, plus a receipt, a sale and a transfer in the period,
        // and headers for the history.
        sql::insertRow(m_db, "货品信息表", {{"bm", "G1"}, {"jm", "纸"}, {"dw", "包"}, {"rbdj", 2}});
        // The empty code that the ranking renames.
        sql::insertRow(m_db, "货品信息表", {{"bm", ""}, {"jm", "无编码"}});
        sql::insertRow(m_db, "库存信息表", {{"ckmc", "仓库A"}, {"bm", "G1"}, {"sl", 8}, {"pjdj", 5}, {"je", 40}});
        const auto line = [&](const char* table, const char* djbh, const char* rdrq, double sl, double je,
                              QVariantMap v) {
            v.insert({{"djbh", djbh}, {"rdrq", rdrq}, {"bm", "G1"}, {"sl", sl}, {"je", je}, {"shbz", "已审核"}});
            sql::insertRow(m_db, table, v);
        };
        line("入库信息详表", "RK1", "2026-12-02", 4, 20, {{"ckmc", "仓库A"}, {"jhdj", 5}});
        line("出库信息详表", "CK1", "2026-12-03", 2, 16, {{"ckmc", "仓库A"}, {"chdj", 8}, {"dwjc", "客户"}});
        line("调库信息详表", "TK1", "2026-12-04", 1, 5, {{"chck", "仓库A"}, {"shck", "仓库B"}, {"jhdj", 5}});
        sql::insertRow(m_db, "出库信息表",
                       {{"djbh", "CK1"},
                        {"rdrq", "2026-12-03"},
                        {"hjje", 16},
                        {"djlx", "销售出库"},
                        {"dwjc", "客户"},
                        {"shbz", "已审核"}});
        sql::insertRow(
            m_db, "调库信息表",
            {{"djbh", "TK1"}, {"rdrq", "2026-12-04"}, {"hjje", 5}, {"djlx", "货品调库"}, {"shbz", "已审核"}});
    }
    std::unique_ptr<testsupport::TempAccountSet> m_file;
    std::unique_ptr<testsupport::PgDatabase> m_pg;
    QSqlDatabase m_db;
};

TEST_P(SummariesOnEngine, SameResultsOnBothEngines) {
    SalesRanking::Criteria r;
    r.from = kFrom;
    r.to = kTo;
    r.topN = "全部";
    TextGrid g = SalesRanking::rank(m_db, SalesRanking::Mode::Goods, r, "0.00");
    ASSERT_EQ(g.rowCount(), 3);
    // 2 sold for 16 at cost 5 gives 16 − 10 = 6. It is the only row, so both shares are 100.
    EXPECT_EQ(g.row(0), (QStringList{"1", "G1", "纸", "包", "2", "16.00", "100.00", "6.00", "100.00"}));
    EXPECT_EQ(sql::scalar(m_db, "select count(*) from 货品信息表 where bm='0000000'").toInt(), 1);

    PeriodSummary::Criteria p;
    p.from = kFrom;
    p.to = kTo;
    g = PeriodSummary::summarize(m_db, p, "0.00");
    // Opening 8 + 2 + 1 − 4 − 1 = 6 at (3 + 8) × 5 − 25.
    EXPECT_EQ(g.row(0), (QStringList{"G1", "纸", "6", "30.00", "5", "25.00", "3", "21.00", "8", "34.00"}));

    g = GoodsFlowLedger::build(m_db, {kFrom, kTo, "G1", "纸", "包", "2", ""});
    ASSERT_EQ(g.rowCount(), 5);
    // The ledger opens with 6 at the stock's 5.00. After RK1, CK1 and TK1's two rows the balance
    // is back to the stock row's 8 and 40.
    EXPECT_EQ(g.row(0).mid(11), (QStringList{"6", "5.00", "30.00"}));
    EXPECT_EQ(g.row(4).mid(11), (QStringList{"8", "5.00", "40"}));
    // The first written ledger row carries kFrom.
    EXPECT_EQ(sql::scalar(m_db, "select rdrq from 物品流向信息表 order by seq").toString(), "2026-12-01");

    const BusinessHistory::Result h = BusinessHistory::gather(m_db, {kFrom, kTo, AuditFilter::Audited, {}, {}}, "0.00");
    EXPECT_EQ(h.grid.row(0), (QStringList{"CK1", "客户", "销售出库", "16.00", "2026-12-03"}));
    EXPECT_EQ(h.grid.row(1).mid(0, 2), (QStringList{"TK1", ""}));
    // 16 + 5 = 21. TK1 has no partner.
    EXPECT_EQ(h.total, "21.00");
}

// Quantities typed with one decimal add up to what they read, whatever order the rows come in: 8719.2 and twelve
// tenths are 8720.4 in every summary, where adding the tenths one by one onto 8719.2 gives 8720.40000000001.
TEST_P(SummariesOnEngine, DecimalSumsDoNotDependOnTheOrderOfTheRows) {
    sql::insertRow(m_db, "货品信息表", {{"bm", "G2"}, {"jm", "笔"}, {"dw", "支"}, {"rbdj", 1}});
    sql::insertRow(m_db, "往来单位信息表", {{"dwjc", "客户丙"}, {"nsr", "赵六"}, {"tel", "4"}});
    // Finds the row whose keyColumn holds key. A missing row returns text that fails the
    // comparison with a visible reason.
    const auto cell = [](const TextGrid& g, const QString& key, int keyColumn, int column) {
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.row(r).value(keyColumn) == key)
                return g.row(r).value(column);
        return QStringLiteral("<no row>");
    };
    for (const bool tenthsFirst : {false, true}) {
        SCOPED_TRACE(tenthsFirst ? "tenths first" : "8719.2 first");
        // G2's rows from the previous order are removed first.
        for (const char* table : {"入库信息详表", "出库信息详表", "库存信息表"})
            sql::run(m_db, QStringLiteral("delete from %1 where bm='G2'").arg(QString::fromUtf8(table)));
        std::vector<double> quantities(12, 0.1);
        // Twelve 0.1 values, with 8719.2 put before or after them.
        quantities.insert(tenthsFirst ? quantities.end() : quantities.begin(), 8719.2);
        int n = 0;
        for (const double q : quantities) {
            const QString number = QString::number(++n);
            // Each quantity goes in as an audited receipt and an audited issue to 客户丙 in 仓库A, and
            // also as a stock row.
            for (const char* table : {"入库信息详表", "出库信息详表"})
                sql::insertRow(m_db, QString::fromUtf8(table),
                               {{"djbh", "Q" + number},
                                {"rdrq", "2026-12-05"},
                                {"bm", "G2"},
                                {"sl", q},
                                {"je", 1},
                                {"shbz", "已审核"},
                                {"ckmc", "仓库A"},
                                {"dwjc", "客户丙"}});
            sql::insertRow(m_db, "库存信息表", {{"ckmc", "仓库A"}, {"bm", "G2"}, {"sl", q}, {"pjdj", 1}, {"je", 1}});
        }

        SalesRanking::Criteria r;
        r.from = kFrom;
        r.to = kTo;
        r.topN = "全部";
        // Column 4 is the quantity, for the customer and for the goods.
        EXPECT_EQ(cell(SalesRanking::rank(m_db, SalesRanking::Mode::Customers, r, "0.00"), "客户丙", 1, 4), "8720.4");
        EXPECT_EQ(cell(SalesRanking::rank(m_db, SalesRanking::Mode::Goods, r, "0.00"), "G2", 1, 4), "8720.4");

        PeriodSummary::Criteria p;
        p.from = kFrom;
        p.to = kTo;
        const TextGrid period = PeriodSummary::summarize(m_db, p, "0.00");
        // The closing is the stock, 8720.4. The opening undoes 8720.4 in and 8720.4 out, which
        // gives 8720.4 again.
        for (const int column : {2, 4, 6, 8}) // opening, in, out and closing
            EXPECT_EQ(cell(period, "G2", 0, column), "8720.4") << column;

        EXPECT_EQ(cell(StockSummary::summarize(m_db, StockSummary::Mode::ByGoods, {}, "0.00"), "G2", 0, 3), "8720.4");
    }
}

// The same set on a file and on a server gives the same grids, whatever the server sums itself: codes told apart
// by case only, lines of either audit state, a transfer between two warehouses, a stock row without a warehouse.
TEST(SummariesOnBothEngines, TheServerSumsWhatTheFileSums) {
    QString why;
    const auto server = testsupport::PgServer::get(&why);
    if (!server)
        GTEST_SKIP() << why.toStdString();
    // The same rows go into a file set and a server database.
    testsupport::TempAccountSet file;
    testsupport::PgDatabase pg(*server, testsupport::uniqueDatabaseName("summaries"));
    datagen::createSchema(pg.db(), schema::Database::AccountSet);
    for (const QSqlDatabase& db : {file.db(), pg.db()}) {
        sql::insertRow(db, "货品信息表", {{"bm", "G1"}, {"jm", "纸"}, {"dw", "包"}, {"rbdj", 2}});
        sql::insertRow(db, "货品信息表", {{"bm", "a2"}, {"jm", "笔"}, {"dw", "支"}, {"rbdj", 3}});
        sql::insertRow(db, "往来单位信息表", {{"dwjc", "客户甲"}, {"nsr", "张三"}, {"tel", "1"}});
        sql::insertRow(db, "往来单位信息表", {{"dwjc", "客户乙"}, {"nsr", "李四"}, {"tel", "2"}});
        sql::insertRow(db, "员工信息表", {{"ygmc", "王五"}, {"ygbh", "E1"}, {"sj", "3"}});
        sql::insertRow(db, "仓库信息表", {{"ckmc", "仓库A"}, {"ckdz", "东"}, {"bz", "甲"}});
        sql::insertRow(db, "仓库信息表", {{"ckmc", "仓库B"}, {"ckdz", "西"}, {"bz", "乙"}});
        // g1, A2 and the a2 row without a warehouse differ from G1 and a2 only by case or by the
        // missing warehouse. pjdj is derived as je / sl.
        for (const auto& [ckmc, bm, sl, je] : {std::tuple<QVariant, QString, double, double>{"仓库A", "G1", 8, 40},
                                               {"仓库B", "g1", 2, 9},
                                               {"仓库A", "A2", 5, 15},
                                               {QVariant(), "a2", 1, 3}})
            sql::insertRow(db, "库存信息表", {{"ckmc", ckmc}, {"bm", bm}, {"sl", sl}, {"je", je}, {"pjdj", je / sl}});
        const auto line = [&](const char* table, const char* djbh, const char* rdrq, const char* bm, double sl,
                              double je, const char* shbz, QVariantMap v) {
            v.insert({{"djbh", djbh}, {"rdrq", rdrq}, {"bm", bm}, {"sl", sl}, {"je", je}, {"shbz", shbz}});
            sql::insertRow(db, table, v);
        };
        line("入库信息详表", "RK1", "2026-12-02", "G1", 4, 20, "已审核", {{"ckmc", "仓库A"}});
        line("入库信息详表", "RK2", "2026-12-05", "a2", 3, 9, "未审核", {{"ckmc", "仓库A"}});
        line("出库信息详表", "CK1", "2026-12-03", "g1", 2, 16, "已审核",
             {{"ckmc", "仓库A"}, {"dwjc", "客户甲"}, {"jsr", "王五"}});
        line("出库信息详表", "CK2", "2026-12-04", "A2", 1, 7, "已审核",
             {{"ckmc", "仓库A"}, {"dwjc", "客户乙"}, {"jsr", "王五"}});
        line("出库信息详表", "CK3", "2026-12-06", "G1", 1, 8, "未审核", {{"ckmc", "仓库B"}, {"dwjc", "客户甲"}});
        line("调库信息详表", "TK1", "2026-12-04", "G1", 1, 5, "已审核", {{"chck", "仓库A"}, {"shck", "仓库B"}});
        line("损耗信息详表", "SH1", "2026-12-07", "a2", 1, 3, "已审核", {{"ckmc", "仓库A"}});
    }
    // Compares one summary row by row. It needs more than two rows on the file so that an empty
    // result cannot pass. An ASSERT inside only leaves this lambda, so the loops go on.
    const auto same = [&](const std::function<TextGrid(const QSqlDatabase&)>& summary) {
        const TextGrid onFile = summary(file.db());
        const TextGrid onServer = summary(pg.db());
        ASSERT_GT(onFile.rowCount(), 2);
        ASSERT_EQ(onServer.rowCount(), onFile.rowCount());
        for (int r = 0; r < onFile.rowCount(); ++r)
            EXPECT_EQ(onServer.row(r), onFile.row(r)) << "row " << r;
    };
    for (const auto mode : {SalesRanking::Mode::Goods, SalesRanking::Mode::Customers, SalesRanking::Mode::Salesmen})
        for (const AuditFilter audit : {AuditFilter::Audited, AuditFilter::All}) {
            // mode × 10 + audit names each combination.
            SCOPED_TRACE(int(mode) * 10 + int(audit));
            SalesRanking::Criteria r;
            r.from = kFrom;
            r.to = kTo;
            r.audit = audit;
            r.topN = "全部";
            same([&](const QSqlDatabase& db) { return SalesRanking::rank(db, mode, r, "0.00"); });
        }
    for (const QString warehouse : {"", "仓库A", "仓库B"})
        for (const AuditFilter audit : {AuditFilter::Audited, AuditFilter::All, AuditFilter::Unaudited}) {
            SCOPED_TRACE((warehouse + QString::number(int(audit))).toStdString());
            PeriodSummary::Criteria p;
            p.from = kFrom;
            p.to = kTo;
            p.audit = audit;
            p.warehouse = warehouse;
            same([&](const QSqlDatabase& db) { return PeriodSummary::summarize(db, p, "0.00"); });
        }
    for (const auto mode : {StockSummary::Mode::ByGoods, StockSummary::Mode::ByWarehouse}) {
        SCOPED_TRACE(int(mode));
        same([&](const QSqlDatabase& db) { return StockSummary::summarize(db, mode, {}, "0.00"); });
    }
}

// The parameter names read SQLite and PostgreSQL instead of false and true.
INSTANTIATE_TEST_SUITE_P(Engines, SummariesOnEngine, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

} // namespace
