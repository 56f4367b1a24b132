/*
 * Tests the loss (SHD) document, which issues goods out of a warehouse with no partner unit.
 * LossSave calls DocumentSave on a temporary SQLite account set seeded with 6 of G1 worth 20 in
 * 总仓. It checks stock refusals, direct posting into 库存信息表, queued saves, a posting from a second
 * connection and rollback on a failed write. LossWindow opens the loss entry window on the demo
 * set through its menu command and types into the grid key by key. It checks the messages, the
 * cells and the stock left after a save.
 */
#include "documents/documentsave.h"
#include "documents/losswindow.h"
#include "documents/numbering.h"
#include "documents/stockposting.h"
#include "tests/documents/engineset.h"
#include "tests/documents/stockwindowfixture.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"
#include "common/sqlitefile.h"

#include <QLabel>
#include <QRadioButton>
#include <QTest>

using namespace documents;

namespace {

// ---- the save service with the loss kind ----

class LossSave : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = m_set.db();
        nameMasters(m_db, {"G1", "G7"});
        // G1 starts at 6 units worth 20, an average of 20 / 6 ≈ 3.333. G7 is named but gets no
        // stock row.
        sql::insertRow(m_db, "库存信息表",
                       {{"ckmc", "总仓"}, {"bm", "G1"}, {"jm", "螺丝"}, {"sl", 6.0}, {"je", 20.0}, {"pjdj", 20.0 / 6}});
    }
    stock::Row stockOf(const QString& bm) { return StockPosting::readStock(m_db, "总仓", bm); }
    int count(const QString& statement) { return sql::scalar(m_db, statement).toInt(); }
    // The header is filled without a partner.
    static Draft draft(const QString& number, QList<DraftLine> lines) {
        Draft d;
        d.number = number;
        d.serial = 1;
        d.warehouse = "总仓";
        d.date = "2026-12-13";
        d.operatorName = "超级管理员";
        d.lines = std::move(lines);
        return d;
    }
    static DraftLine line(const QString& bm, double sl, double price, const QString& name = "螺丝") {
        // The amount is rounded with the "0.00" format, so line("G7", 3, 1.111) stores 3.33. The
        // last field, 碎了, is stored as the line's shbz1.
        return DraftLine{name, bm, "", "", "个", sl, price, num::roundAmount(sl * price, "0.00"), "", "碎了"};
    }
    const DocumentKind& loss = kind(Kind::Loss);
    // The set lives in a file with a path, so a second connection can open the same data.
    testsupport::TempAccountSet m_set;
    QSqlDatabase m_db;
};

TEST_F(LossSave, StockRefusalsWriteNothing) {
    const struct {
        const char* name;
        QList<DraftLine> lines;
        const char* refusal;
    } cases[] = {
        {"more than the stock",
         {line("G1", 7, 1)},
         "仓库【总仓】中,货品【螺丝】的数量仅为【6】,数量不够，无法进行损耗录入！"},
        {"two lines of one goods",
         {line("G1", 4, 1), line("G1", 3, 1)},
         "仓库【总仓】中,货品【螺丝】的数量仅为【6】,数量不够，无法进行损耗录入！"},
        {"no stock row",
         {line("G1", 1, 1), line("G7", 1, 1, "垫片")},
         "仓库【总仓】中,没有货品【垫片】的信息,无法进行损耗录入！"},
    };
    // SHD-1 is reused for every case and mode. That only works because each refusal writes
    // nothing.
    for (const auto& c : cases)
        for (SaveMode mode : {SaveMode::AfterAudit, SaveMode::Direct}) {
            const SaveOutcome o = DocumentSave::saveNew(m_db, loss, draft("SHD-1", c.lines), {mode, "0.00", true});
            EXPECT_EQ(o.status, SaveOutcome::StockRefused) << c.name;
            EXPECT_EQ(o.text, QString::fromUtf8(c.refusal)) << c.name;
        }
    // The header, detail and queue counts are summed, so any stray row in any of the three fails
    // the check.
    EXPECT_EQ(count("SELECT count(*) FROM 损耗信息表") + count("SELECT count(*) FROM 损耗信息详表") +
                  count("SELECT count(*) FROM 单据审核表"),
              0);
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 6);
}

