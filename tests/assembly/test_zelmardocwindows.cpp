/*
 * Drives the production windows end to end against a test server set: building a bill of
 * materials, assembling and dismantling with their stock moves, the roads by which a typed code or
 * cell figure is taken, rights checks on windows reached through pickers, and the assembly query's
 * listing, totals, view and delete, plus backup with restore. ProductionWindows seeds two
 * warehouses and two parts with stock in 仓库A, pins the clock and logs in, and only then creates
 * the windows. QueryAndMaintenance adds model M1 and two saved assembly documents on top of that.
 * Tests either call the windows' click and key handlers directly or send real input through the
 * test support, then read back boxes, grid cells, the message boxes recorded in m_boxes, and
 * database rows. ListedScModelClerk runs only as the child program that one query test launches.
 */
#include "zelmarfixture.h"

#include "assembly/documentquerywindow.h"
#include "assembly/docwindow.h"
#include "assembly/evaluationreportwindow.h"
#include "assembly/goodschooserwindow.h"
#include "assembly/modeleditorwindow.h"
#include "assembly/modellistwindow.h"
#include "assembly/modulebackupwindow.h"
#include "assembly/modulecategorywindow.h"
#include "assembly/modulefolderdialog.h"
#include "assembly/modulemainwindow.h"
#include "assembly/modulerestorewindow.h"
#include "assembly/modulesettingswindow.h"
#include "assembly/moduleversionwindow.h"
#include "assembly/modulewidgets.h"
#include "assembly/rights.h"
#include "assembly/settransferwindow.h"
#include "assembly/startupwindows.h"

#include "tests/support/otherprogram.h"
#include "tests/support/quickclerk.h"

#include "common/connection.h"
#include "common/dates.h"
#include "common/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace {

using namespace zelmar;

// Logged in as the super administrator on a server set with parts P1 (10 at 3.00) and P2 (10 at 2.00) in 仓库A.
class ProductionWindows : public ZelmarServerTest {
protected:
    // The seed rows, data module and session are all set before createWindows, so every window is
    // built over a set that already holds them.
    void SetUp() override {
        ZelmarServerTest::SetUp();
        // When the base fixture skipped the test, nothing else is set up.
        if (IsSkipped())
            return;
        // A pinned clock makes the proposed document numbers and the dates in the boxes the same
        // on every run, and the tests expect the day's first number, ending in 00001.
        dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        const QSqlDatabase db = m_set->db();
        // 仓库A holds the parts; 仓库B receives assembled products and gives them up again for
        // dismantling.
        for (const char* w : {"仓库A", "仓库B"})
            sql::insertRow(db, "仓库信息表", {{"ckmc", QString::fromUtf8(w)}});
        // rbdj is the price the bill editor copies into a line (2.5 for P1), while the stock rows
        // carry their own average price pjdj, which the assembly load uses instead.
        sql::insertRow(db, "货品信息表", {{"bm", "P1"}, {"jm", "螺丝"}, {"rbdj", 2.5}, {"py", "LS"}});
        sql::insertRow(db, "货品信息表", {{"bm", "P2"}, {"jm", "垫片"}, {"rbdj", 1.25}, {"py", "DP"}});
        // 10 of P1 worth 30 (average 3) and 10 of P2 worth 20 (average 2), both only in 仓库A.
        sql::insertRow(db, "库存信息表",
                       {{"ckmc", "仓库A"}, {"bm", "P1"}, {"jm", "螺丝"}, {"sl", 10}, {"je", 30}, {"pjdj", 3}});
        sql::insertRow(db, "库存信息表",
                       {{"ckmc", "仓库A"}, {"bm", "P2"}, {"jm", "垫片"}, {"sl", 10}, {"je", 20}, {"pjdj", 2}});
        Tform_data& data = Tform_data::instance();
        data.setServerSet(server(), userFragment(), database());
        data.openScModel();
        Session::instance().setOpenedSet(server(), database());
        Session::instance().setLogin("超级管理员", "2026-12-13");
        // An empty handler, so a flow that ends the program does nothing here; QueryAndMaintenance
        // swaps in a counter.
        setEndProgramHandler([] {});
        createWindows();
        mainWindow()->showLoggedIn();
    }
    void TearDown() override {
        // The windows are destroyed before the end handler is cleared and the clock reset, and all
        // of this comes before the base tear-down.
        if (m_pg) {
            destroyWindows();
            setEndProgramHandler({});
            dates::Clock::reset();
        }
        ZelmarServerTest::TearDown();
    }
    // Types into a grid cell as the cell editor does: the text, then the echo.
    static void type(QTableWidget* grid, QLineEdit* echo, int row, int column, const QString& text) {
        // The helpers count rows from 1 past the title row, so widget row row − 1 is made current.
        // The cell is filled and then echoed into the editor's line edit, which is what the tests
        // rely on for the drop-down and for the line amount.
        grid->setCurrentCell(row - 1, column);
        setCell(grid, row, column, text);
        echoCurrentCell(grid, echo);
    }
    QSqlDatabase db() const { return m_set->db(); }
    // 商品拆卸单 opened from 仓库B into 仓库A for M1, a bill of P1 (1 at 2.50) and P2 (2 at 1.25), its code typed.
    DocWindow* dismantlingOfM1() {
        // The bill is added straight through Models, not the editor. Quantities 1 and 2 at 2.5 and
        // 1.25 give line amounts of 2.50 each, and a parts amount of 2.50 + 2.50 = 5.00.
        Model m;
        m.zzbm = "M1";
        m.jm = "组件M1";
        m.lines = {PartLine{"件", "P1", "", "", "", "1", "2.5", "2.50", "", ""},
                   PartLine{"件", "P2", "", "", "", "2", "1.25", "2.50", "", ""}};
        // EXPECT rather than ASSERT, because googletest's ASSERT macros can only return from a
        // void function; the caller's ASSERT_TRUE on the result still stops the test.
        EXPECT_EQ(Models(sc(), db(), database()).add(m).text, "货品资料添加成功！");
        // The code is set but not loaded, so each caller picks the road that loads it.
        mainWindow()->N7Click();
        auto* w = qobject_cast<DocWindow*>(window("Tform_sccxd"));
        EXPECT_TRUE(w && w->isVisible());
        // Out of 仓库B, where the product sits, into 仓库A, where the parts go back.
        w->combo("ComboBox4")->setCurrentText("仓库B");
        w->combo("ComboBox5")->setCurrentText("仓库A");
        w->box("Edit1")->setText("M1");
        return w;
    }
    // Reads one stock row straight from the table, so the tests check what the saves wrote rather
    // than what a window shows.
    double stockQuantity(const QString& w, const QString& bm) {
        return sql::scalar(db(), "SELECT sl FROM 库存信息表 WHERE ckmc = ? AND bm = ?", {w, bm}).toDouble();
    }
};

