/*
 * Checks return-in and return-out documents end to end. DocumentSave either queues a draft in
 * 单据审核表 or posts it straight into 库存信息表, and StockPosting::postQueued posts queued drafts later.
 * ReturnLines builds the filtered line totals that the line list shows. The Returns fixture gives
 * each test a temporary set holding one item, G1, in 总仓 with sl 3 and je 10, so every posted
 * amount below is traced from that row's average of 10/3. The window tests drive the entry,
 * audit-centre and line-list forms through StockWindowFixture and check both what the forms show
 * and what they write.
 */
#include "documents/documentsave.h"
#include "documents/returnoutwindow.h"
#include "documents/returninwindow.h"
#include "documents/returnlinelist.h"
#include "documents/auditcentre.h"
#include "documents/stockposting.h"
#include "masterdata/finddialog.h"
#include "tests/documents/engineset.h"
#include "tests/documents/stockwindowfixture.h"

#include "common/dates.h"
#include "common/sql.h"

#include <QLabel>
#include <QRadioButton>
#include <QTest>

using namespace documents;

namespace {

// Each test gets a fresh temporary set, so rows and stock written by one test never reach another.
class Returns : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = m_set.db();
        sql::insertRow(m_db, "货品信息表", {{"bm", "G1"}, {"jm", "螺丝"}, {"rbdj", 7.0}});
        nameMasters(m_db);
        // pjdj is je divided by sl, 10/3; the expected amounts after each posting are worked out
        // from this value.
        sql::insertRow(m_db, "库存信息表",
                       {{"ckmc", "总仓"}, {"bm", "G1"}, {"jm", "螺丝"}, {"sl", 3.0}, {"je", 10.0}, {"pjdj", 10.0 / 3}});
    }
    stock::Row stockOf(const QString& bm) { return StockPosting::readStock(m_db, "总仓", bm); }
    int count(const QString& statement, const QVariantList& values = {}) {
        return sql::scalar(m_db, statement, values).toInt();
    }
    // Every draft has a single line whose amount is sl × price, unrounded. All drafts share one
    // partner and one warehouse, so they all post into the same stock row.
    static Draft draft(const QString& number, double sl, double price) {
        Draft d;
        d.number = number;
        d.serial = 1;
        d.partner = "客户甲";
        d.warehouse = "总仓";
        d.date = "2026-12-13";
        d.summary = "退回";
        d.operatorName = "超级管理员";
        d.lines = {DraftLine{"螺丝", "G1", "", "", "个", sl, price, sl * price, "A区", "破损"}};
        return d;
    }
    testsupport::TempAccountSet m_set;
    QSqlDatabase m_db;
};