TEST_F(LossSave, DirectPostingIssuesInTheAmountForm) {
    // An equal quantity passes; the row keeps its average and is valued in the amount format.
    ASSERT_EQ(
        DocumentSave::saveNew(m_db, loss, draft("SHD-1", {line("G1", 5, 2)}), {SaveMode::Direct, "0.00", true}).status,
        SaveOutcome::Saved);
    // Issuing 5 at the average 20 / 6 leaves 20 − 5 × 20 / 6 ≈ 3.333, stored as 3.33. The line's
    // own amount of 10.00 is not what is removed.
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 1);
    EXPECT_DOUBLE_EQ(stockOf("G1").je, 3.33);
    // A direct save marks both the header and its detail lines as audited, and adds no queue row.
    EXPECT_EQ(count("SELECT count(*) FROM 损耗信息表 WHERE shbz='已审核' AND djlx='货品损耗'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM 损耗信息详表 WHERE shbz='已审核' AND shbz1='碎了'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表"), 0);
    // Negative stock allowed: a goods without a row gets −q, −a and a / q, rounded.
    ASSERT_EQ(
        DocumentSave::saveNew(m_db, loss, draft("SHD-2", {line("G7", 3, 1.111)}), {SaveMode::Direct, "0.00", false})
            .status,
        SaveOutcome::Saved);
    EXPECT_DOUBLE_EQ(stockOf("G7").sl, -3);
    // The line amount 3 × 1.111 = 3.333 is rounded to 3.33 and stored negated. Its average is 3.33
    // / 3 = 1.11.
    EXPECT_DOUBLE_EQ(stockOf("G7").je, -3.33);
    EXPECT_DOUBLE_EQ(stockOf("G7").pjdj, 1.11);
}

TEST_F(LossSave, ReChecksAndAFailureLeaveEverythingAsItWas) {
    const Draft d = draft("SHD-3", {line("G1", 1, 2)});
    ASSERT_EQ(DocumentSave::saveNew(m_db, loss, d, {SaveMode::AfterAudit, "0.00", true}).status, SaveOutcome::Saved);
    // Saving the same number again as a new document is refused.
    EXPECT_EQ(DocumentSave::saveNew(m_db, loss, d, {SaveMode::AfterAudit, "0.00", true}).status,
              SaveOutcome::NumberTaken);
    // A modify keeps one header and one queue row; a posting by another connection stops further changes.
    ASSERT_EQ(DocumentSave::saveModify(m_db, loss, d, {SaveMode::AfterAudit, "0.00", true}).status, SaveOutcome::Saved);
    // One header plus one queue row: the modify replaced them and did not add to them.
    EXPECT_EQ(count("SELECT count(*) FROM 损耗信息表") + count("SELECT count(*) FROM 单据审核表"), 2);
    // A separate connection to the same file posts the queued document. m_db therefore meets an
    // audit made outside its own connection.
    SqliteFile other = SqliteFile::open(m_set.path());
    ASSERT_EQ(StockPosting::postQueued(other.db(), "SHD-3", "损耗单据", true).status, PostResult::Posted);
    EXPECT_EQ(DocumentSave::saveModify(m_db, loss, d, {SaveMode::Direct, "0.00", true}).status,
              SaveOutcome::AlreadyAudited);
    // The refused modify did not post again: the stock is still 6 − 1 = 5, not 4.
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 5);

    // The stock row refuses the write of a direct save: lines, header and stock stay as they were.
    sql::exec(m_db, "CREATE TRIGGER stop BEFORE UPDATE ON 库存信息表 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const SaveOutcome failed =
        DocumentSave::saveNew(m_db, loss, draft("SHD-4", {line("G1", 2, 2)}), {SaveMode::Direct, "0.00", true});
    EXPECT_EQ(failed.status, SaveOutcome::Failed);
    EXPECT_EQ(count("SELECT count(*) FROM 损耗信息表 WHERE djbh='SHD-4'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM 损耗信息详表 WHERE djbh='SHD-4'"), 0);
    EXPECT_DOUBLE_EQ(stockOf("G1").sl, 5);
}