// One flow across four windows: a two-line bill for M1 built in the editor, an assembly of 2, then
// a dismantling of 1, with the stock checked after each.
TEST_F(ProductionWindows, BuildAModelAssembleItAndDismantleIt) {
    Tform_main_scgl* main = mainWindow();
    main->N4Click();
    auto* list = qobject_cast<Tform_hpzl*>(window("Tform_hpzl"));
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), "生产配料单管理");
    // 添加 opens the editor and disables the list until the editor closes.
    list->ToolButton1Click();
    auto* editor = qobject_cast<Tform_bchp*>(window("Tform_bchp"));
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), "添加配料单资料");
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(editor->grid()->rowCount(), 14) << "15 rows with the title row without a sys row";
    editor->box("Edit1")->setText("M1");
    editor->box("Edit2")->setText("组件");
    editor->combo("ComboBox3")->setEditText("成品");
    auto* echo = editor->findChild<QLineEdit*>("Edit12");

    // Line 1 through the drop-down list.
    type(editor->grid(), echo, 1, 0, "螺");
    // Typing 螺 into the first column leaves one match; the double click takes P1 with its rbdj of
    // 2.5 and hides the drop-down.
    ASSERT_TRUE(editor->dropDown()->isVisible());
    EXPECT_EQ(editor->dropDown()->rowCount(), 1);
    editor->DBGrid1DblClick();
    EXPECT_EQ(cell(editor->grid(), 1, 1), "P1");
    EXPECT_EQ(cell(editor->grid(), 1, 6), "2.5");
    EXPECT_FALSE(editor->dropDown()->isVisible());
    // Quantity 1 in column 5 times price 2.5 gives the amount 2.50 in column 7.
    type(editor->grid(), echo, 1, 5, "1");
    EXPECT_EQ(cell(editor->grid(), 1, 7), "2.50");

    // Line 2 through the goods chooser, with its stock box.
    editor->grid()->setCurrentCell(1, 0);
    editor->StringGrid1DblClick();
    auto* goods = qobject_cast<Tform_hpzl01*>(window("Tform_hpzl01"));
    ASSERT_TRUE(goods->isVisible());
    EXPECT_EQ(goods->windowTitle(), "配料单-选择货品");
    EXPECT_FALSE(editor->isEnabled());
    // Row 1 of the chooser is P2; selecting it fills the stock box with its total and its one
    // warehouse.
    goods->selectRow(1);
    EXPECT_EQ(goods->stockTotal(), "10");
    EXPECT_EQ(goods->stockGrid()->item(0, 0)->text(), "仓库A");
    // ToolButton15 takes the selected goods into the editor's line, closes the chooser and
    // re-enables the editor.
    goods->ToolButton15Click();
    EXPECT_FALSE(goods->isVisible());
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_EQ(cell(editor->grid(), 2, 1), "P2");
    // 2 × 1.25 = 2.50, so the totals read 2.50 + 2.50 = 5.00 in amount and 1 + 2 = 3 in pieces.
    type(editor->grid(), echo, 2, 5, "2");
    EXPECT_EQ(cell(editor->grid(), 2, 7), "2.50");
    EXPECT_EQ(editor->partsAmount(), "5.00");
    EXPECT_EQ(editor->partsQuantity(), "3");

    // The same part again is refused.
    editor->grid()->setCurrentCell(2, 0);
    type(editor->grid(), echo, 3, 0, "垫");
    editor->DBGrid1DblClick();
    EXPECT_EQ(m_boxes.texts().last(), "你要录入的商品信息单据中已经存在！");
    EXPECT_EQ(cell(editor->grid(), 3, 1), "");

    // The save writes the two part rows to sc_pl, makes M1 a goods item itself, and refreshes the
    // list behind the editor.
    m_boxes.clear();
    editor->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"货品资料添加成功！"});
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sc_pl WHERE zzbm = 'M1'"), 2);
    EXPECT_EQ(count(db(), "SELECT count(*) FROM 货品信息表 WHERE bm = 'M1'"), 1);
    EXPECT_EQ(list->grid()->rowCount(), 1) << "the list shows the new model";
    editor->close();
    EXPECT_TRUE(list->isEnabled());
    list->close();
    EXPECT_TRUE(main->isEnabled());

    // Assembly with an Enter load: the parts' average costs of the outbound warehouse.
    main->N6Click();
    // A new assembly document proposes the day's first number and the clock's date.
    auto* assembly = qobject_cast<DocWindow*>(window("Tform_sczzd"));
    ASSERT_TRUE(assembly->isVisible());
    EXPECT_EQ(assembly->box("Edit13")->text(), "ZZD-2026-12-13-00001");
    EXPECT_EQ(assembly->box("Edit14")->text(), "2026-12-13");
    assembly->combo("ComboBox4")->setCurrentText("仓库A");
    assembly->combo("ComboBox5")->setCurrentText("仓库B");
    assembly->box("Edit1")->setText("M1");
    // Enter loads M1's lines at the average prices of 仓库A, the outbound warehouse: P1 at 3 gives
    // 3.00, and two P2 at 2 give 4.00. The parts amount shown keeps the bill's 5.00.
    assembly->Edit1KeyDown();
    EXPECT_EQ(cell(assembly->grid(), 1, 6), "3");
    EXPECT_EQ(cell(assembly->grid(), 1, 7), "3.00");
    EXPECT_EQ(cell(assembly->grid(), 2, 7), "4.00");
    EXPECT_EQ(assembly->partsAmount(), "5.00") << "the stored parts amount stays";
    assembly->box("Edit15")->setText("2");
    assembly->box("Edit16")->setText("2");
    // Leaving the quantity box works out the amount as quantity × price: 2 × 2 = 4.00. The loss or
    // gain is amount − quantity × parts amount: 4.00 − 2 × 5.00 = −6.00, shown in red.
    assembly->Edit15Exit();
    EXPECT_EQ(assembly->box("Edit17")->text(), "4.00");
    EXPECT_EQ(assembly->box("Edit18")->text(), "-6.00");
    EXPECT_EQ(assembly->box("Edit18")->palette().color(QPalette::Text), QColor(Qt::red));
    assembly->box("Edit16")->setText("30");
    // At price 30 the amount is 2 × 30 = 60.00 and the gain is 60.00 − 10.00 = 50.00, shown in
    // dark green.
    assembly->Edit15Exit();
    EXPECT_EQ(assembly->box("Edit17")->text(), "60.00");
    EXPECT_EQ(assembly->box("Edit18")->text(), "50.00");
    EXPECT_EQ(assembly->box("Edit18")->palette().color(QPalette::Text), QColor(0, 128, 0));
    m_boxes.clear();
    // After the save BitBtn1 is disabled. Each M1 takes one P1 out of 仓库A (10 − 2 = 8), and 2 of
    // M1 land in 仓库B.
    assembly->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"组装单据编号【ZZD-2026-12-13-00001】组装单已经组装成功！"});
    EXPECT_FALSE(assembly->findChild<QWidget*>("BitBtn1")->isEnabled());
    EXPECT_DOUBLE_EQ(stockQuantity("仓库A", "P1"), 8);
    EXPECT_DOUBLE_EQ(stockQuantity("仓库B", "M1"), 2);
    assembly->close();

    // Dismantling through a list pick: the product's price comes from its stock.
    main->N7Click();
    auto* dismantling = qobject_cast<DocWindow*>(window("Tform_sccxd"));
    ASSERT_TRUE(dismantling->isVisible());
    EXPECT_EQ(dismantling->grid()->rowCount(), 12);
    dismantling->combo("ComboBox4")->setCurrentText("仓库B");
    dismantling->combo("ComboBox5")->setCurrentText("仓库A");
    // SpeedButton1 reuses the model list window as a picker with its own title. Picking row 0
    // returns M1 with the price of its stock in 仓库B, which the assembly wrote as 60.00 for 2, so
    // 30.
    dismantling->SpeedButton1Click();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), "生产拆卸单-选择拆卸货品");
    list->selectRow(0);
    list->ToolButton15Click();
    EXPECT_TRUE(dismantling->isEnabled());
    EXPECT_EQ(dismantling->box("Edit1")->text(), "M1");
    EXPECT_EQ(dismantling->box("Edit16")->text(), "30");
    EXPECT_EQ(cell(dismantling->grid(), 1, 7), "2.50") << "the bill's prices stay";
    dismantling->box("Edit15")->setText("1");
    // For dismantling the sign turns: parts amount × quantity − amount = 5.00 × 1 − 30.00 =
    // −25.00.
    dismantling->Edit15Exit();
    EXPECT_EQ(dismantling->box("Edit17")->text(), "30.00");
    EXPECT_EQ(dismantling->box("Edit18")->text(), "-25.00");
    m_boxes.clear();
    // Dismantling one M1 takes it out of 仓库B (2 − 1 = 1) and returns its one P1 to 仓库A (8 + 1 =
    // 9). Its number series starts at 00001, apart from the assembly's series.
    dismantling->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"拆卸单据编号【CXD-2026-12-13-00001】拆卸单已经拆卸成功！"});
    EXPECT_DOUBLE_EQ(stockQuantity("仓库B", "M1"), 1);
    EXPECT_DOUBLE_EQ(stockQuantity("仓库A", "P1"), 9);
    dismantling->close();
    EXPECT_TRUE(main->isEnabled());
}