TEST_F(Returns, SavesQueueOrPostInTheAmountForm) {
    const SaveOptions queue{SaveMode::AfterAudit, "0.00", true};
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::ReturnIn), draft("THRKD-1", 2, 1.005), queue).status,
              SaveOutcome::Saved);
    // A queued save writes the header and lines but leaves stock alone. The line keeps the typed
    // price 1.005 and the amount 2 × 1.005 = 2.01.
    const QSqlRecord line = sql::rows(m_db, "SELECT * FROM 退货入库信息详表").value(0);
    EXPECT_DOUBLE_EQ(line.value("chdj").toDouble(), 1.005);
    EXPECT_DOUBLE_EQ(line.value("je").toDouble(), 2.01);
    EXPECT_EQ(line.value("thbz").toString(), "破损");
    EXPECT_EQ(line.value("dwjc").toString(), "客户甲");
    EXPECT_EQ(count("SELECT count(*) FROM 退货入库信息表 WHERE czy='超级管理员' AND shbz='未审核' AND bh=1"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djmc='退货入库' AND zy='退回'"), 1);
    // The stock is still 3 because the queued save posted nothing.
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 3);

    // Direct: returned receipt at the row's average, rounded to the amount format; only the header is marked.
    const SaveOptions direct{SaveMode::Direct, "0.00", true};
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::ReturnIn), draft("THRKD-2", 2, 99), direct).status,
              SaveOutcome::Saved);
    // 2 are received at the average 10/3, which adds 6.666…, rounded to 6.67 by "0.00". So sl goes
    // 3 + 2 = 5 and je goes 10 + 6.67 = 16.67; the line price 99 is not used.
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 5);
    EXPECT_DOUBLE_EQ(stockOf("G1").je, 16.67);
    EXPECT_EQ(count("SELECT count(*) FROM 退货入库信息表 WHERE djbh='THRKD-2' AND shbz='已审核'"), 1);
    // A direct save marks its header and creates no entry in the audit table.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh='THRKD-2'"), 0);
    // Return out: removal at the average, no stock check at save.
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::ReturnOut), draft("THCKD-1", 9, 1), direct).status,
              SaveOutcome::Saved);
    // 9 are removed at 10/3, which takes 30.00: sl becomes 5 − 9 = −4 and je becomes 16.67 − 30.00
    // = −13.33. The row is allowed to go negative.
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, -4);
    EXPECT_DOUBLE_EQ(stockOf("G1").je, -13.33);
    // The return-out line still stores its own price 1 in jhdj.
    EXPECT_DOUBLE_EQ(sql::scalar(m_db, "SELECT jhdj FROM 退货出库信息详表").toDouble(), 1);
}

TEST_F(Returns, TheAuditCentrePostsSavedReturns) {
    const SaveOptions queue{SaveMode::AfterAudit, "0.00", true};
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::ReturnIn), draft("THRKD-1", 3, 5), queue).status,
              SaveOutcome::Saved);
    ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::ReturnOut), draft("THCKD-1", 1, 5), queue).status,
              SaveOutcome::Saved);
    EXPECT_EQ(StockPosting::postQueued(m_db, "THRKD-1", "退货入库", true).message, "退货入库单过帐成功！");
    // Posting 3 at the average 10/3 adds exactly 10, so je is 20 and not 10 + 3 × 5.
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 6);
    EXPECT_DOUBLE_EQ(stockOf("G1").je, 20);
    EXPECT_EQ(StockPosting::postQueued(m_db, "THCKD-1", "退货出库", true).message, "退货出库单过帐成功！");
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 5);
    // Posting marks both queue entries, one per document.
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE shbz='已审核'"), 2);
    // A modify after the posting is refused.
    EXPECT_EQ(DocumentSave::saveModify(m_db, kind(Kind::ReturnIn), draft("THRKD-1", 1, 1), queue).status,
              SaveOutcome::AlreadyAudited);
}

// The lines' total is their amounts' exact sum: lines that cancel out total 0, never a binary remainder written
// with an exponent.
TEST_F(Returns, TheLineTotalIsTheExactSumOfTheAmounts) {
    // Summed as doubles, 1.1 + 1.1 + 1.1 − 3.3 leaves about 4.4e-16, not 0. The status still
    // expects 0, so the total cannot be that plain double sum.
    for (const double je : {1.1, 1.1, 1.1, -3.3})
        sql::insertRow(m_db, documents::kind(Kind::ReturnIn).lineTable, {{"djbh", "THRKD-9"}, {"bm", "Q"}, {"je", je}});
    const ReturnLineTotals t =
        ReturnLines::totals(m_db, Kind::ReturnIn, *ReturnLines::filter(Kind::ReturnIn, {"货品编码", "=", "Q"}));
    EXPECT_EQ(t.count, 4);
    // There is no closing 。 even though the total is 0; only the empty result below ends with one.
    EXPECT_EQ(t.status, "4条记录,合计总金额0元");
}

