/*
 * Tests how DocumentSave saves goods-out and transfer documents, both queued for audit and posted
 * directly, once for each engine EngineSet can open. The IssueSave fixture seeds two goods with
 * stock in 总仓 and builds drafts through the line, goodsOut and transfer helpers. To show that a
 * refused or failed save writes nothing, it compares a sorted snapshot of every document, queue
 * and stock table before and after the save. A second test opens two connections to one account
 * file and shows that a number taken or a document posted by the other connection refuses the
 * save. A last test checks how sameWarehouse compares names.
 */
#include "documents/documentsave.h"
#include "documents/entrychecks.h"
#include "documents/stockposting.h"

#include "common/number.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "tests/documents/engineset.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace documents;

namespace {

// Goods-out and transfer saves on a small set: stock 10 of G1 (value 100) and 4 of G2 (value 20) in 总仓.
class IssueSave : public ::testing::TestWithParam<bool> {
protected:
    // Runs once per parameter: false opens the set on SQLite, and true opens it on the engine the
    // instantiation names Postgres. When the set cannot be opened, the test is skipped with the
    // reason instead of failing.
    void SetUp() override {
        QString why;
        if (!m_set.open(GetParam(), "issue", &why))
            GTEST_SKIP() << why.toStdString();
        m_db = m_set.db();
        sql::insertRow(m_db, "货品信息表", {{"bm", "G1"}, {"jm", "螺丝"}, {"rbdj", 7.0}});
        sql::insertRow(m_db, "货品信息表", {{"bm", "G2"}, {"jm", "螺母"}, {"rbdj", 3.0}});
        nameMasters(m_db);
        // The averages follow from je / sl in stockRow: G1 holds 10 at 10 each and G2 holds 4 at 5
        // each. The direct-save expectations depend on these numbers.
        stockRow("总仓", "G1", 10, 100);
        stockRow("总仓", "G2", 4, 20);
    }
    // Writes one stock row with pjdj derived as je / sl, so sl must not be zero. jm is filled with
    // the code, not with a goods name.
    void stockRow(const QString& ckmc, const QString& bm, double sl, double je) {
        sql::insertRow(m_db, "库存信息表",
                       {{"ckmc", ckmc}, {"bm", bm}, {"jm", bm}, {"sl", sl}, {"je", je}, {"pjdj", je / sl}});
    }
    // Reads one warehouse/goods row through StockPosting::readStock. Its exists flag tells whether
    // the row is there at all.
    stock::Row stockOf(const QString& ckmc, const QString& bm) { return StockPosting::readStock(m_db, ckmc, bm); }
    // Compares quantity, amount and average exactly, and tags any failure with the warehouse name.
    void expectStock(const QString& ckmc, const QString& bm, double sl, double je, double pjdj) {
        const stock::Row r = stockOf(ckmc, bm);
        EXPECT_DOUBLE_EQ(r.sl, sl) << ckmc.toStdString();
        EXPECT_DOUBLE_EQ(r.je, je) << ckmc.toStdString();
        EXPECT_DOUBLE_EQ(r.pjdj, pjdj) << ckmc.toStdString();
    }
    int count(const QString& statement, const QVariantList& values = {}) {
        return sql::scalar(m_db, statement, values).toInt();
    }
    // Every document, queue and stock row, to compare before and after a refused or failed save.
    QStringList everything() {
        QStringList out;
        for (const char* table :
             {"出库信息表", "出库信息详表", "调库信息表", "调库信息详表", "单据审核表", "库存信息表"})
            for (const QSqlRecord& r : sql::rows(m_db, QStringLiteral("SELECT * FROM %1").arg(table))) {
                QStringList cells;
                for (int i = 0; i < r.count(); ++i)
                    cells << r.value(i).toString();
                // The table-name prefix keeps equal rows from different tables apart.
                out << QString::fromUtf8(table) + ":" + cells.join('|');
            }
        // Sorting makes the snapshot independent of the order in which the engine returns rows,
        // while any added, removed or changed row still shows as a difference.
        out.sort();
        return out;
    }
    // Builds a picked line. The name follows the code: G1 is 螺丝 and any other code is 螺母. je is sl
    // × price rounded to two places, so 3 × 12 gives 36.00.
    static DraftLine line(const QString& bm, double sl, double price) {
        DraftLine l;
        l.jm = bm == "G1" ? "螺丝" : "螺母";
        l.bm = bm;
        l.sl = sl;
        l.price = price;
        l.je = num::roundAmount(sl * price, "0.00");
        return l;
    }
    // Fills every field a goods-out save needs; across these tests only the number and the lines
    // vary.
    static Draft goodsOut(const QString& number, const QList<DraftLine>& lines) {
        Draft d;
        d.number = number;
        d.serial = 1;
        d.partner = "客户甲";
        d.warehouse = "总仓";
        d.date = "2026-12-13";
        d.summary = "发货";
        d.operatorName = "超级管理员";
        d.lines = lines;
        return d;
    }
    // A transfer reuses the goods-out draft with the partner cleared and a target warehouse added,
    // so its source is always 总仓.
    static Draft transfer(const QString& number, const QList<DraftLine>& lines, const QString& target = "分仓") {
        Draft d = goodsOut(number, lines);
        d.partner.clear();
        d.target = target;
        return d;
    }
    // The middle value is the amount format handed to the save. With checkStock false, a save may
    // drive stock negative, as the refusal test shows.
    static SaveOptions options(SaveMode mode, bool checkStock = true) { return {mode, "0.00", checkStock}; }