// A goods item or a model without a price shows an empty cell, and choosing such goods leaves the line's price as
// it was.
TEST_F(ProductionWindows, AnEmptyPriceStaysEmpty) {
    // P3 has neither price, so every view of it must show an empty string, not 0.
    sql::insertRow(db(), "货品信息表", {{"bm", "P3"}, {"jm", "弹簧"}, {"py", "TH"}}); // no dj, no rbdj
    // Sorted by bm with P3 last, at index 2.
    const QList<GoodsRow> goods = GoodsChooser(db()).sorted("", "bm", false);
    ASSERT_EQ(goods.size(), 3);
    EXPECT_EQ(goods.at(2).bm, "P3");
    EXPECT_EQ(goods.at(2).rbdj, "");
    EXPECT_EQ(goods.at(2).dj, "");
    EXPECT_EQ(goods.at(0).rbdj, "2.5");

    mainWindow()->N4Click();
    auto* list = qobject_cast<Tform_hpzl*>(window("Tform_hpzl"));
    list->ToolButton1Click();
    auto* editor = qobject_cast<Tform_bchp*>(window("Tform_bchp"));
    setCell(editor->grid(), 1, 6, "9");
    editor->grid()->setCurrentCell(0, 0);
    editor->StringGrid1DblClick();
    auto* chooser = qobject_cast<Tform_hpzl01*>(window("Tform_hpzl01"));
    ASSERT_TRUE(chooser->isVisible());
    chooser->selectRow(2);
    chooser->ToolButton15Click();
    EXPECT_EQ(cell(editor->grid(), 1, 1), "P3");
    EXPECT_EQ(cell(editor->grid(), 1, 6), "9");

    // A model stored without prices loads them empty.
    Model m;
    // M9 is added with a sslb but no dj, rbdj or jjsx; loading it must give those back as empty
    // strings.
    m.zzbm = "M9";
    m.jm = "空价";
    m.sslb = "成品";
    m.lines = {PartLine{"件", "P1", "", "", "", "1", "3", "3.00", "", ""}};
    ASSERT_EQ(Models(sc(), db(), database()).add(m).text, "货品资料添加成功！");
    const std::optional<Model> loaded = Models(sc(), db(), database()).load("M9");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->dj, "");
    EXPECT_EQ(loaded->rbdj, "");
    EXPECT_EQ(loaded->jjsx, "");
}

// 组装编码 takes the code typed however the clerk leaves it: Tab and a click elsewhere load its model as Enter does,
// and the focus goes where the clerk sent it (Enter on to the quantity); a code that names no model is said and the
// focus comes back to it.
TEST_F(ProductionWindows, ACodeLeftByTabOrAClickLoadsItsModelAsEnterDoes) {
    // Three models, so each road loads a different code. Edit2's name tells them apart even where
    // two of them share P1.
    Models models(sc(), db(), database());
    for (const auto& [code, part] : {std::pair{"M1", "P1"}, std::pair{"M2", "P2"}, std::pair{"M3", "P1"}}) {
        Model m;
        m.zzbm = QString::fromLatin1(code);
        m.jm = QStringLiteral("组件") + m.zzbm;
        m.lines = {PartLine{"件", QString::fromLatin1(part), "", "", "", "1", "3", "3.00", "", ""}};
        ASSERT_EQ(models.add(m).text, "货品资料添加成功！");
    }
    mainWindow()->N6Click();
    auto* w = qobject_cast<DocWindow*>(window("Tform_sczzd"));
    ASSERT_TRUE(w && w->isVisible());
    // Real key and click events need the window active, unlike the direct handler calls of the
    // other tests.
    ASSERT_TRUE(testsupport::activate(w));
    w->combo("ComboBox4")->setCurrentText("仓库A");
    w->combo("ComboBox5")->setCurrentText("仓库B");
    QLineEdit* code = w->box("Edit1");
    QLineEdit* summary = w->box("Edit19");
    // Each case gives the road, the code typed, the part its model brings, how the box is left,
    // and the widget that must then hold focus. A null focusAfter checks only that focus left the
    // code box.
    const struct {
        const char* road;
        const char* code;
        const char* part;
        std::function<void()> leave;
        QWidget* focusAfter;
    } cases[] = {
        {"Tab", "M1", "P1", [] { testsupport::sendKeys({testsupport::tab()}); }, nullptr},
        {"a click on 摘要", "M2", "P2", [summary] { testsupport::sendClick(summary); }, summary},
        {"Enter", "M3", "P1", [] { testsupport::sendKeys({testsupport::enter()}); }, w->box("Edit15")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        // Each case starts from an empty, focused code box with no recorded messages, so leftovers
        // from the previous case cannot satisfy it.
        code->setFocus();
        code->clear();
        m_boxes.clear();
        // The code's strokes and then the leaving action are sent, and deliver runs them all, so
        // the focus-out handling has happened before the checks.
        testsupport::sendKeys(testsupport::strokes(QString::fromLatin1(c.code)));
        c.leave();
        testsupport::deliver();
        EXPECT_EQ(w->box("Edit2")->text(), QStringLiteral("组件") + c.code);
        EXPECT_EQ(cell(w->grid(), 1, 1), c.part);
        EXPECT_NE(QApplication::focusWidget(), code);
        if (c.focusAfter)
            EXPECT_EQ(QApplication::focusWidget(), c.focusAfter);
    }

    // A code that names no model, left by Tab: said once, its lines gone, and the clerk is back in the code.
    code->setFocus();
    // M9 names no model: leaving by Tab must report it once, clear the lines and put focus back
    // into the code box.
    code->clear();
    m_boxes.clear();
    testsupport::sendKeys(testsupport::strokes("M9") << testsupport::tab());
    testsupport::deliver();
    EXPECT_EQ(m_boxes.texts(), QStringList{"没有此组装编码的配料单信息，请先登记配料单资料！"});
    EXPECT_EQ(cell(w->grid(), 1, 1), "");
    EXPECT_EQ(QApplication::focusWidget(), code);
    // Left again unchanged, it is said again: the code is still not taken.
    m_boxes.clear();
    // Leaving again with the same unknown code reports it again; nothing records that the code was
    // already refused.
    testsupport::sendClick(summary);
    testsupport::deliver();
    EXPECT_EQ(m_boxes.texts(), QStringList{"没有此组装编码的配料单信息，请先登记配料单资料！"});
}

TEST_F(ProductionWindows, TheSaveNeverTakesAModelTheCodeBoxNoLongerNames) {
    // The save must read the code box as it stands, not whichever model was last loaded.
    Models models(sc(), db(), database());
    for (const auto& [code, part] : {std::pair{"M1", "P1"}, std::pair{"M2", "P2"}}) {
        Model m;
        m.zzbm = QString::fromLatin1(code);
        m.jm = QStringLiteral("组件") + m.zzbm;
        m.lines = {PartLine{"件", QString::fromLatin1(part), "", "", "", "1", "3", "3.00", "", ""}};
        ASSERT_EQ(models.add(m).text, "货品资料添加成功！");
    }
    mainWindow()->N6Click();
    auto* w = qobject_cast<DocWindow*>(window("Tform_sczzd"));
    ASSERT_TRUE(w->isVisible());
    w->combo("ComboBox4")->setCurrentText("仓库A");
    w->combo("ComboBox5")->setCurrentText("仓库B");
    w->box("Edit1")->setText("M1");
    // M1 is loaded properly first, so the later steps show whether the save would fall back on
    // M1's loaded lines.
    w->Edit1KeyDown();
    ASSERT_EQ(cell(w->grid(), 1, 1), "P1");
    w->box("Edit15")->setText("1");
    w->box("Edit16")->setText("10");
    w->Edit15Exit();

    // A code typed without Enter that names no model: refused; nothing issued, no stock row for that code.
    const QString missing = "没有此组装编码的配料单信息，请先登记配料单资料！";
    // M1x is typed without Enter. The save looks the box's text up, finds no model, and stops
    // before writing a document or any stock.
    w->box("Edit1")->setText("M1x");
    m_boxes.clear();
    w->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{missing});
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd"), 0);
    EXPECT_DOUBLE_EQ(stockQuantity("仓库A", "P1"), 10);
    EXPECT_EQ(count(db(), "SELECT count(*) FROM 库存信息表 WHERE bm = 'M1x'"), 0);

    // Enter on it: the load fails and takes the previous model's boxes and lines away.
    m_boxes.clear();
    // Enter on M1x keeps the typed code but clears the name and the lines, so a save then has no
    // lines to assemble.
    w->Edit1KeyDown();
    EXPECT_EQ(m_boxes.texts(), QStringList{missing});
    EXPECT_EQ(w->box("Edit1")->text(), "M1x");
    EXPECT_EQ(w->box("Edit2")->text(), "");
    EXPECT_EQ(cell(w->grid(), 1, 1), "");
    m_boxes.clear();
    w->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"无配料单资料信息，无法组装！"});

    // Another model's code typed without Enter: that model is shown and saved as stored.
    w->box("Edit1")->setText("M2");
    m_boxes.clear();
    w->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"组装单据编号【ZZD-2026-12-13-00001】组装单已经组装成功！"});
    EXPECT_EQ(cell(w->grid(), 1, 1), "P2");
    EXPECT_EQ(w->box("Edit2")->text(), "组件M2");
    EXPECT_EQ(sql::scalar(sc(), "SELECT bm FROM sczzd_xx").toString(), "P2");
    EXPECT_DOUBLE_EQ(stockQuantity("仓库A", "P1"), 10);
    EXPECT_DOUBLE_EQ(stockQuantity("仓库A", "P2"), 9);
    EXPECT_DOUBLE_EQ(stockQuantity("仓库B", "M2"), 1);
    w->close();
}

