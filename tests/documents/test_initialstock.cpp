/*
 * Tests opening-stock entry, both the InitialStock service and the Tform_csrk window that
 * main-window command N78 opens on the demo set. The service checks grid lines and saves them into
 * 库存信息表 and the csrk log. Its fixture seeds one stocked goods, S1 in 总仓库, plus warehouse and goods
 * masters. The service tests then check which lines are written, which are refused at pick and at
 * save, and that a failing write leaves both tables untouched. The window tests drive the grid
 * with typed text and key presses, pick the warehouse through its list window, and check editing,
 * formatting, totals and the saved rows.
 */
#include "documents/initialstockwindow.h"
#include "documents/initialstock.h"
#include "masterdata/listwindow.h"
#include "tests/support/gridkeys.h"
#include "tests/support/korvexfixture.h"

#include "common/sql.h"

#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace documents;

namespace {

// Builds one grid line of eleven cells: name and code first, then fixed text in columns 2 to 4,
// quantity, price and amount in columns 5 to 7, and three empty cells at the end.
QStringList line(const QString& name, const QString& code, const QString& quantity, const QString& price,
                 const QString& amount) {
    return {name, code, "型", "规", "个", quantity, price, amount, "", "", ""};
}

class InitialStockService : public ::testing::Test {
protected:
    void SetUp() override {
        // S1 already has stock in 总仓库, so entering it there again must be refused.
        sql::insertRow(db(), "库存信息表", {{"ckmc", "总仓库"}, {"bm", "S1"}, {"jm", "已有"}, {"sl", 5}});
        // The warehouse and goods the lines name are master rows: a save refuses one that is not.
        sql::insertRow(db(), "仓库信息表", {{"ckmc", "总仓库"}});
        for (const char* bm : {"G1", "G2", "G3", "S1"})
            sql::insertRow(db(), "货品信息表", {{"bm", QString::fromUtf8(bm)}});
    }
    QSqlDatabase db() const { return m_set.db(); }
    int count(const char* table) const {
        return sql::scalar(db(), QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromUtf8(table))).toInt();
    }
    // Returns the stored cells in the grid's column order, ordered by seq, and leaves out the
    // seeded S1 row so only the saved lines are compared.
    QList<QStringList> stored(const char* table) const {
        QList<QStringList> out;
        for (const QSqlRecord& r :
             sql::rows(db(), QStringLiteral("SELECT jm, bm, xh, gg, dw, sl, pjdj, je, ckmc FROM %1 WHERE bm<>'S1' "
                                            "ORDER BY seq")
                                 .arg(QString::fromUtf8(table)))) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.value(i).toString();
            out << cells;
        }
        return out;
    }
    testsupport::TempAccountSet m_set;
};

TEST_F(InitialStockService, SaveWritesTheCompleteLinesToStockAndLog) {
    // G2 lacks price and amount and the last line is empty, so only G1 and G3 are complete and get
    // written.
    const GridLines lines{line("笔", "G1", "3", "2.5", "7.50"), line("纸", "G2", "4", "", ""),
                          line("本", "G3", "1", "0.333", "0.33"), line("", "", "", "", "")};
    const InitialStock::Outcome o = InitialStock::save(db(), "总仓库", lines);
    ASSERT_EQ(o.status, InitialStock::Outcome::Saved) << o.text.toStdString();
    EXPECT_EQ(o.written, 2);
    // The amount "7.50" reads back as 7.5, and the price 0.333 is stored unrounded.
    const QList<QStringList> expected{{"笔", "G1", "型", "规", "个", "3", "2.5", "7.5", "总仓库"},
                                      {"本", "G3", "型", "规", "个", "1", "0.333", "0.33", "总仓库"}};
    EXPECT_EQ(stored("库存信息表"), expected);
    EXPECT_EQ(stored("csrk"), expected);
}