TEST_F(Returns, LineSearchComparesThroughAFixedList) {
    const SaveOptions queue{SaveMode::AfterAudit, "0.00", true};
    // The codes are chosen so that a wildcard reading of "A%" or "A_" would match several of them.
    for (const char* code : {"A", "AB", "A%", "a_"}) {
        sql::insertRow(m_db, "货品信息表", {{"bm", QString::fromUtf8(code)}}); // goods of the set
        Draft d = draft(QStringLiteral("THRKD-") + code, 1, 2);
        // Each draft has one line with sl 1 at price 2, so every matching line adds 2 to the
        // total.
        d.lines.first().bm = code;
        ASSERT_EQ(DocumentSave::saveNew(m_db, kind(Kind::ReturnIn), d, queue).status, SaveOutcome::Saved);
    }
    const struct {
        const char* comparison;
        const char* value;
        int count;
    } cases[] = {
        {"=", "A", 1},           {"like", "A", 1}, // no wildcard added
        {"like", "A%", 1},                         // the value's own wildcards are taken literally
        {"like", "A_", 1},                         // "a_" only, compared as the database compares text
        {"' or 1=1 --", "A", 1},                   // an operator text carrying SQL is a like
    };
    // Every case expects exactly one match, so each status reads 2元.
    for (const auto& c : cases) {
        const auto f = ReturnLines::filter(Kind::ReturnIn, {"货品编码", c.comparison, c.value});
        ASSERT_TRUE(f) << c.comparison;
        const ReturnLineTotals t = ReturnLines::totals(m_db, Kind::ReturnIn, *f);
        EXPECT_EQ(t.count, c.count) << c.comparison << " " << c.value;
        EXPECT_EQ(t.status, QStringLiteral("%1条记录,合计总金额2元").arg(c.count).toStdString().c_str());
    }
    // A code with no lines gives an empty result, and only that status ends with 。.
    EXPECT_EQ(
        ReturnLines::totals(m_db, Kind::ReturnIn, *ReturnLines::filter(Kind::ReturnIn, {"货品编码", "=", "Z"})).status,
        "0条记录,合计总金额0元。");
    // Field captions outside the kind's list give nothing to run.
    EXPECT_FALSE(ReturnLines::filter(Kind::ReturnIn, {"bm", "=", "A"}));
    EXPECT_FALSE(ReturnLines::filter(Kind::ReturnIn, {"供货单位", "=", "A"}));
    // 供货单位 is in ReturnOut's caption list but not in ReturnIn's.
    EXPECT_TRUE(ReturnLines::filter(Kind::ReturnOut, {"供货单位", "=", "A"}));
}

// ---- windows ----

class ReturnWindows : public StockWindowFixture {};

TEST_F(ReturnWindows, NewReturnInSavedDirectly) {
    main()->runCommand("N37");
    auto* w = forms::get<Tform_hptk_rk>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【退货入库单录入】");
    // The number is the THRKD prefix, a date and the serial 00001.
    EXPECT_EQ(w->findChild<QLineEdit*>("Edit3")->text(), "THRKD-2026-03-10-00001");
    EXPECT_FALSE(w->findChild<QWidget*>("ComboBox5")->isVisibleTo(w));
    w->findChild<QComboBox*>("ComboBox1")->setEditText("青禾文具");
    w->findChild<QComboBox*>("ComboBox3")->setEditText("总仓库");
    w->findChild<QRadioButton*>("radiohprk3")->setChecked(true);
    w->findChild<QRadioButton*>("RadioButton2")->setChecked(true);
    // Typing a code into the first data row and pressing Return looks the goods up and fills the
    // row.
    w->grid()->setCurrent(1, 0);
    type(w, "0007");
    key(w, Qt::Key_Return);
    EXPECT_EQ(w->grid()->text(1, 6), "18"); // the goods' 单价 as stored
    // Column 5 is set to 2 before saving.
    w->grid()->setText(1, 5, "2");
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"退货入库单录入成功！"}));
    // The stock of 0007 is read back after the save, showing that the save posted at once.
    EXPECT_DOUBLE_EQ(StockPosting::readStock(db(), "总仓库", "0007").sl, 27);
    // Exactly one header is marked 已审核, which confirms the direct path.
    EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM 退货入库信息表 WHERE shbz='已审核'").toInt(), 1);
}