    EngineSet m_set;
    QSqlDatabase m_db;
    // The two document kinds under test, looked up through kind() when the fixture is built.
    const DocumentKind& out = kind(Kind::GoodsOut);
    const DocumentKind& move = kind(Kind::Transfer);
};

// An after-audit save writes the header, the lines and one queue row but posts nothing: stock
// keeps its seeded values and no target row appears.
TEST_P(IssueSave, QueuedSavesWriteTheDocumentAndLeaveStock) {
    ASSERT_EQ(DocumentSave::saveNew(m_db, out, goodsOut("CKD-1", {line("G1", 3, 12), line("G2", 1, 5)}),
                                    options(SaveMode::AfterAudit))
                  .status,
              SaveOutcome::Saved);
    EXPECT_EQ(count("SELECT count(*) FROM 出库信息详表 WHERE djbh='CKD-1' AND shbz='未审核' AND dwjc='客户甲'"), 2);
    EXPECT_DOUBLE_EQ(sql::scalar(m_db, "SELECT chdj FROM 出库信息详表 WHERE bm='G1'").toDouble(), 12);
    // hjje is the sum of the line amounts: 3 × 12 + 1 × 5 = 41.
    EXPECT_EQ(count("SELECT count(*) FROM 出库信息表 WHERE djbh='CKD-1' AND shbz='未审核' AND hjje=41"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='CKD-1' AND djmc='出库单据' AND zy='发货'"), 1);

    ASSERT_EQ(
        DocumentSave::saveNew(m_db, move, transfer("TKD-1", {line("G1", 2, 10)}), options(SaveMode::AfterAudit)).status,
        SaveOutcome::Saved);
    EXPECT_EQ(
        count("SELECT count(*) FROM 调库信息详表 WHERE chck='总仓' AND shck='分仓' AND djlx='货品调库' AND jhdj=10"),
        1);
    EXPECT_EQ(count("SELECT count(*) FROM 调库信息表 WHERE chck='总仓' AND shck='分仓' AND djlx='货品调库'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='TKD-1' AND djmc='调拨单据'"), 1);

    EXPECT_DOUBLE_EQ(stockOf("总仓", "G1").sl, 10);
    EXPECT_FALSE(stockOf("分仓", "G1").exists);
}

TEST_P(IssueSave, DirectSavesIssueAtAverageAndMoveTheLineAmount) {
    // Goods out: the row keeps its average and is revalued at it, whatever the line's price.
    ASSERT_EQ(DocumentSave::saveNew(m_db, out, goodsOut("CKD-1", {line("G1", 3, 99), line("G2", 1, 1)}),
                                    options(SaveMode::Direct))
                  .status,
              SaveOutcome::Saved);
    // 10 − 3 = 7 remain, and 7 × 10 = 70 at the unchanged average.
    expectStock("总仓", "G1", 7, 70, 10);
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G2").sl, 3);
    EXPECT_EQ(count("SELECT count(*) FROM 出库信息详表 WHERE shbz='已审核'"), 2);
    // A direct save leaves no queue row.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表"), 0);

    // Transfer: the target row is created with the line amount, then added to at the next transfer.
    for (const auto& [number, quantity, price] : {std::tuple{"TKD-1", 2, 12}, std::tuple{"TKD-2", 1, 9}})
        ASSERT_EQ(DocumentSave::saveNew(m_db, move, transfer(number, {line("G1", quantity, price)}),
                                        options(SaveMode::Direct))
                      .status,
                  SaveOutcome::Saved);
    // The source loses 2 + 1 at its average of 10, so 4 remain, worth 40.
    expectStock("总仓", "G1", 4, 40, 10);
    // The target gains the line amounts instead: 2 × 12 + 1 × 9 = 33 for 3 units, so its average
    // becomes 11, while only 30 of value left the source.
    expectStock("分仓", "G1", 3, 33, 11);
    EXPECT_EQ(count("SELECT count(*) FROM 调库信息表 WHERE shbz='已审核'"), 2);
}

// Each refusal is tried in both modes and must leave every table exactly as the snapshot shows.
TEST_P(IssueSave, StockRefusalsWriteNothingInEitherMode) {
    const QStringList before = everything();
    const struct {
        const char* name;
        const DocumentKind& kind;
        Draft draft;
        QString text;
    } cases[] = {
        {"two lines of one goods together pass the stock", out,
         goodsOut("CKD-1", {line("G1", 6, 1), line("G2", 1, 1), line("G1", 5, 1)}),
         "仓库【总仓】中,货品【螺丝】的数量仅为【10】,数量不够，请修改后再出货！"},
        {"no stock row", out, goodsOut("CKD-1", {line("G1", 1, 1)}), ""},
        {"a transfer is checked at its source", move, transfer("TKD-1", {line("G2", 5, 1)}),
         "仓库【总仓】中,货品【螺母】的数量仅为【4】,数量不够，请修改后再调库！"},
    };
    // The first case sums both G1 lines, 6 + 5 = 11 against 10 on hand, although either line alone
    // would pass. The message quotes the 10 in stock.
    for (const auto& c : cases) {
        Draft d = c.draft;
        QString expected = c.text;
        // An empty text marks the missing-row case. The draft is moved to 分仓, where no stock row
        // was seeded, and the expected message names that warehouse.
        if (expected.isEmpty()) {
            d.warehouse = "分仓";
            expected = "仓库【分仓】中,没有货品【螺丝】的信息,请修改后再出货！";
        }
        for (SaveMode mode : {SaveMode::AfterAudit, SaveMode::Direct}) {
            const SaveOutcome o = DocumentSave::saveNew(m_db, c.kind, d, options(mode));
            EXPECT_EQ(o.status, SaveOutcome::StockRefused) << c.name;
            EXPECT_EQ(o.text, expected) << c.name;
            EXPECT_EQ(everything(), before) << c.name;
        }
    }
    // A named row without goods (typed, not picked) is checked too and refused as missing.
    Draft typed = goodsOut("CKD-1", {line("G1", 1, 1)});
    // namedLines carries the named lines, including one typed without a code. That line's name
    // matches no stock row, so the save is refused as missing.
    typed.namedLines = typed.lines;
    DraftLine loose;
    loose.jm = "手写";
    typed.namedLines << loose;
    EXPECT_EQ(DocumentSave::saveNew(m_db, out, typed, options(SaveMode::AfterAudit)).text,
              "仓库【总仓】中,没有货品【手写】的信息,请修改后再出货！");
    // With negative stock allowed the same save passes and the row goes negative.
    ASSERT_EQ(DocumentSave::saveNew(m_db, move, transfer("TKD-1", {line("G2", 5, 1)}), options(SaveMode::Direct, false))
                  .status,
              SaveOutcome::Saved);
    // 4 − 5 = −1: with checkStock false, the transfer posts past zero.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G2").sl, -1);
}

// Each engine gets its own way to refuse a stock quantity of 3.5: a CHECK constraint when the
// parameter is true, and a BEFORE UPDATE trigger otherwise.
TEST_P(IssueSave, AFailureMidSaveLeavesEveryRowAsItWas) {
    // The second stock row written refuses: the first line's issue and both sides of the transfer must go back.
    if (GetParam())
        sql::exec(m_db, "ALTER TABLE 库存信息表 ADD CONSTRAINT stop CHECK (sl <> 3.5)");
    else
        sql::exec(m_db, "CREATE TRIGGER stop BEFORE UPDATE ON 库存信息表 WHEN NEW.sl=3.5 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QStringList before = everything();
    // G1 goes from 10 to 8 and is accepted. Then G2 goes 4 − 0.5 = 3.5 and is refused, so the G1
    // update must be rolled back together with the document rows.
    SaveOutcome o = DocumentSave::saveNew(m_db, out, goodsOut("CKD-1", {line("G1", 2, 1), line("G2", 0.5, 1)}),
                                          options(SaveMode::Direct));
    EXPECT_EQ(o.status, SaveOutcome::Failed);
    EXPECT_EQ(everything(), before);

    stockRow("分仓", "G2", 2.5, 2.5); // the target side: 2.5 + 1 refuses after the source was issued
    const QStringList withTarget = everything();
    // Both goods leave 总仓, and G1 creates a 分仓 row. Only the update of the seeded 分仓 G2 row, 2.5 +
    // 1 = 3.5, is refused, so every earlier write must be undone.
    o = DocumentSave::saveNew(m_db, move, transfer("TKD-1", {line("G1", 1, 1), line("G2", 1, 1)}),
                              options(SaveMode::Direct));
    EXPECT_EQ(o.status, SaveOutcome::Failed);
    EXPECT_EQ(everything(), withTarget);
}

TEST_P(IssueSave, ModifySavesOfIssuingKinds) {
    Draft d = goodsOut("CKD-1", {line("G1", 1, 1)});
    ASSERT_EQ(DocumentSave::saveNew(m_db, out, d, options(SaveMode::AfterAudit)).status, SaveOutcome::Saved);
    // A queue row removed by other means comes back complete on an after-audit modify.
    sql::exec(m_db, "DELETE FROM 单据审核表");
    d.lines = {line("G1", 4, 2)};
    // The modify rewrites the lines and restores the missing queue row with the header's summary,
    // still unaudited.
    ASSERT_EQ(DocumentSave::saveModify(m_db, out, d, options(SaveMode::AfterAudit)).status, SaveOutcome::Saved);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='CKD-1' AND djmc='出库单据' AND shbz='未审核' "
                    "AND zy='发货'"),
              1);
    // The stock check of a modify covers the new lines.
    d.lines = {line("G1", 11, 2)};
    // Eleven is checked against the 10 on hand, because the after-audit saves posted nothing. The
    // refused modify keeps the earlier line of 4.
    EXPECT_EQ(DocumentSave::saveModify(m_db, out, d, options(SaveMode::Direct)).status, SaveOutcome::StockRefused);
    EXPECT_EQ(count("SELECT count(*) FROM 出库信息详表 WHERE sl=4"), 1);
    // Direct modify: posted, the queue row kept and marked.
    d.lines = {line("G1", 10, 2)};
    ASSERT_EQ(DocumentSave::saveModify(m_db, out, d, options(SaveMode::Direct)).status, SaveOutcome::Saved);
    // 10 − 10 = 0: the modify issued the whole quantity.
    EXPECT_DOUBLE_EQ(stockOf("总仓", "G1").sl, 0);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='CKD-1' AND shbz='已审核'"), 1);
    // A direct modify of a document whose queue row is gone makes none.
    Draft t = transfer("TKD-1", {line("G2", 1, 5)});
    ASSERT_EQ(DocumentSave::saveNew(m_db, move, t, options(SaveMode::AfterAudit)).status, SaveOutcome::Saved);
    sql::exec(m_db, "DELETE FROM 单据审核表 WHERE djbh='TKD-1'");
    ASSERT_EQ(DocumentSave::saveModify(m_db, move, t, options(SaveMode::Direct)).status, SaveOutcome::Saved);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='TKD-1'"), 0);
    // Posting still happens without a queue row: 分仓 gets a new G2 row holding the line quantity.
    EXPECT_DOUBLE_EQ(stockOf("分仓", "G2").sl, 1);
}

// Names the instances by engine, so a failure reports Sqlite or Postgres instead of a parameter
// index.
INSTANTIATE_TEST_SUITE_P(Engines, IssueSave, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Postgres" : "Sqlite"); });

// Another user's connection to the same file saves or posts between this user's 新单 and 保存.
TEST(IssueSaveRechecks, AnotherConnectionsNumberOrPostingRefusesTheSave) {
    // A temporary account file. other is a second connection to the same file and plays the other
    // user.
    testsupport::TempAccountSet set;
    nameMasters(set.db(), {"G1"});
    SqliteFile other = SqliteFile::open(set.path());
    sql::insertRow(set.db(), "库存信息表",
                   {{"ckmc", "总仓"}, {"bm", "G1"}, {"jm", "螺丝"}, {"sl", 10}, {"je", 10}, {"pjdj", 1}});
    Draft d;
    d.number = "CKD-2026-12-13-00001";
    d.partner = "客户甲";
    d.warehouse = "总仓";
    DraftLine l;
    l.jm = "螺丝";
    l.bm = "G1";
    l.sl = 1;
    d.lines = {l};
    // After-audit mode with stock checking, so neither save below posts stock.
    const SaveOptions queue{SaveMode::AfterAudit, "0.00", true};
    for (Kind k : {Kind::GoodsOut, Kind::Transfer}) {
        const DocumentKind& dk = kind(k);
        d.number = dk.prefix + "2026-12-13-00001";
        d.target = k == Kind::Transfer ? "分仓" : "";
        // The other connection takes the number first with an unaudited header. The save must see
        // it when writing and answer NumberTaken without writing lines.
        sql::insertRow(other.db(), dk.headerTable, {{"djbh", d.number}, {"shbz", "未审核"}});
        EXPECT_EQ(DocumentSave::saveNew(set.db(), dk, d, queue).status, SaveOutcome::NumberTaken)
            << dk.djmc.toStdString();
        EXPECT_EQ(sql::scalar(set.db(), QStringLiteral("SELECT count(*) FROM %1").arg(dk.lineTable)).toInt(), 0);
        // The other user posts it: the modify is refused and writes nothing.
        sql::exec(other.db(), QStringLiteral("UPDATE %1 SET shbz='已审核'").arg(dk.headerTable));
        // The UPDATE above has no WHERE, which is enough because this kind's header table holds
        // just the one row inserted by the other connection.
        EXPECT_EQ(DocumentSave::saveModify(set.db(), dk, d, queue).status, SaveOutcome::AlreadyAudited)
            << dk.djmc.toStdString();
        EXPECT_EQ(sql::scalar(set.db(), QStringLiteral("SELECT count(*) FROM %1").arg(dk.lineTable)).toInt(), 0);
    }
    // Neither refused save left a queue row for either kind.
    EXPECT_EQ(sql::scalar(set.db(), "SELECT count(*) FROM 单据审核表").toInt(), 0);
}

TEST(EntryChecks, SameWarehouseComparesAsTheDatabaseDoes) {
    // The cases show letter case ignored for Latin letters but a trailing space kept significant.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {{"总仓", "总仓", true}, {"Main", "mAIN", true}, {"总仓", "分仓", false}, {"A", "A ", false}};
    for (const auto& c : cases)
        EXPECT_EQ(sameWarehouse(c.a, c.b), c.same) << c.a << "/" << c.b;
}

} // namespace
