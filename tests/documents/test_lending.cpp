/*
 * Exercises the lend-out (JHD) and return-lent (HHD) documents in two layers. The Lending suite
 * calls DocumentNumbering, DocumentSave and StockPosting directly, once on SQLite and once on the
 * PostgreSQL test server. Each test seeds rows in 库存信息表 (the warehouse 总仓) and 借货统计表 (the unit
 * 借方), then reads them back to see how a save moves quantity and amount between the two. The
 * LendingWindows suite runs the entry windows and the audit centre on the demo set. It types into
 * the grid as a clerk would and checks the cells, the totals and the message boxes.
 */
#include "documents/documentsave.h"
#include "documents/lentreturnwindow.h"
#include "documents/lendingwindow.h"
#include "documents/numbering.h"
#include "documents/auditcentre.h"
#include "documents/stockposting.h"
#include "tests/documents/engineset.h"
#include "tests/documents/stockwindowfixture.h"

#include "common/dates.h"
#include "common/sql.h"

#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace documents;

namespace {

// ---- services ----

// On SQLite and on the PostgreSQL test server.
class Lending : public ::testing::TestWithParam<bool> {
protected:
    // The test is skipped rather than failed when the chosen engine can't be opened, for example
    // when no PostgreSQL test server answers. The reason text comes from EngineSet::open.
    void SetUp() override {
        QString why;
        if (!m_set.open(GetParam(), "lending", &why))
            GTEST_SKIP() << why.toStdString();
        m_db = m_set.db();
        // Only G1, G2 and G9 are passed to nameMasters. The tests insert every stock and lent row
        // they rely on themselves.
        nameMasters(m_db, {"G1", "G2", "G9"});
    }
    // The average pjdj is derived as je / sl, so sl must not be zero. For example, stockRow("G1",
    // 10, 100) stores an average of 10.
    void stockRow(const QString& bm, double sl, double je) {
        sql::insertRow(m_db, "库存信息表",
                       {{"ckmc", "总仓"}, {"bm", bm}, {"jm", "螺丝"}, {"sl", sl}, {"je", je}, {"pjdj", je / sl}});
    }
    // Works like stockRow, but writes the outstanding row that the unit 借方 holds in 借货统计表.
    void lentRow(const QString& bm, double sl, double je) {
        sql::insertRow(m_db, "借货统计表",
                       {{"dwjc", "借方"}, {"bm", bm}, {"jm", "螺丝"}, {"sl", sl}, {"je", je}, {"pjdj", je / sl}});
    }
    stock::Row stockOf(const QString& bm) { return StockPosting::readStock(m_db, "总仓", bm); }
    stock::Row lentOf(const QString& bm) { return StockPosting::readLent(m_db, "借方", bm); }
    int count(const QString& statement, const QVariantList& values = {}) {
        return sql::scalar(m_db, statement, values).toInt();
    }
    // Every header is for 借方 and 总仓. shownQuantity and shownAmount start at 0, so a test that
    // checks the stored total must set shownAmount itself.
    static Draft draft(const QString& number, const QList<DraftLine>& lines) {
        Draft d;
        d.number = number;
        d.serial = 1;
        d.partner = "借方";
        d.warehouse = "总仓";
        d.date = "2026-12-13";
        d.operatorName = "超级管理员";
        d.lines = lines;
        d.shownQuantity = 0.0;
        d.shownAmount = 0.0;
        return d;
    }
    // The price is derived as je / sl, so line("G1", 2, 20.005) gets a price of 10.0025 and keeps
    // the typed amount unrounded.
    static DraftLine line(const QString& bm, double sl, double je) {
        DraftLine l;
        l.jm = "螺丝";
        l.bm = bm;
        l.sl = sl;
        l.price = je / sl;
        l.je = je;
        return l;
    }
    // Every save in this suite uses the "0.00" amount format and passes true as the third option.
    // In the loss suite, false is the value that lets stock go negative.
    static SaveOptions mode(SaveMode m) { return {m, "0.00", true}; }