// ---- the window ----

class LossWindow : public StockWindowFixture {
protected:
    void SetUp() override {
        StockWindowFixture::SetUp();
        LoginState& s = LoginState::instance();
        // The first three set settings are passed back unchanged and the fourth is set to "false"
        // before N29 opens the window.
        s.setSetSettings(s.xsdcd(), s.sffs(), s.shf(), "false");
        main()->runCommand("N29");
        w = forms::get<Tform_hpsh>();
        ASSERT_NE(w, nullptr);
        w->findChild<QRadioButton*>("radiohprk3")->setChecked(true);
    }
    void keys(const QString& text) {
        // Each character is sent on its own, and '\n' becomes Return. A string can therefore type
        // a figure and then move the cursor.
        for (QChar ch : text) {
            if (ch == '\n')
                key(w, Qt::Key_Return);
            else
                type(w, ch);
        }
    }
    QString cell(int line, int column) const { return w->grid()->text(line, column); }
    Tform_hpsh* w = nullptr;
};

TEST_F(LossWindow, NewLossPickedAndPostedDirectly) {
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【损耗单录入】");
    EXPECT_EQ(w->findChild<QLineEdit*>("Edit3")->text(), "SHD-2026-03-10-00001");
    EXPECT_FALSE(w->findChild<QWidget*>("ComboBox1")->isVisibleTo(w));
    // The loss window hides ComboBox1 and ComboBox5; it has no partner to choose.
    EXPECT_FALSE(w->findChild<QWidget*>("ComboBox5")->isVisibleTo(w));
    // Nothing chosen yet: the header check.
    w->ToolButton2Click();
    // The refused save keeps the same number for the next attempt.
    EXPECT_EQ(w->findChild<QLineEdit*>("Edit3")->text(), "SHD-2026-03-10-00001");
    w->findChild<QComboBox*>("ComboBox3")->setEditText("总仓库");
    w->findChild<QRadioButton*>("RadioButton2")->setChecked(true);
    m_boxes.clear();
    // 订书机 (0007): 25 in stock at 12.40; the lookup list gives the stock's average as the price.
    w->grid()->setCurrent(1, 0);
    keys("0007\n");
    EXPECT_EQ(cell(1, 1), "0007");
    // The price is the stock average as the lookup list gives it, without amount formatting.
    EXPECT_EQ(cell(1, 6), "12.4");
    keys("26");
    // 26 > 25 brings a warning prefixed with 注意 and empties the quantity.
    EXPECT_EQ(m_boxes.texts(), QStringList({"注意：仓库【总仓库】中,货品【订书机】仅剩下   25个 ，数量不够！"}));
    EXPECT_EQ(cell(1, 5), "");
    m_boxes.clear();
    keys("5\n\n\n\n");
    EXPECT_EQ(cell(1, 7), "62.00");
    EXPECT_EQ(w->grid()->currentLine(), 2) << "Enter passes over the remark and starts the next line";
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品损耗单录入成功！"}));
    EXPECT_FALSE(w->findChild<QWidget*>("Panel1")->isEnabled());
    EXPECT_TRUE(w->findChild<QWidget*>("ToolButton1")->isEnabled());
    // Stock drops 25 − 5 = 20.
    EXPECT_DOUBLE_EQ(StockPosting::readStock(data()->conn(), "总仓库", "0007").sl, 20);
}