TEST_F(InitialStockService, StockedGoodsAreRefusedAtPickAndAtSave) {
    const GridLines lines{line("笔", "G1", "3", "2.5", "7.50"), line("已有", "S1", "1", "1", "1.00")};
    // The last argument is the 1-based line being picked; the second line holds S1, which is
    // already stocked in 总仓库.
    EXPECT_EQ(InitialStock::checkPick(db(), "总仓库", lines, 2), InitialStock::stockedText());
    // The same goods in another warehouse are new there.
    EXPECT_EQ(InitialStock::checkPick(db(), "五金仓库", lines, 2), std::nullopt);
    const InitialStock::Outcome o = InitialStock::save(db(), "总仓库", lines);
    EXPECT_EQ(o.status, InitialStock::Outcome::Refused);
    // A stocked-goods refusal carries no beep, unlike the duplicate refusal below.
    EXPECT_FALSE(o.beep);
    EXPECT_EQ(o.failure.text, "第【2】行的货品【已有】在仓库【总仓库】中已存在，无法进行初始录入！");
    EXPECT_EQ(count("库存信息表"), 1);
    EXPECT_EQ(count("csrk"), 0);
}

TEST_F(InitialStockService, GoodsTwiceInTheGridAreRefused) {
    const GridLines lines{line("笔", "G1", "3", "2.5", "7.50"), line("纸", "G2", "1", "1", "1.00"),
                          line("笔", "G1", "2", "2.5", "5.00")};
    // The pick check looks at the lines above only.
    EXPECT_EQ(InitialStock::checkPick(db(), "总仓库", lines, 3), InitialStock::duplicateText());
    // The first line has nothing above it, so it passes even though the third line repeats it.
    EXPECT_EQ(InitialStock::checkPick(db(), "总仓库", lines, 1), std::nullopt);
    const InitialStock::Outcome o = InitialStock::save(db(), "总仓库", lines);
    EXPECT_EQ(o.status, InitialStock::Outcome::Refused);
    EXPECT_TRUE(o.beep);
    // The failure points at row 3 and column 0, the name cell, in a hint box.
    EXPECT_EQ(o.failure, (EntryFailure{"你要录入的商品信息单据中已经存在！", EntryFailure::Box::Hint, 3, 0}));
    EXPECT_EQ(count("库存信息表"), 1);
    EXPECT_EQ(count("csrk"), 0);
}

TEST_F(InitialStockService, CodesThatDifferOnlyInLetterCaseAreOneGoods) {
    // The set compares codes without letter case: "G1" and "g1" would be two stock rows with one key.
    const GridLines lines{line("笔", "G1", "3", "2.5", "7.50"), line("笔", "g1", "2", "2.5", "5.00")};
    // g1 on the second line matches G1 above it, so the pick is refused as a duplicate.
    EXPECT_EQ(InitialStock::checkPick(db(), "总仓库", lines, 2), InitialStock::duplicateText());
    const InitialStock::Outcome o = InitialStock::save(db(), "总仓库", lines);
    EXPECT_EQ(o.status, InitialStock::Outcome::Refused);
    EXPECT_EQ(o.failure, (EntryFailure{"你要录入的商品信息单据中已经存在！", EntryFailure::Box::Hint, 2, 0}));
    EXPECT_EQ(count("库存信息表"), 1);
    // The stock check already ignores letter case through the database.
    EXPECT_EQ(InitialStock::checkPick(db(), "总仓库", {line("已有", "s1", "1", "1", "1.00")}, 1),
              InitialStock::stockedText());
}