// 商品拆卸单 with the product's code typed and Enter, as the picker road: the product found in its warehouse gives
// the dismantling price, the parts keep the bill's prices without a word about the product's warehouse, and the
// dismantling is taken. A product not in that warehouse is named, as the picker names it.
TEST_F(ProductionWindows, TheTypedRoadOfADismantlingFindsTheProductAndItsPrice) {
    // 2 of M1 in 仓库B at 30 each, so the typed road has a product and a price to find.
    sql::insertRow(db(), "库存信息表",
                   {{"ckmc", "仓库B"}, {"bm", "M1"}, {"jm", "组件M1"}, {"sl", 2}, {"je", 60}, {"pjdj", 30}});
    DocWindow* w = dismantlingOfM1();
    ASSERT_TRUE(w);
    m_boxes.clear();
    // A real Return key on the code box takes the typed road through the window's own key
    // handling; a product found raises no message.
    QTest::keyClick(w->box("Edit1"), Qt::Key_Return);
    EXPECT_EQ(m_boxes.texts(), QStringList{});
    EXPECT_EQ(w->box("Edit16")->text(), "30");
    EXPECT_EQ(cell(w->grid(), 1, 7), "2.50") << "the bill's prices stay";
    EXPECT_EQ(cell(w->grid(), 2, 7), "2.50");
    w->box("Edit15")->setText("1");
    w->Edit15Exit();
    EXPECT_EQ(w->box("Edit17")->text(), "30.00");
    m_boxes.clear();
    w->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"拆卸单据编号【CXD-2026-12-13-00001】拆卸单已经拆卸成功！"});
    EXPECT_DOUBLE_EQ(stockQuantity("仓库B", "M1"), 1);
    // Dismantling one M1 returns its two P2 to 仓库A: 10 + 2 = 12.
    EXPECT_DOUBLE_EQ(stockQuantity("仓库A", "P2"), 12);

    // The price is cleared and the outbound warehouse switched to 仓库A, where M1 has no stock, so
    // the load names the product and leaves the price empty.
    w->box("Edit16")->clear();
    w->combo("ComboBox4")->setCurrentText("仓库A");
    m_boxes.clear();
    QTest::keyClick(w->box("Edit1"), Qt::Key_Return);
    EXPECT_EQ(m_boxes.texts(), QStringList{"请注意：货品【M1】在仓库【仓库A】中不存在,将无法进行拆卸！"});
    EXPECT_EQ(w->box("Edit16")->text(), "");
    w->close();
}

// A part's quantity typed into 商品拆卸单's lines and entered with no pause, as a scanner or a quick typist sends
// the keys: the number reaches the cell and the line's amount and the totals are those of the number typed.
TEST_F(ProductionWindows, AQuantityTypedAtOnceIntoTheLinesIsWorkedOut) {
    DocWindow* w = dismantlingOfM1();
    ASSERT_TRUE(w);
    w->activateWindow();
    // Posted key events reach a focus widget only in an active window, so the test waits for
    // activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->Edit1KeyDown();
    ASSERT_EQ(cell(w->grid(), 1, 7), "2.50");
    w->grid()->setFocus();
    w->grid()->setCurrentCell(0, 5);
    for (const auto& [key, text] :
         {std::pair{int(Qt::Key_4), QStringLiteral("4")}, std::pair{int(Qt::Key_Return), QStringLiteral("\r")}})
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(w->windowHandle(), new QKeyEvent(type, key, Qt::NoModifier, text));
    // Press and release of 4 and of Return are all posted to the QWindow before any is handled,
    // like a fast typist's burst; the second call gives anything posted while the first ran its
    // turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(w->grid(), 1, 5), "4");
    EXPECT_EQ(cell(w->grid(), 1, 7), "10.00"); // 4 × 2.5
    EXPECT_EQ(w->partsAmount(), "12.50");      // 10.00 + 2.50
    w->close();
}