TEST_F(ReturnWindows, LoadShowsTwoDecimalsUnderAnyFormat) {
    Draft d;
    d.number = "THCKD-2026-03-01-00001";
    d.serial = 1;
    d.partner = "青禾文具";
    d.warehouse = "总仓库";
    d.lines = {DraftLine{"订书机", "0007", "", "", "个", 3, 1.2345, 3.7035, "", "返厂"}};
    // Saved under "0.0000", so the line keeps the amount 3.7035.
    ASSERT_EQ(DocumentSave::saveNew(db(), kind(Kind::ReturnOut), d, {SaveMode::AfterAudit, "0.0000", true}).status,
              SaveOutcome::Saved);
    LoginState& state = LoginState::instance();
    // The amount format changes to "0.000" while the other three settings stay as they are. The
    // loaded window must ignore both the saving format and this one.
    state.setSetSettings("0.000", state.sffs(), state.shf(), state.fkc());
    main()->runCommand("N21");
    auto* audit = forms::get<Tform_shzx>();
    // This list holds the one queued document.
    audit->RadioButton7Click();
    ASSERT_EQ(audit->shownRows().size(), 1);
    audit->setCurrentRow(0);
    // Opens the selected document in its modify window.
    audit->ToolButton1Click();
    auto* w = qobject_cast<Tform_hptk_ck*>(forms::window("Tform_hptk_ck"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "退货出库单修改");
    // 3.7035 shows as 3.70 both in grid column 7 and in Label8.
    EXPECT_EQ(w->grid()->text(1, 7), "3.70");
    EXPECT_EQ(w->findChild<QLabel*>("Label8")->text(), "3.70");
    EXPECT_EQ(w->grid()->text(1, 9), "返厂");
}

TEST_F(ReturnWindows, LineListSearchesThroughTheFindDialog) {
    Draft d;
    d.number = "THRKD-1";
    d.partner = "青禾文具";
    d.warehouse = "总仓库";
    d.lines = {DraftLine{"订书机", "0007", "", "", "个", 3, 2, 6, "", ""},
               DraftLine{"A4复印纸", "0001", "", "", "包", 1, 20, 20, "", ""}};
    ASSERT_EQ(DocumentSave::saveNew(db(), kind(Kind::ReturnIn), d, {SaveMode::AfterAudit, "0.00", true}).status,
              SaveOutcome::Saved);
    // ensure creates the list window when none is registered yet.
    auto* list =
        qobject_cast<Tform_thrk_cx_qb*>(forms::ensure("Tform_thrk_cx_qb", [] { return new Tform_thrk_cx_qb; }));
    list->show();
    // Both lines of THRKD-1 are listed before any search runs.
    EXPECT_EQ(list->grid()->model()->rowCount(), 2);
    list->ToolButton1Click();
    auto* find = forms::get<Tform_gyscx>();
    ASSERT_TRUE(find->isVisible());
    EXPECT_EQ(find->windowTitle(), "退货入库信息详细查询");
    find->findChild<QComboBox*>("ComboBox1")->setCurrentText("货品编码");
    find->findChild<QLineEdit*>("Edit1")->setText("0007");
    // Running the search closes the dialog and enables the list again.
    find->BitBtn1Click();
    EXPECT_FALSE(find->isVisible());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->grid()->model()->rowCount(), 1);
    // Only the 0007 line is left: 3 × 2 = 6.
    EXPECT_EQ(list->status(), "1条记录,合计总金额6元");
    // An unknown field runs nothing: beep and the empty total.
    EXPECT_TRUE(list->Actfind1Execute({"备注", "=", "x"}));
    EXPECT_EQ(list->status(), "0条记录,合计总金额0元。");
    EXPECT_EQ(m_boxes.beeps(), 1);
    // The grid keeps the earlier single row, because the unknown field ran no query.
    EXPECT_EQ(list->grid()->model()->rowCount(), 1);
}

} // namespace