    EngineSet m_set;
    QSqlDatabase m_db;
};

// Serials are counted per kind. Twelve JHD headers dated in January still give serial 13 on 13
// December, so the day plays no part. HHD has no rows yet and starts at 00001. A number is made of
// the prefix, the ISO date and a five-digit serial.
TEST_P(Lending, NumbersCountOverAllDaysAndEachKindApart) {
    const QDate today(2026, 12, 13);
    for (int bh = 1; bh <= 12; ++bh)
        sql::insertRow(m_db, "借货信息表", {{"bh", bh}, {"rdrq", QDate(2026, 1, bh).toString(Qt::ISODate)}});
    EXPECT_EQ(DocumentNumbering::next(m_db, kind(Kind::LendOut), today).number, "JHD-2026-12-13-00013");
    EXPECT_EQ(DocumentNumbering::next(m_db, kind(Kind::ReturnLent), today).number, "HHD-2026-12-13-00001");
    // A single return header with bh 4 from an earlier year moves the return serial to 5, which
    // fits the highest bh plus one. The lend-out serial stays at 13.
    sql::insertRow(m_db, "还货信息表", {{"bh", 4}, {"rdrq", "2025-05-05"}});
    EXPECT_EQ(DocumentNumbering::next(m_db, kind(Kind::ReturnLent), today).serial, 5);
    EXPECT_EQ(DocumentNumbering::next(m_db, kind(Kind::LendOut), today).serial, 13);
}

TEST_P(Lending, DirectLendOutRemovesFromStockAndAddsToTheUnit) {
    stockRow("G1", 10, 100);
    lentRow("G1", 3, 30);
    // G1 lends 2 for 20.005. G9 lends 4 for 8 but has no stock row. The shown amount 28.01 differs
    // from the line sum 28.005, so the test can tell which one the header stores.
    Draft d = draft("JHD-1", {line("G1", 2, 20.005), line("G9", 4, 8)});
    d.shownAmount = 28.01;
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::LendOut), d, mode(SaveMode::Direct)).status, SaveOutcome::Saved);
    // Removal at the average; a goods without a stock row leaves the stock alone.
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 8);
    // Removal is valued at the stock average of 10: 100 − 2 × 10 = 80, not 100 − 20.005.
    EXPECT_DOUBLE_EQ(stockOf("G1").je, 80);
    EXPECT_FALSE(stockOf("G9").exists);
    // The unit's rows at full precision: grown, or created.
    EXPECT_DOUBLE_EQ(lentOf("G1").sl, 5);
    // 30 + 20.005 = 50.005, and the average is 50.005 / 5 = 10.001.
    EXPECT_DOUBLE_EQ(lentOf("G1").je, 50.005);
    EXPECT_DOUBLE_EQ(lentOf("G1").pjdj, 10.001);
    EXPECT_DOUBLE_EQ(lentOf("G9").sl, 4);
    // The new row's average is 8 / 4 = 2.
    EXPECT_DOUBLE_EQ(lentOf("G9").pjdj, 2);
    // The typed amount as typed, the shown total; only the header is marked; no queue row.
    EXPECT_DOUBLE_EQ(sql::scalar(m_db, "SELECT je FROM 借货信息详表 WHERE bm='G1'").toDouble(), 20.005);
    EXPECT_DOUBLE_EQ(sql::scalar(m_db, "SELECT hjje FROM 借货信息表").toDouble(), 28.01);
    EXPECT_EQ(count("SELECT count(*) FROM 借货信息表 WHERE shbz='已审核'"), 1);
    // Both detail lines are stored as open (未归还) against the unit.
    EXPECT_EQ(count("SELECT count(*) FROM 借货信息详表 WHERE ghbz='未归还' AND dwjc='借方'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表"), 0);
}

TEST_P(Lending, DirectReturnReceivesIntoStockAndTakesFromTheUnit) {
    stockRow("G1", 10, 100);
    lentRow("G1", 5, 50);
    // The starting state is 10 worth 100 in stock and 5 worth 50 held by the unit, so both
    // averages are 10.
    Draft d = draft("HHD-1", {line("G1", 2, 18), line("G2", 4, 10)});
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::ReturnLent), d, mode(SaveMode::Direct)).status,
              SaveOutcome::Saved);
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 12);
    // The return enters stock at the line's own amount: 100 + 18 = 118, with an average of 118 /
    // 12.
    EXPECT_DOUBLE_EQ(stockOf("G1").je, 118);
    EXPECT_DOUBLE_EQ(stockOf("G1").pjdj, 118.0 / 12);
    EXPECT_DOUBLE_EQ(lentOf("G1").sl, 3);
    // The unit's row is reduced at its own average of 10: 50 − 2 × 10 = 30, not 50 − 18.
    EXPECT_DOUBLE_EQ(lentOf("G1").je, 30);
    // A warehouse without the goods gets a row at the line's amount; the unit never held G2: nothing made.
    EXPECT_DOUBLE_EQ(stockOf("G2").sl, 4);
    // The new stock row's average is 10 / 4 = 2.5.
    EXPECT_DOUBLE_EQ(stockOf("G2").pjdj, 2.5);
    EXPECT_FALSE(lentOf("G2").exists);
    EXPECT_EQ(count("SELECT count(*) FROM 还货信息表 WHERE shbz='已审核'"), 1);
}