// A part's quantity typed into 商品拆卸单's lines and left at once by every road out of the cell (keys and the click
// coming with no pause, as a quick clerk's do): the line's amount and the parts' total are those of the figure typed
// when the road has run, and 开始拆卸 stores them.
TEST_F(ProductionWindows, EveryRoadOutOfALineCellWorksOutTheFigureTypedFirst) {
    // 20 of M1 in 仓库B, enough for the dismantling that the 开始拆卸 road saves.
    sql::insertRow(db(), "库存信息表",
                   {{"ckmc", "仓库B"}, {"bm", "M1"}, {"jm", "组件M1"}, {"sl", 20}, {"je", 600}, {"pjdj", 30}});
    DocWindow* w = dismantlingOfM1();
    ASSERT_TRUE(w);
    // Closed at once, because the loop reopens the same window from the menu for every road, each
    // from a fresh entry.
    w->close();
    const struct {
        const char* road;
        std::function<void(DocWindow*)> leave;
    } roads[] = {
        {"Tab", [](DocWindow*) { testsupport::sendKeys({testsupport::tab()}); }},
        {"Shift+Tab", [](DocWindow*) { testsupport::sendKeys({testsupport::backtab()}); }},
        {"↓", [](DocWindow*) { testsupport::sendKeys({testsupport::key(Qt::Key_Down)}); }},
        {"a click on another line's remark", [](DocWindow* w) { testsupport::sendCellClick(w->grid(), 1, 9); }},
        {"a click on 开始拆卸", [](DocWindow* w) { testsupport::sendClick(w->findChild<QPushButton*>("BitBtn1")); }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        mainWindow()->N7Click();
        ASSERT_TRUE(w->isVisible());
        w->combo("ComboBox4")->setCurrentText("仓库B");
        w->combo("ComboBox5")->setCurrentText("仓库A");
        w->box("Edit1")->setText("M1");
        w->Edit1KeyDown();
        w->box("Edit15")->setText("1");
        w->Edit15Exit();
        ASSERT_EQ(cell(w->grid(), 1, 7), "2.50");
        ASSERT_TRUE(testsupport::activate(w));
        w->grid()->setFocus();
        w->grid()->setCurrentCell(0, 5);
        m_boxes.clear();
        testsupport::sendKeys(testsupport::strokes("2.5"));
        r.leave(w);
        testsupport::deliver();
        EXPECT_EQ(cell(w->grid(), 1, 5), "2.5");
        EXPECT_EQ(cell(w->grid(), 1, 7), "6.25"); // 2.5 × 2.50
        EXPECT_EQ(w->partsAmount(), "8.75");      // 6.25 + 2.50
        // Only the 开始拆卸 road saves. Its stored line amount and parts amount must be the worked-out
        // 6.25 and 8.75, not the figures from before the typing.
        if (QString(r.road).contains("开始拆卸")) {
            EXPECT_EQ(m_boxes.texts().value(0), "拆卸单据编号【CXD-2026-12-13-00001】拆卸单已经拆卸成功！");
            EXPECT_DOUBLE_EQ(sql::scalar(sc(), "SELECT je FROM sccxd_xx WHERE bm='P1'").toDouble(), 6.25);
            EXPECT_DOUBLE_EQ(sql::scalar(sc(), "SELECT pjje FROM sccxd").toDouble(), 8.75);
        }
        w->close();
    }
}

// Another program saved the number this window proposed: the save takes the next free one, says so, and the number
// box shows it.
TEST_F(ProductionWindows, ANumberTakenMeanwhileIsReplacedAndShown) {
    Model m;
    m.zzbm = "M1";
    m.jm = "组件M1";
    m.lines = {PartLine{"件", "P1", "", "", "", "1", "3", "3.00", "", ""}};
    ASSERT_EQ(Models(sc(), db(), database()).add(m).text, "货品资料添加成功！");
    mainWindow()->N6Click();
    auto* w = qobject_cast<DocWindow*>(window("Tform_sczzd"));
    ASSERT_TRUE(w->isVisible());
    ASSERT_EQ(w->box("Edit13")->text(), "ZZD-2026-12-13-00001");
    w->combo("ComboBox4")->setCurrentText("仓库A");
    w->combo("ComboBox5")->setCurrentText("仓库B");
    w->box("Edit1")->setText("M1");
    w->Edit1KeyDown();
    w->box("Edit15")->setText("1");
    w->box("Edit16")->setText("10");
    w->Edit15Exit();
    // A row under another set name takes the proposed number in sczzd. The save must move to
    // 00002, warn about it first, report success under the new number, and show that number in the
    // box.
    sql::exec(sc(), "INSERT INTO sczzd (zzbh, ztmc) VALUES ('ZZD-2026-12-13-00001', 'other')");
    m_boxes.clear();
    w->BitBtn1Click();
    EXPECT_EQ(
        m_boxes.texts(),
        (QStringList{"请注意：单据编号【ZZD-2026-12-13-00001】已被其它用户使用，本组装单改用单据编号【ZZD-2026-12-"
                     "13-00002】！",
                     "组装单据编号【ZZD-2026-12-13-00002】组装单已经组装成功！"}));
    EXPECT_EQ(w->box("Edit13")->text(), "ZZD-2026-12-13-00002");
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd_xx WHERE zzbh = 'ZZD-2026-12-13-00002'"), 1);
    w->close();
}

TEST_F(ProductionWindows, CategoryChooserAndEvaluation) {
    mainWindow()->N4Click();
    auto* list = qobject_cast<Tform_hpzl*>(window("Tform_hpzl"));
    list->ToolButton1Click();
    auto* editor = qobject_cast<Tform_bchp*>(window("Tform_bchp"));
    editor->SpeedButton2Click();
    auto* categories = qobject_cast<Tform_hplb*>(window("Tform_hplb"));
    ASSERT_TRUE(categories->isVisible());
    EXPECT_EQ(categories->windowTitle(), "类别资料--选择类别");
    // BitBtn7 with nothing selected is refused. BitBtn1 and then BitBtn2 add 成品 as a top category,
    // and adding the same name again is refused.
    categories->BitBtn7Click();
    EXPECT_EQ(m_boxes.texts().last(), "请选择商品类别！");
    categories->BitBtn1Click();
    categories->findChild<QLineEdit*>("Edit1")->setText("成品");
    categories->BitBtn2Click();
    EXPECT_EQ(m_boxes.texts().last(), "项目父类别增加成功！");
    categories->findChild<QLineEdit*>("Edit1")->setText("成品");
    categories->BitBtn2Click();
    EXPECT_EQ(m_boxes.texts().last(), "录入项目类别已经存在！");
    categories->BitBtn3Click();
    // Once 成品 is selected, BitBtn7 takes it into the editor's category box, closes the chooser and
    // re-enables the editor.
    ASSERT_TRUE(categories->selectNode("成品"));
    categories->BitBtn7Click();
    EXPECT_FALSE(categories->isVisible());
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_EQ(editor->combo("ComboBox3")->currentText(), "成品");
    editor->close();
    list->close();

    // An evaluation of a document whose second part has no stock.
    sql::exec(db(), "DELETE FROM 库存信息表 WHERE bm = 'P2'");
    // With P2's stock deleted, the lines are written by hand: 4 P1 and 1 P2 for each M9, with 3 to
    // assemble.
    mainWindow()->N6Click();
    auto* assembly = qobject_cast<DocWindow*>(window("Tform_sczzd"));
    assembly->combo("ComboBox4")->setCurrentText("仓库A");
    assembly->combo("ComboBox5")->setCurrentText("仓库B");
    writeLines(assembly->grid(), {PartLine{"螺丝", "P1", "", "", "", "4", "3", "12.00", "", ""},
                                  PartLine{"垫片", "P2", "", "", "", "1", "2", "2.00", "", ""}});
    assembly->box("Edit1")->setText("M9");
    assembly->box("Edit2")->setText("组件");
    assembly->box("Edit15")->setText("3");
    m_boxes.clear();
    // m_boxes answers Ok. P1 needs 4 × 3 = 12 against 10 in stock, and P2 needs 1 × 3 = 3 against
    // none, so two warnings come before the question about the report.
    m_boxes.script(dialogs::Button::Ok);
    assembly->BitBtn3Click();
    EXPECT_EQ(m_boxes.texts(),
              (QStringList{"请注意：货品【螺丝】在仓库【仓库A】中数量不够！",
                           "请注意：货品【垫片】在仓库【仓库A】中不存在！", "你现在要查看评估报表吗？"}));
    auto* report = qobject_cast<Tform_pgxxb*>(window("Tform_pgxxb"));
    ASSERT_TRUE(report->isVisible());
    EXPECT_EQ(report->windowTitle(), "组装评估报表");
    // P2's row shows 0 − 3 = −3. The totals are stock 10, need 12 + 3 = 15, and remaining (10 −
    // 12) + (0 − 3) = −5.
    report->ActlitExecute();
    EXPECT_EQ(report->grid()->item(1, 7)->text(), "-3");
    EXPECT_EQ(report->totals(), "合计库存数量为：10 合计所需数量为：15  合计剩余数量为：-5");
    // After ActbigExecute every total reads 0.
    report->ActbigExecute();
    EXPECT_EQ(report->totals(), "合计库存数量为：0 合计所需数量为：0  合计剩余数量为：0");
    report->close();
}

// The model list opened from the assembly window's 组装编码 picker came by no menu gate: its writes ask for the
// 生产配料单 right as the menu does; the pick itself needs only the document's right.
TEST_F(ProductionWindows, ThePickerRoadAsksForTheModelRightBeforeAWrite) {
    Model m;
    m.zzbm = "M1";
    m.jm = "组件";
    // dj 5 is stored, so the later edit to 6 can be read back from sc_model.
    m.dj = "5";
    m.lines = {PartLine{"螺丝", "P1", "", "", "", "1", "3", "3.00", "", ""}};
    ASSERT_EQ(Models(sc(), db(), database()).add(m).text, "货品资料添加成功！");
    // The clerk is now 张三, granted only n6, under which the assembly menu still opens.
    Session::instance().setLogin("张三", "2026-12-13");
    Rights(Tform_data::instance().sc()).grant("张三", database(), {"n6"});
    mainWindow()->N6Click();
    auto* assembly = qobject_cast<DocWindow*>(window("Tform_sczzd"));
    ASSERT_TRUE(assembly->isVisible());
    assembly->combo("ComboBox4")->setCurrentText("仓库A");
    assembly->combo("ComboBox5")->setCurrentText("仓库B");
    // The list and editor are looked up by name without being opened, so their visibility can be
    // checked after each refused write.
    auto* list = qobject_cast<Tform_hpzl*>(window("Tform_hpzl"));
    auto* editor = qobject_cast<Tform_bchp*>(window("Tform_bchp"));

    assembly->SpeedButton1Click();
    ASSERT_TRUE(list->isVisible());
    // Each write of the list is tried through a member pointer with a row selected. Each must give
    // the one refusal, leave the editor hidden and write nothing to sc_model.
    const QList<QPair<const char*, void (Tform_hpzl::*)()>> writes{{"添加", &Tform_hpzl::ToolButton1Click},
                                                                   {"修改", &Tform_hpzl::ToolButton2Click},
                                                                   {"删除", &Tform_hpzl::ToolButton3Click}};
    for (const auto& [name, write] : writes) {
        list->selectRow(0);
        m_boxes.clear();
        (list->*write)();
        EXPECT_EQ(m_boxes.texts(), QStringList{"你未被授权使用此功能！"}) << name;
        EXPECT_FALSE(editor->isVisible()) << name;
        editor->close();
    }
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sc_model WHERE zzbm = 'M1'"), 1);
    // Picking a model needs only the document's right, so it still returns M1 to the assembly
    // window.
    list->selectRow(0);
    list->ToolButton15Click();
    EXPECT_EQ(assembly->box("Edit1")->text(), "M1");

    // With the right the same road edits as the menu's list does.
    Rights(Tform_data::instance().sc()).grant("张三", database(), {"n4", "n6"});
    // With n4 granted as well, 修改 opens the editor without a message, and saving dj 6 reaches
    // sc_model.
    assembly->SpeedButton1Click();
    list->selectRow(0);
    m_boxes.clear();
    list->ToolButton2Click();
    EXPECT_TRUE(m_boxes.boxes().isEmpty());
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), "修改配料单资料");
    editor->box("Edit6")->setText("6");
    editor->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"货品资料修改成功！"});
    EXPECT_DOUBLE_EQ(sql::scalar(sc(), "SELECT dj FROM sc_model WHERE zzbm = 'M1'").toDouble(), 6);
    list->close();
    assembly->close();
}