TEST_F(InitialStockService, AFailedWriteLeavesBothTablesUnchanged) {
    // The trigger aborts every insert into the log.
    sql::exec(db(), "CREATE TRIGGER fail_log BEFORE INSERT ON csrk BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const InitialStock::Outcome o = InitialStock::save(db(), "总仓库", {line("笔", "G1", "3", "2.5", "7.50")});
    EXPECT_EQ(o.status, InitialStock::Outcome::Failed);
    // The engine's abort message reaches the outcome text.
    EXPECT_TRUE(o.text.contains("disk full"));
    // Only the seeded S1 row remains: the stock insert was undone along with the failed log
    // insert.
    EXPECT_EQ(count("库存信息表"), 1);
    EXPECT_EQ(count("csrk"), 0);
}

TEST(InitialStockChecks, WarehouseThenACompleteFirstLine) {
    const QStringList complete = line("笔", "G1", "3", "2.5", "7.50");
    const QStringList empty = line("", "", "", "", "");
    // The warehouse is checked before any line, and the first line must be complete. A complete
    // later line does not make up for an empty first line or one without a price.
    const struct {
        const char* name;
        GridLines lines;
        QString warehouse;
        std::optional<QString> text;
    } cases[] = {
        {"complete", {complete}, "总仓库", std::nullopt},
        {"no warehouse", {complete}, "", "收货仓库不可以为空！"},
        {"first line empty, second complete", {empty, complete}, "总仓库", "请录入完整数据后再保存！"},
        {"first line without price", {line("笔", "G1", "3", "", ""), complete}, "总仓库", "请录入完整数据后再保存！"},
    };
    for (const auto& c : cases) {
        const auto f = InitialStock::checkSave(c.lines, c.warehouse);
        EXPECT_EQ(f ? std::optional<QString>(f->text) : std::nullopt, c.text) << c.name;
    }
}

// The window opened by 初始入库 on the demo set.
class InitialStockWindow : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        loginAsAdministrator();
        // Logs in as administrator before running N78; the lookup below must then find the window
        // open.
        main()->runCommand("N78");
        w = forms::get<Tform_csrk>();
        ASSERT_NE(w, nullptr);
    }
    QSqlDatabase db() const { return data()->conn(); }
    LineGrid* grid() const { return w->grid(); }
    template <class T = QWidget> T* control(const char* name) const { return w->findChild<T*>(name); }
    QString cell(int l, int c) const { return grid()->text(l, c); }
    void key(Qt::Key k) { testsupport::pressKey(grid(), k); }
    void type(const QString& text) { testsupport::typeText(grid(), text); }
    void pickWarehouse(const QString& name) {
        // SpeedButton3 opens the warehouse list titled for this window. The row whose ckmc matches
        // name is made current and picked; if names repeat, the last match wins.
        w->SpeedButton3Click();
        auto* list = qobject_cast<MasterListWindow*>(forms::window("TForm_ckzl"));
        ASSERT_TRUE(list && list->isVisible());
        EXPECT_EQ(list->windowTitle(), "初始入库-选择仓库");
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->dataset()->record(r).value("ckmc").toString() == name)
                list->setCurrentRow(r);
        list->pickCurrent();
        // The user comes back to this window once the list has gone.
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QCoreApplication::processEvents();
    }
    Tform_csrk* w = nullptr;
};