TEST_P(Lending, ModifySavesPostOnceOnly) {
    stockRow("G1", 10, 100);
    // Saving with AfterAudit only queues the document. It adds a 未审核 row for 借货单据 to 单据审核表 and
    // leaves stock untouched.
    const Draft d = draft("JHD-2", {line("G1", 1, 10)});
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::LendOut), d, mode(SaveMode::AfterAudit)).status,
              SaveOutcome::Saved);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='JHD-2' AND djmc='借货单据' AND shbz='未审核'"), 1);
    EXPECT_TRUE(stockOf("G1").sl == 10);
    // A direct modify posts, marks queue row and header; a second 保存 is refused and posts nothing.
    ASSERT_EQ(DocumentSave::saveModify(m_db, kind(Kind::LendOut), d, mode(SaveMode::Direct)).status,
              SaveOutcome::Saved);
    // The direct modify removes the one unit: 10 → 9.
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 9);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='JHD-2' AND shbz='已审核'"), 1);
    EXPECT_EQ(DocumentSave::saveModify(m_db, kind(Kind::LendOut), d, mode(SaveMode::Direct)).status,
              SaveOutcome::AlreadyAudited);
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 9);
    // The unit holds only the single unit from the one posting.
    EXPECT_DOUBLE_EQ(lentOf("G1").sl, 1);

    // Posted by the audit centre meanwhile: the modify is refused.
    const Draft r = draft("HHD-2", {line("G1", 1, 10)});
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::ReturnLent), r, mode(SaveMode::AfterAudit)).status,
              SaveOutcome::Saved);
    // Posting the queued return puts the unit back into stock (9 → 10) and empties the unit's row.
    // The modify that follows therefore finds the return already audited and posts nothing a
    // second time.
    ASSERT_EQ(StockPosting::postQueued(m_db, "HHD-2", "还货单据", false).status, PostResult::Posted);
    EXPECT_EQ(DocumentSave::saveModify(m_db, kind(Kind::ReturnLent), r, mode(SaveMode::Direct)).status,
              SaveOutcome::AlreadyAudited);
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 10);
    EXPECT_FALSE(lentOf("G1").sl != 0);
}

TEST_P(Lending, RefusalsAndFailuresLeaveEverythingAsItWas) {
    stockRow("G1", 10, 100);
    // The two lines are for the same goods, so the later modify cases have two detail rows that
    // must survive.
    const Draft d = draft("JHD-3", {line("G1", 1, 10), line("G1", 2, 20)});
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::LendOut), d, mode(SaveMode::AfterAudit)).status,
              SaveOutcome::Saved);
    // The number taken meanwhile.
    EXPECT_EQ(DocumentSave::saveNew(m_db, kind(Kind::LendOut), d, mode(SaveMode::Direct)).status,
              SaveOutcome::NumberTaken);
    // The refused save left the existing single header alone.
    EXPECT_EQ(count("SELECT count(*) FROM 借货信息表"), 1);

    // A typed date that is no date fails before anything is written; a modify keeps its old lines.
    Draft bad = d;
    // Month 13 can't be parsed, so the date check refuses the draft.
    bad.date = "2026-13-45";
    bad.lines = {line("G1", 5, 50)};
    EXPECT_EQ(DocumentSave::saveModify(m_db, kind(Kind::LendOut), bad, mode(SaveMode::Direct)).status,
              SaveOutcome::Failed);
    // The two old lines are still there; they were not replaced by the single 5-unit line.
    EXPECT_EQ(count("SELECT count(*) FROM 借货信息详表 WHERE djbh='JHD-3'"), 2);
    bad.number = "JHD-4";
    EXPECT_EQ(DocumentSave::saveNew(m_db, kind(Kind::LendOut), bad, mode(SaveMode::Direct)).status,
              SaveOutcome::Failed);
    EXPECT_EQ(count("SELECT count(*) FROM 借货信息表 WHERE djbh='JHD-4'"), 0);

    // A failure in the last write (the unit's new row) rolls back lines, header and the stock removal.
    if (GetParam())
        sql::exec(m_db, "ALTER TABLE 借货统计表 ADD CONSTRAINT stop CHECK (false)");
    else
        sql::exec(m_db, "CREATE TRIGGER stop BEFORE INSERT ON 借货统计表 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // From here on, any insert into 借货统计表 fails, through a CHECK (false) constraint on PostgreSQL
    // or a trigger on SQLite. This test never gave the unit a G1 row, so lending G1 has to insert
    // one as its last write.
    const Draft direct = draft("JHD-5", {line("G1", 3, 30)});
    EXPECT_EQ(DocumentSave::saveNew(m_db, kind(Kind::LendOut), direct, mode(SaveMode::Direct)).status,
              SaveOutcome::Failed);
    EXPECT_EQ(count("SELECT count(*) FROM 借货信息详表 WHERE djbh='JHD-5'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM 借货信息表 WHERE djbh='JHD-5'"), 0);
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 10);
    // And a failing direct modify keeps the document's lines and its queue row open.
    EXPECT_EQ(DocumentSave::saveModify(m_db, kind(Kind::LendOut), d, mode(SaveMode::Direct)).status,
              SaveOutcome::Failed);
    // The direct modify of JHD-3 would also insert a G1 row for the unit, so it runs into the same
    // stop.
    EXPECT_EQ(count("SELECT count(*) FROM 借货信息详表 WHERE djbh='JHD-3'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='JHD-3' AND shbz='未审核'"), 1);
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 10);
}