// The category chooser reached from the assembly window (组装编码 → 详情 → "…") writes categories only for a clerk
// who holds the bill of materials' right, as the menu's road does.
TEST_F(ProductionWindows, TheCategoryRoadAsksForTheModelRightBeforeAWrite) {
    Model m;
    m.zzbm = "M1";
    m.jm = "组件";
    m.lines = {PartLine{"螺丝", "P1", "", "", "", "1", "3", "3.00", "", ""}};
    ASSERT_EQ(Models(sc(), db(), database()).add(m).text, "货品资料添加成功！");
    // Two categories, 组件类 under 成品, so the modify and delete attempts have nodes to act on.
    sql::insertRow(db(), "货品类别表", {{"hplb", "成品"}, {"csy", ""}, {"bs", "1"}});
    sql::insertRow(db(), "货品类别表", {{"hplb", "组件类"}, {"csy", "成品"}, {"bs", "2"}});
    Session::instance().setLogin("张三", "2026-12-13");
    Rights(Tform_data::instance().sc()).grant("张三", database(), {"n6"});
    mainWindow()->N6Click();
    auto* assembly = qobject_cast<DocWindow*>(window("Tform_sczzd"));
    auto* list = qobject_cast<Tform_hpzl*>(window("Tform_hpzl"));
    auto* editor = qobject_cast<Tform_bchp*>(window("Tform_bchp"));
    auto* categories = qobject_cast<Tform_hplb*>(window("Tform_hplb"));
    assembly->combo("ComboBox4")->setCurrentText("仓库A");
    assembly->combo("ComboBox5")->setCurrentText("仓库B");
    assembly->SpeedButton1Click();
    ASSERT_TRUE(list->isVisible());
    list->selectRow(0);
    // ToolButton9 on the picked row opens the editor, and its SpeedButton2 opens the category
    // chooser.
    list->ToolButton9Click();
    ASSERT_TRUE(editor->isVisible());
    editor->SpeedButton2Click();
    ASSERT_TRUE(categories->isVisible());
    EXPECT_EQ(categories->windowTitle(), "类别资料--选择类别");
    auto* name = categories->findChild<QLineEdit*>("Edit1");
    // The category table's row count, which must stay 2 after every refused write.
    const auto categoryRows = [&] { return count(db(), "SELECT count(*) FROM 货品类别表"); };

    // Each write is tried on its own: add, save a new name, modify 组件类, delete 成品. Every one must
    // stop at the rights message.
    const QList<QPair<const char*, std::function<void()>>> writes{{"添加", [&] { categories->BitBtn1Click(); }},
                                                                  {"保存",
                                                                   [&] {
                                                                       name->setText("新类别");
                                                                       categories->BitBtn2Click();
                                                                   }},
                                                                  {"修改",
                                                                   [&] {
                                                                       categories->selectNode("组件类");
                                                                       categories->BitBtn5Click();
                                                                   }},
                                                                  {"删除", [&] {
                                                                       categories->selectNode("成品");
                                                                       categories->BitBtn4Click();
                                                                   }}};
    for (const auto& [what, write] : writes) {
        m_boxes.clear();
        write();
        EXPECT_EQ(m_boxes.texts(), QStringList{"你未被授权使用此功能！"}) << what;
        EXPECT_EQ(categoryRows(), 2) << what;
    }

    // With the right the same road adds a category.
    Rights(Tform_data::instance().sc()).grant("张三", database(), {"n4", "n6"});
    // With n4 added, add and then save succeed, and the table grows to 3.
    m_boxes.clear();
    categories->BitBtn1Click();
    name->setText("新类别");
    categories->BitBtn2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"项目父类别增加成功！"});
    EXPECT_EQ(categoryRows(), 3);
    categories->close();
    editor->close();
    list->close();
    assembly->close();
}

// One M1 of one P1 at 3.00 from 仓库A into 仓库B.
DocDraft draft(const QString& zzbh, const QString& day) {
    // Price 10 for one M1 whose parts cost 3.00 gives each saved document an amount of 10 and a
    // loss or gain of 10 − 3 = 7, the figures the query totals add up.
    return M1Draft{.number = zzbh,
                   .day = day,
                   .price = "10",
                   .lines = {PartLine{"螺丝", "P1", "", "", "", "1", "3", "3.00", "", ""}},
                   .parts = "1",
                   .partsAmount = "3.00"}
        .draft();
}

class QueryAndMaintenance : public ProductionWindows {
protected:
    void SetUp() override {
        ProductionWindows::SetUp();
        if (IsSkipped())
            return;
        // Counts each request to end the program, so the restore test can see that one was made.
        setEndProgramHandler([this] { ++m_ended; });
        Models models(sc(), db(), database());
        Model m;
        m.zzbm = "M1";
        m.jm = "组件";
        m.lines = {PartLine{"螺丝", "P1", "", "", "", "1", "3", "3.00", "", ""}};
        ASSERT_EQ(models.add(m).text, "货品资料添加成功！");
        // Two assemblies are saved through Documents, each numbered after its own day, one before
        // and one after the query's default start. Each takes one P1 out of 仓库A, leaving 8.
        for (const char* day : {"2026-10-01", "2026-12-01"})
            ASSERT_TRUE(Documents(DocKind::assembly(), sc(), db(), database(), "超级管理员")
                            .save(draft(QStringLiteral("ZZD-%1").arg(QString::fromLatin1(day)), day))
                            .saved);
    }
    int m_ended = 0;
};