TEST_F(InitialStockWindow, AnOpeningBalanceEnteredAndSaved) {
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【初始入库】");
    // While this window is open the main window stays disabled, until ToolButton11 closes it.
    EXPECT_FALSE(main()->isEnabled());
    EXPECT_FALSE(control("ToolButton1")->isEnabled());
    EXPECT_TRUE(control("ToolButton2")->isEnabled());
    // The grid opens with 100 lines.
    EXPECT_EQ(grid()->lineCount(), 100);

    // Leftover text placed before the warehouse is picked.
    grid()->setText(1, 0, "残留");
    pickWarehouse("总仓库");
    EXPECT_EQ(control<QComboBox>("ComboBox3")->currentText(), "总仓库");
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(cell(1, 0), ""); // the warehouse change emptied the lines

    // Goods by the drop-down: the code typed into the name cell, Enter takes the goods found.
    control<QRadioButton>("radiohprk3")->click();
    grid()->setFocus();
    grid()->setCurrent(1, 0);
    type("0002");
    ASSERT_TRUE(w->dropDown()->isVisible());
    // After the pick, the cursor skips columns 2 to 4 and lands on the quantity column 5, which is
    // set to 0.
    key(Qt::Key_Return);
    EXPECT_EQ(cell(1, 1), "0002");
    EXPECT_EQ(cell(1, 0), "A3复印纸");
    EXPECT_EQ(grid()->currentColumn(), 5);
    EXPECT_EQ(cell(1, 5), "0");
    grid()->setCurrent(1, 5);
    type("3");
    key(Qt::Key_Return);
    grid()->setCurrent(1, 6);
    grid()->setText(1, 6, "");
    type("2.5");
    key(Qt::Key_Return);
    // Enter formats the price to two places and fills the amount, 3 × 2.5 = 7.50. The labels then
    // show the quantity and amount totals.
    EXPECT_EQ(cell(1, 6), "2.50");
    EXPECT_EQ(cell(1, 7), "7.50");
    EXPECT_EQ(control<QLabel>("Label7")->text(), "3");
    EXPECT_EQ(control<QLabel>("Label8")->text(), "7.50");

    // Saving reports success in a message box and writes the stock row and its csrk log row. It
    // then returns the window to idle with the lines cleared.
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts().last(), "初始入库成功！");
    const QSqlRecord r =
        sql::rows(db(), "SELECT sl, pjdj, je FROM 库存信息表 WHERE ckmc='总仓库' AND bm='0002'").value(0);
    EXPECT_EQ(r.value(0).toDouble(), 3);
    EXPECT_EQ(r.value(1).toDouble(), 2.5);
    EXPECT_EQ(r.value(2).toDouble(), 7.5);
    EXPECT_EQ(sql::scalar(db(), "SELECT count(*) FROM csrk WHERE bm='0002'").toInt(), 1);
    // Idle: only 新入库 and 退出.
    EXPECT_TRUE(control("ToolButton1")->isEnabled());
    EXPECT_FALSE(control("ToolButton2")->isEnabled());
    EXPECT_FALSE(control("Panel1")->isEnabled());
    EXPECT_EQ(cell(1, 1), "");
    // ToolButton11 closes the window, which enables the main window again.
    w->ToolButton11Click();
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(InitialStockWindow, PickingStockedGoodsEmptiesTheLine) {
    // Typing the warehouse name into the box is enough for the stock check, without a pick from
    // the list.
    control<QComboBox>("ComboBox3")->setEditText("总仓库");
    control<QRadioButton>("radiohprk3")->click();
    grid()->setFocus();
    grid()->setCurrent(1, 0);
    // 0001 already has stock in 总仓库 on the demo set. Picking it is therefore refused, the line is
    // emptied and the cursor goes back to the name cell.
    type("0001");
    key(Qt::Key_Return);
    EXPECT_EQ(m_boxes.texts().last(), "你要录入的商品信息此仓库中已经存在！");
    EXPECT_EQ(cell(1, 1), "");
    EXPECT_EQ(grid()->currentColumn(), 0);
}

TEST_F(InitialStockWindow, DeletingALineMovesTheLinesBelowUp) {
    // Each of the 100 name cells holds its own line number, so the shift after a delete can be
    // read back directly.
    for (int l = 1; l <= 100; ++l)
        grid()->setText(l, 0, QString::number(l));
    control<QRadioButton>("radiohprk2")->click();
    EXPECT_EQ(grid()->currentLine(), 100); // every name filled: the last line
    grid()->setCurrent(5, 0);
    // N1 deletes the current fifth line: each line below moves up one, the hundredth into the
    // ninety-ninth, and the last line is left empty.
    w->N1Click();
    EXPECT_EQ(cell(5, 0), "6");
    EXPECT_EQ(cell(99, 0), "100");
    EXPECT_EQ(cell(100, 0), "");
}

TEST_F(InitialStockWindow, EnterRewritesThePrice) {
    // Two decimals first, then the set's format once the cursor has moved on.
    LoginState::instance().setSetSettings("0.000", "0", "false", "false");
    grid()->setFocus();
    grid()->setText(1, 6, "1.2345");
    grid()->setCurrent(1, 6);
    key(Qt::Key_Return);
    // 1.2345 is rounded to two places first and then shown with the set's three places as 1.230,
    // and Enter moves on to the amount column 7.
    EXPECT_EQ(cell(1, 6), "1.230");
    EXPECT_EQ(grid()->currentColumn(), 7);

    grid()->setText(1, 6, "1.2.3");
    grid()->setCurrent(1, 6);
    key(Qt::Key_Return);
    // A second decimal point makes the text no number: a message is shown and the cursor stays on
    // the price.
    EXPECT_EQ(m_boxes.texts().last(), "数量或单价为非法数字！");
    EXPECT_EQ(grid()->currentColumn(), 6);
}

} // namespace