// Each Lending test runs twice: with false, named Sqlite, and with true, named Postgres.
INSTANTIATE_TEST_SUITE_P(Engines, Lending, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Postgres" : "Sqlite"); });

// ---- the windows on the demo set ----

class LendingWindows : public StockWindowFixture {
protected:
    // Looks up the named control inside w, which each test must set before calling it.
    template <class T = QWidget> T* in(const char* name) const { return control<T>(w, name); }
    // A goods taken by its code from the lookup list, then its quantity typed.
    void takeGoods(int line, const QString& code, const QString& quantity) {
        // Return picks the matching entry from the lookup list. The quantity is then typed
        // wherever the pick leaves the cursor, which is the quantity cell.
        w->grid()->setCurrent(line, 0);
        type(w, code);
        key(w, Qt::Key_Return);
        type(w, quantity);
    }
    void open(const char* command) {
        // The command opens the window. radiohprk3, the unit 青禾文具 and the warehouse 总仓库 are set
        // before any line is typed.
        main()->runCommand(command);
        in<QRadioButton>("radiohprk3")->setChecked(true);
        in<QComboBox>("ComboBox1")->setEditText("青禾文具");
        in<QComboBox>("ComboBox3")->setEditText("总仓库");
    }
    QString cell(int line, int column) const { return w->grid()->text(line, column); }

    documents::LendingWindow* w = nullptr;
};

TEST_F(LendingWindows, LendOutTypingCheckSumsTheGoodsLines) {
    w = forms::get<Tform_hpjc>();
    open("N39");
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【借货单录入】");
    // The demo set's date gives the number its 2026-03-10 part, and its serial starts at 00001.
    EXPECT_EQ(in<QLineEdit>("Edit3")->text(), "JHD-2026-03-10-00001");
    EXPECT_TRUE(in<QLineEdit>("Edit3")->isReadOnly());
    EXPECT_FALSE(in<QLineEdit>("Edit2")->isReadOnly());
    EXPECT_EQ(w->grid()->lineCount(), 10);
    // 订书机 (0007): 25 in stock. 20 on line 1 pass; 10 more on line 2 would lend 30.
    takeGoods(1, "0007", "20");
    // The pick fills the price 12.40, and 20 × 12.40 = 248.00 appears in column 7.
    EXPECT_EQ(cell(1, 6), "12.40");
    EXPECT_EQ(cell(1, 7), "248.00");
    EXPECT_EQ(m_boxes.texts(), QStringList());
    takeGoods(2, "0007", "10");
    EXPECT_EQ(m_boxes.texts(), QStringList({"仓库【总仓库】中,货品【订书机】仅剩下   25个 ，数量不够！"}));
    // The refused quantity and its amount are emptied. The cursor stays on the quantity cell, as
    // the 5 typed next shows.
    EXPECT_EQ(cell(2, 5), "");
    EXPECT_EQ(cell(2, 7), "");
    // 5 more makes exactly 25: passes.
    type(w, "5");
    EXPECT_EQ(m_boxes.texts().size(), 1);
    // 5 × 12.40 = 62.00. The totals are 20 + 5 = 25 in Label7 and 248.00 + 62.00 = 310.00 in
    // Label8.
    EXPECT_EQ(cell(2, 7), "62.00");
    EXPECT_EQ(in<QLabel>("Label7")->text(), "25");
    EXPECT_EQ(in<QLabel>("Label8")->text(), "310.00");
}

TEST_F(LendingWindows, ReturnRefusesMoreThanTheUnitHolds) {
    // Before the window opens, the unit 青禾文具 holds 3 of 0007 at 12 each.
    sql::insertRow(db(), "借货统计表",
                   {{"dwjc", "青禾文具"}, {"bm", "0007"}, {"jm", "订书机"}, {"sl", 3.0}, {"je", 36.0}, {"pjdj", 12.0}});
    w = forms::get<Tform_hphr>();
    open("N40");
    EXPECT_EQ(in<QLineEdit>("Edit3")->text(), "HHD-2026-03-10-00001");
    takeGoods(1, "0007", "4");
    EXPECT_EQ(m_boxes.texts(), QStringList({"单位【青禾文具】,货品【订书机】仅剩下   3个 没有归还，归还数量过大！"}));
    // The refusal comes with one beep.
    EXPECT_EQ(m_boxes.beeps(), 1);
    EXPECT_EQ(cell(1, 5), "");
    m_boxes.clear();
    // Two lines of 2 would give back 4 of the 3.
    type(w, "2");
    takeGoods(2, "0007", "2");
    EXPECT_EQ(m_boxes.texts(), QStringList({"单位【青禾文具】,货品【订书机】仅剩下   3个 没有归还，归还数量过大！"}));
    m_boxes.clear();
    // A goods never lent to the unit: the presence message empties the line.
    takeGoods(3, "0001", "");
    EXPECT_EQ(m_boxes.texts(), QStringList({"单位【青禾文具】,没有货品【A4复印纸】的借货信息！"}));
    // The code column is emptied, so the line carries no goods.
    EXPECT_EQ(cell(3, 1), "");
}

TEST_F(LendingWindows, QueuedLendOutModifiedWithDirectPosting) {
    Draft d;
    d.number = "JHD-2026-03-01-00001";
    d.serial = 1;
    d.partner = "青禾文具";
    d.warehouse = "总仓库";
    d.date = "2026-03-01";
    // The fields are name, code, two blank columns, unit, quantity 2, price 12.4, amount 24.8, a
    // blank and the remark 急用.
    d.lines = {DraftLine{"订书机", "0007", "", "", "个", 2, 12.4, 24.8, "", "急用"}};
    ASSERT_EQ(DocumentSave::saveNew(db(), kind(Kind::LendOut), d, {SaveMode::AfterAudit, "0.00", true}).status,
              SaveOutcome::Saved);
    w = forms::get<Tform_hpjc>();
    main()->runCommand("N21");
    // N21 opens the audit centre. RadioButton6 is checked and its click handler called directly,
    // after which the list shows the one queued document.
    auto* audit = forms::get<Tform_shzx>();
    audit->findChild<QRadioButton*>("RadioButton6")->setChecked(true);
    audit->RadioButton6Click();
    ASSERT_EQ(audit->shownRows().size(), 1);
    audit->setCurrentRow(0);
    // ToolButton1 opens the selected queued row in w for modifying.
    audit->ToolButton1Click();
    EXPECT_EQ(w->windowTitle(), "借货单修改");
    // The audit centre stays disabled while the modify window is open. ToolButton11 enables it
    // again.
    EXPECT_FALSE(audit->isEnabled());
    EXPECT_EQ(cell(1, 1), "0007");
    EXPECT_EQ(cell(1, 7), "24.80");
    EXPECT_EQ(cell(1, 9), "急用");
    EXPECT_EQ(in<QLabel>("Label8")->text(), "24.80");
    // RadioButton2 chooses the direct posting this test is named for.
    in<QRadioButton>("RadioButton2")->setChecked(true);
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品借出修改成功！"}));
    EXPECT_FALSE(in("ToolButton2")->isEnabled());
    EXPECT_FALSE(in("Panel1")->isEnabled());
    // Stock drops 25 − 2 = 23, and the unit now holds the 2 lent.
    EXPECT_DOUBLE_EQ(StockPosting::readStock(db(), "总仓库", "0007").sl, 23);
    EXPECT_DOUBLE_EQ(StockPosting::readLent(db(), "青禾文具", "0007").sl, 2);
    w->ToolButton11Click();
    EXPECT_TRUE(audit->isEnabled());
    // The list was refreshed on leaving: the posted document has left the queue.
    EXPECT_EQ(audit->shownRows().size(), 0);
}

} // namespace