// A save whose server connection went between its two commits leaves its document in sc_model.mdb with a pending
// record; the query window settles the record before it lists, so the failed document is not shown.
TEST_F(QueryAndMaintenance, ASaveCutBetweenItsCommitsIsNotListed) {
    // The save gets this live connection, and its backend is ended from the hook through the other
    // connection; the second argument makes the server wait up to 10000 ms for that backend to
    // stop.
    const QSqlDatabase conn = Tform_data::instance().conn();
    const qint64 pid = sql::scalar(conn, "SELECT pg_backend_pid()").toLongLong();
    const SaveOutcome out =
        Documents(DocKind::assembly(), sc(), conn, database(), "超级管理员").save(draft("ZZD-CUT", "2026-12-10"), [&] {
            sql::scalar(db(), "SELECT pg_terminate_backend(?, 10000)", {pid}); // the server restarts, as it were
        });
    // The save reports failure but leaves its sczzd row and one pending_saves record behind.
    ASSERT_FALSE(out.saved);
    ASSERT_EQ(count(sc(), "SELECT count(*) FROM sczzd WHERE zzbh = 'ZZD-CUT'"), 1) << "left for the next look";
    ASSERT_EQ(count(sc(), "SELECT count(*) FROM pending_saves"), 1);

    // Opening the query settles the pending record first, so only the fixture's two documents are
    // listed and pending_saves ends up empty.
    mainWindow()->N12Click();
    auto* query = qobject_cast<DocumentQueryWindow*>(window("Tform_zzcx"));
    ASSERT_TRUE(query->isVisible());
    ASSERT_EQ(query->rowCount(), 2);
    for (int r = 0; r < query->rowCount(); ++r)
        EXPECT_NE(query->cellText(r, 0), "ZZD-CUT");
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM pending_saves"), 0);
    EXPECT_EQ(stockQuantity("仓库A", "P1"), 8) << "the two saves of the fixture moved stock, the cut one none";
    query->close();
}

// Another ZELMAR on the same sc_model.mdb while a query list is shown elsewhere: saves one assembly of M1 into the
// server set it is given, reports it and, last, how often it waited for a lock on sc_model.mdb.
TEST(ListedScModelClerk, SavesAnAssembly) {
    // Arguments come from the parent: the word assembly, the sc_model.mdb path, the server, the
    // user fragment and the database. Run any other way, the test is skipped.
    const QStringList args = testsupport::childArguments();
    if (args.value(0) != "assembly")
        GTEST_SKIP() << "run by QueryAndMaintenance.AListShownPartScrolledLeavesScModelToTheOtherPrograms";
    testsupport::ProgramFolder folder;
    SqliteFile::setBusyTimeout(3000); // a hang guard: the list holds nothing, so nothing is waited for
    const SqliteFile sc = SqliteFile::open(args.at(1));
    // Its own named server connection, to the set the parent gives.
    const QSqlDatabase server = server::openDatabase("listed-clerk", args.at(2), args.at(3), args.at(4));
    try {
        const SaveOutcome out = Documents(DocKind::assembly(), sc.db(), server, args.at(4), "超级管理员")
                                    .save(draft("ZZD-OTHER", "2026-12-13"));
        // Reports saved, or failed followed by the save's last message; the parent reads the
        // reports in order.
        testsupport::report(out.saved ? QStringLiteral("saved")
                                      : QStringLiteral("failed ") +
                                            (out.messages.isEmpty() ? QString() : out.messages.last().text));
    } catch (const sql::Error& e) {
        // A sql::Error thrown by the save is reported as a failure too, with its text.
        testsupport::report(QStringLiteral("failed ") + e.text());
    }
    // The last report is the busy-wait count, which the parent expects to be 0.
    testsupport::report(QStringLiteral("waits %1").arg(sc.busyWaits()));
}

// A query list of more than one batch shown and scrolled a little holds nothing on sc_model.mdb, which every set
// shares: another ZELMAR's save lands without waiting for it. Scrolled to its end, the list shows every document
// it listed, its totals those of the listing; 刷新 takes in the new document.
TEST_F(QueryAndMaintenance, AListShownPartScrolledLeavesScModelToTheOtherPrograms) {
    {
        // 1000 extra documents in one transaction, numbered with four digits, so the list needs
        // more than one batch.
        sql::Transaction tx(sc());
        sql::Statement insert(sc(), "INSERT INTO sczzd (zzbh, ztmc, zzrq, chck, shck, zzbm, zzjm, zzsl, zzdj, zzje, "
                                    "syje) VALUES (?, ?, '2026-11-01', '仓库A', '仓库B', 'M1', '组件', 1, 10, 10, 7)");
        for (int i = 0; i < 1000; ++i)
            insert.run(QStringLiteral("ZZD-L-%1").arg(i, 4, 10, QLatin1Char('0')), database());
        tx.commit();
    }
    QStringList listed;
    // The expected listing: every row of this set in id order.
    for (const QVariantList& r :
         sql::rowValues(sc(), "SELECT zzbh FROM sczzd WHERE ztmc = ? ORDER BY id", {database()}))
        listed << r.at(0).toString();
    mainWindow()->N12Click();
    auto* query = qobject_cast<DocumentQueryWindow*>(window("Tform_zzcx"));
    ASSERT_TRUE(query->isVisible());
    const QString totals = query->totals();
    // The totals start with the count of every listed row, not just the rows fetched so far.
    ASSERT_TRUE(totals.startsWith(QString::number(listed.size()) + "条记录")) << s(totals);
    auto* grid = query->findChild<QTableView*>("DBGrid1");
    // From the last fetched row ToolButton6 moves on. The model still holds fewer rows than
    // listed, so the list is partly fetched while the other program saves.
    grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() - 1, 1));
    query->ToolButton6Click();
    ASSERT_GT(query->currentRow(), 0);
    ASSERT_LT(grid->model()->rowCount(), listed.size());

    // The other program is this test binary run as ListedScModelClerk.SavesAnAssembly, on the same
    // sc_model.mdb file and server set.
    testsupport::OtherProgram other("ListedScModelClerk.SavesAnAssembly",
                                    {"assembly", file("sc_model.mdb"), server(), userFragment(), database()});
    // waitFor returns the text after the awaited prefix: empty after saved, and the count after
    // waits.
    EXPECT_EQ(other.waitFor("saved"), "");
    EXPECT_EQ(other.waitFor("waits "), "0") << "the other program waited for the list";
    EXPECT_EQ(other.finish(), 0) << s(other.reports().join(" / "));

    // After ToolButton16 the list must hold exactly the rows listed before the other save, in id
    // order, with the same totals.
    query->ToolButton16Click();
    ASSERT_EQ(query->rowCount(), listed.size());
    for (int r = 0; r < query->rowCount(); ++r)
        ASSERT_EQ(query->cellText(r, 0), listed.at(r)) << r;
    EXPECT_EQ(query->totals(), totals);
    // ToolButton13 lists again, and the other program's document comes last.
    query->ToolButton13Click();
    EXPECT_EQ(query->rowCount(), listed.size() + 1);
    EXPECT_EQ(query->cellText(int(listed.size()), 0), "ZZD-OTHER");
    query->close();
}

// The query's totals are decimal sums of the stored figures: with these 31 amounts the binary sums, added in the
// order written, read 782.541000000001 and 776.541000000001.
TEST_F(QueryAndMaintenance, TheTotalsAreDecimalSums) {
    // 31 amounts, each stored as both the amount and the loss or gain, with quantity 0, so only
    // the fixture's two documents count in the quantity total.
    const double amounts[] = {73.1,  88.29, 31.9, 29.9,  50.2,  69.3, 80.9,  15.038, 1.941,  39.38, 1.74,
                              0.367, 1.423, 0.63, 67.58, 26.7,  32.0, 45.6,  0.19,   14.479, 0.2,   0.2,
                              1.808, 1.8,   0.84, 1.98,  0.445, 1.47, 51.09, 0.85,   31.2};
    {
        sql::Transaction tx(sc());
        sql::Statement insert(sc(), "INSERT INTO sczzd (zzbh, ztmc, zzrq, chck, shck, zzbm, zzjm, zzsl, zzdj, zzje, "
                                    "syje) VALUES (?, ?, '2026-11-01', '仓库A', '仓库B', 'M1', '组件', 0, 0, ?, ?)");
        int n = 0;
        for (double je : amounts)
            insert.run(QStringLiteral("ZZD-S-%1").arg(++n, 4, 10, QLatin1Char('0')), database(), je, je);
        tx.commit();
    }
    mainWindow()->N12Click();
    auto* query = qobject_cast<DocumentQueryWindow*>(window("Tform_zzcx"));
    ASSERT_TRUE(query->isVisible());
    // Summed as decimals, the 31 amounts make 762.541. Adding the fixture's 10 + 10 gives 782.541,
    // and adding its 7 + 7 gives 776.541, over 31 + 2 = 33 records.
    EXPECT_EQ(query->totals(), "33条记录,合计总组装数2,合计总组装金额782.541元,合计总损溢金额776.541元");
    query->close();
}