// A goods taken, or a quantity typed, before 损耗仓库 is chosen: there is no stock to weigh it against, so the clerk is
// told the warehouse is wanted and sent there; what was typed stays in the line.
TEST_F(LossWindow, AGoodsBeforeItsWarehouseIsRefusedKeepingWhatWasTyped) {
    auto* warehouse = w->findChild<QComboBox*>("ComboBox3");
    // SetUp chose no warehouse, so the combo starts empty.
    ASSERT_EQ(warehouse->currentText(), "");
    w->grid()->setFocus();
    w->grid()->setCurrent(1, 0);
    m_boxes.clear();
    keys("0007\n");
    EXPECT_EQ(m_boxes.texts(), QStringList{"损耗仓库不可以为空！"});
    EXPECT_EQ(cell(1, 0), "0007") << "the search typed stays";
    EXPECT_EQ(cell(1, 1), "") << "nothing is taken without its warehouse";
    // The focus may land on the combo box or on its line edit, so either one counts.
    EXPECT_TRUE(w->focusWidget() == warehouse || w->focusWidget() == warehouse->lineEdit());

    // A line the goods picker filled, its quantity typed.
    const QStringList picked{"订书机", "0007", "", "", "个"};
    for (int column = 0; column < picked.size(); ++column)
        w->grid()->setText(2, column, picked.at(column));
    w->grid()->setText(2, 6, "12.4");
    w->grid()->setFocus();
    w->grid()->setCurrent(2, 5);
    m_boxes.clear();
    keys("5");
    EXPECT_EQ(m_boxes.texts(), QStringList{"损耗仓库不可以为空！"});
    EXPECT_EQ(cell(2, 5), "5") << "the figure typed stays";
    EXPECT_TRUE(w->focusWidget() == warehouse || w->focusWidget() == warehouse->lineEdit());

    // With the warehouse chosen the same search takes the goods.
    warehouse->setEditText("总仓库");
    w->grid()->clearLine(2);
    w->grid()->setFocus();
    w->grid()->setCurrent(1, 0);
    w->grid()->setText(1, 0, "");
    m_boxes.clear();
    keys("0007\n");
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join('|').toStdString();
    EXPECT_EQ(cell(1, 1), "0007");
}

TEST_F(LossWindow, SaveRefusalsWithTheirTexts) {
    const struct {
        const char* name;
        const char* warehouse;
        QStringList line;
        QString expected;
    } cases[] = {
        {"no warehouse", "", {"订书机", "0007", "", "", "个", "1", "2", "2.00"}, "损耗仓库不可以为空！"},
        {"no amount",
         "总仓库",
         {"订书机", "0007", "", "", "个", "1", "2", ""},
         "第【1】行有错误。数量、金额、单价不可以为空！"},
        {"quantity 0",
         "总仓库",
         {"订书机", "0007", "", "", "个", "0", "2", "0.00"},
         "第【1】行有错误。数量不可以小于等于0,金额、单价不可以小于0！"},
        {"short stock",
         "总仓库",
         {"订书机", "0007", "", "", "个", "30", "2", "60.00"},
         "仓库【总仓库】中,货品【订书机】的数量仅为【25】,数量不够，无法进行损耗录入！"},
        {"a goods the warehouse lacks",
         "总仓库",
         {"复印纸", "0002", "", "", "包", "1", "2", "2.00"},
         "仓库【总仓库】中,没有货品【复印纸】的信息,无法进行损耗录入！"},
    };
    for (const auto& c : cases) {
        w->findChild<QComboBox*>("ComboBox3")->setEditText(c.warehouse);
        for (int col = 0; col < c.line.size(); ++col)
            w->grid()->setText(1, col, c.line.at(col));
        m_boxes.clear();
        w->ToolButton2Click();
        EXPECT_EQ(m_boxes.texts(), QStringList({c.expected})) << c.name;
    }
    // None of the five refused saves wrote a header.
    EXPECT_EQ(sql::scalar(data()->conn(), "SELECT count(*) FROM 损耗信息表").toInt(), 0);
}

} // namespace