TEST_F(QueryAndMaintenance, QueryViewAndDelete) {
    mainWindow()->N12Click();
    auto* query = qobject_cast<DocumentQueryWindow*>(window("Tform_zzcx"));
    ASSERT_TRUE(query->isVisible());
    EXPECT_EQ(query->windowTitle(), "商品组装单查询");
    EXPECT_EQ(query->rowCount(), 2);
    // The fixture's two documents: 1 + 1 = 2 pieces, 10 + 10 = 20 in amount, and 7 + 7 = 14 in
    // loss or gain.
    EXPECT_EQ(query->totals(), "2条记录,合计总组装数2,合计总组装金额20元,合计总损溢金额14元");
    EXPECT_EQ(query->headerText(9), "组装损溢金额");

    m_boxes.clear();
    // A query with no field ticked is refused. CheckBox5 ticks the date field, whose default start
    // keeps only the later fixture document.
    query->ToolButton12Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"请选择要查询的字段。（注：在要选择的字段前打√）！"});
    query->check("CheckBox5")->setChecked(true);
    EXPECT_EQ(query->fromDate()->date(), QDate(2026, 11, 13));
    query->ToolButton12Click();
    ASSERT_EQ(query->rowCount(), 1);
    EXPECT_EQ(query->cellText(0, 0), "ZZD-2026-12-01");
    // The query's text reads as 刷新's, for one row as for many: its own word 合计总溢金额, no doubled comma.
    EXPECT_EQ(query->totals(), "1条记录,合计总组装数1,合计总组装金额10元,合计总溢金额7元");
    // An earlier start brings both documents back, with totals worded the same way.
    query->fromDate()->setDate(QDate(2020, 1, 1));
    query->ToolButton12Click();
    EXPECT_EQ(query->rowCount(), 2);
    EXPECT_EQ(query->totals(), "2条记录,合计总组装数2,合计总组装金额20元,合计总溢金额14元");
    query->fromDate()->setDate(QDate(2026, 11, 13));
    query->ToolButton12Click();
    ASSERT_EQ(query->rowCount(), 1);

    // ToolButton9 opens the selected row in the assembly window for viewing: there is no save
    // button, the stored figures show with two places, and the query stays disabled until the
    // window closes.
    query->ToolButton9Click();
    auto* doc = qobject_cast<DocWindow*>(window("Tform_sczzd"));
    ASSERT_TRUE(doc->isVisible());
    EXPECT_EQ(doc->windowTitle(), "商品组装单查询详细");
    EXPECT_FALSE(doc->findChild<QWidget*>("BitBtn1")->isVisible());
    EXPECT_EQ(doc->box("Edit13")->text(), "ZZD-2026-12-01");
    // The amounts read as the entry window wrote them.
    EXPECT_EQ(doc->box("Edit17")->text(), "10.00");
    EXPECT_EQ(doc->box("Edit18")->text(), "7.00");
    EXPECT_EQ(doc->partsAmount(), "3.00");
    EXPECT_EQ(cell(doc->grid(), 1, 1), "P1");
    EXPECT_FALSE(query->isEnabled());
    // Viewing takes no typing.
    const char* boxes[] = {"Edit1", "Edit13", "Edit14", "Edit15", "Edit16", "Edit19"};
    for (const char* name : boxes)
        EXPECT_TRUE(doc->box(name)->isReadOnly()) << name;
    EXPECT_FALSE(doc->combo("ComboBox4")->isEnabled());
    EXPECT_FALSE(doc->combo("ComboBox5")->isEnabled());
    EXPECT_FALSE(doc->findChild<QWidget*>("SpeedButton1")->isEnabled());
    doc->close();
    EXPECT_TRUE(query->isEnabled());
    for (const char* name : boxes)
        EXPECT_FALSE(doc->box(name)->isReadOnly()) << name;
    EXPECT_TRUE(doc->combo("ComboBox4")->isEnabled());
    // The dismantling grid takes typing in the entry mode only.
    auto* dis = qobject_cast<DocWindow*>(window("Tform_sccxd"));
    // The entry-mode edit triggers are recorded first, so the check after closing can compare
    // against exactly them.
    const int entryTriggers = int(dis->grid()->editTriggers());
    ASSERT_NE(entryTriggers, int(QAbstractItemView::NoEditTriggers));
    // Opened for viewing over the query, the dismantling grid takes no edits and its quantity box
    // is read-only; closing restores the triggers and re-enables the query.
    dis->openView(query, "none");
    EXPECT_EQ(int(dis->grid()->editTriggers()), int(QAbstractItemView::NoEditTriggers));
    EXPECT_TRUE(dis->box("Edit15")->isReadOnly());
    dis->close();
    EXPECT_EQ(int(dis->grid()->editTriggers()), entryTriggers);
    EXPECT_TRUE(query->isEnabled());

    m_boxes.clear();
    // m_boxes confirms the delete with Ok. The shown document goes together with its lines, the
    // other document stays, and with no row left the delete button is disabled.
    m_boxes.script(dialogs::Button::Ok);
    query->ToolButton3Click();
    EXPECT_EQ(m_boxes.texts().last(), "此张单据已成功被删除！");
    EXPECT_EQ(query->rowCount(), 0);
    EXPECT_FALSE(query->findChild<QWidget*>("ToolButton3")->isEnabled());
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd"), 1);
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd_xx WHERE zzbh = 'ZZD-2026-12-01'"), 0);
    query->close();
    EXPECT_TRUE(mainWindow()->isEnabled());
}

TEST_F(QueryAndMaintenance, BackupThenRestoreEndsTheProgram) {
    // The backup folder comes from the settings, and the window shows it as its default.
    const QString folder = file("bak");
    settings::setValue("zelmar/backup_folder", folder);
    mainWindow()->N22Click();
    auto* backup = qobject_cast<Tform_sjbf*>(window("Tform_sjbf"));
    ASSERT_TRUE(backup->isVisible());
    EXPECT_EQ(backup->windowTitle(), "数据备份");
    EXPECT_EQ(backup->folder()->text(), folder);
    backup->name()->setText("第一次");
    m_boxes.clear();
    backup->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"备份数据成功"});
    ASSERT_TRUE(QFile::exists(folder + "/第一次.scBF"));
    // A second backup under the same name in the same folder is refused, with the folder in the
    // message.
    backup->name()->setText("第一次");
    backup->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts().last(), folder + "路径下【第一次】备份数据已经存在，请更改保存路径或更改备份名称!");
    backup->close();

    // The documents are deleted after the backup, so the restore can be seen to bring both back.
    sql::exec(sc(), "DELETE FROM sczzd");
    mainWindow()->N23Click();
    auto* restore = qobject_cast<Tform_sjhf*>(window("Tform_sjhf"));
    ASSERT_TRUE(restore->isVisible());
    EXPECT_EQ(restore->file()->text(), folder + "/第一次.scBF");
    // The test's open handle on sc_model.mdb is closed before the restore and reopened afterwards
    // to count the rows.
    m_sc.close();
    m_boxes.clear();
    // Yes confirms the restore, which ends the program; here that only raises m_ended to 1.
    m_boxes.script(dialogs::Button::Yes);
    restore->BitBtn1Click();
    EXPECT_EQ(m_boxes.texts().last(), "恢复数据成功，现在系统将退出,请重新启动您的系统！");
    EXPECT_EQ(m_ended, 1);
    m_sc = SqliteFile::open(file("sc_model.mdb"));
    EXPECT_EQ(count(sc(), "SELECT count(*) FROM sczzd"), 2);
}

} // namespace
