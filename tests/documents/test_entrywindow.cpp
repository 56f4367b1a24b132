/*
 * Tests the entry checks, then the goods-in window Tform_hprk end to end against the demo data.
 * checkBeforeSave and checkFilledLines run as plain functions over GridLines, with counted
 * callbacks for reading and recomputing. For the window, the fixture pins the clock, logs in,
 * records programs the launcher would start, and opens the window with command N32. Its helpers
 * send keys to the grid's open editor, read cells and labels, and query the database. The tests
 * cover numbering, live search, amount arithmetic, line messages, the two save modes and their
 * failures, modifying and viewing stored documents, the pickers and printing.
 */
#include "documents/auditcentre.h"
#include "documents/entrychecks.h"
#include "documents/goodsinwindow.h"
#include "documents/linegridwidgets.h"
#include "masterdata/listwindow.h"
#include "tests/support/korvexfixture.h"
#include "tests/support/printrecorder.h"
#include "tests/support/quickclerk.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/launcher.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

using documents::EntryFailure;
using documents::GridLines;

// Builds the ten cells the checks read: name, code, three empty goods columns, quantity, price,
// amount, location and remark. So the name is column 0, the code 1, the quantity 5, the price 6
// and the amount 7.
QStringList line(const QString& name, const QString& code, const QString& quantity, const QString& price,
                 const QString& amount) {
    return {name, code, "", "", "", quantity, price, amount, "", ""};
}

const QStringList complete = line("A4复印纸", "0001", "10", "19.50", "195.00");
const QStringList empty = line("", "", "", "", "");

// A row error puts the 1-based row number in its prefix and carries the row. It has no column and
// no control.
std::optional<EntryFailure> rowError(int row, const char* rest) {
    return EntryFailure{QStringLiteral("第【%1】行有错误。").arg(row) + QString::fromUtf8(rest),
                        EntryFailure::Box::RowError, row};
}

// A hint defaults to row 0, column -1 and no control. A header hint names its control; a line hint
// names its row and, for the completeness hint, column 0.
std::optional<EntryFailure> hint(const char* text, int row = 0, int column = -1, const char* control = "") {
    return EntryFailure{QString::fromUtf8(text), EntryFailure::Box::Hint, row, column, QString::fromUtf8(control)};
}

TEST(EntryChecks, SaveChecksInTheirOrder) {
    const char* emptyFigures = "数量、金额、单价不可以为空！";
    const char* badFigures = "数量不可以小于等于0,金额、单价不可以小于0！";
    const struct {
        const char* name;
        GridLines lines;
        QString number, partner, warehouse;
        std::optional<EntryFailure> expected;
    } cases[] = {
        {"complete", {complete, empty}, "RKD-1", "甲", "仓", std::nullopt},
        {"price 0 is accepted", {line("a", "1", "2", "0", "0.00")}, "RKD-1", "甲", "仓", std::nullopt},
        {"a typed name without goods is ignored",
         {complete, line("abc", "", "", "", "")},
         "RKD-1",
         "甲",
         "仓",
         std::nullopt},
        {"missing amount on line 2 though line 1 is complete",
         {complete, line("b", "2", "1", "3", "")},
         "",
         "",
         "",
         rowError(2, emptyFigures)},
        {"missing figures come before bad ones",
         {line("a", "1", "0", "1", "0.00"), line("b", "2", "", "1", "")},
         "RKD-1",
         "甲",
         "仓",
         rowError(2, emptyFigures)},
        {"quantity 0", {line("a", "1", "0", "1", "0.00")}, "RKD-1", "甲", "仓", rowError(1, badFigures)},
        {"negative price", {complete, line("b", "2", "1", "-1", "1.00")}, "RKD-1", "甲", "仓", rowError(2, badFigures)},
        {"negative amount", {line("a", "1", "1", "1", "-1.00")}, "RKD-1", "甲", "仓", rowError(1, badFigures)},
        {"price that is no number",
         {line("a", "1", "1", "1.2.3", "1.00")},
         "RKD-1",
         "甲",
         "仓",
         hint("数量或单价为非法数字！", 1)},
        {"number before partner", {complete}, "", "", "", hint("单据编号不可以为空！", 0, -1, "Edit3")},
        {"partner before warehouse", {complete}, "RKD-1", "", "", hint("供货单位不可以为空！", 0, -1, "ComboBox1")},
        {"warehouse", {complete}, "RKD-1", "甲", "", hint("收货仓库不可以为空！", 0, -1, "ComboBox3")},
        {"line 1 empty, line 2 complete",
         {empty, complete},
         "RKD-1",
         "甲",
         "仓",
         hint("请录入完整数据后再保存！", 1, 0)},
        {"line 1 only typed",
         {line("abc", "", "", "", ""), complete},
         "RKD-1",
         "甲",
         "仓",
         hint("请录入完整数据后再保存！", 1, 0)},
        {"no lines at all", {}, "RKD-1", "甲", "仓", hint("请录入完整数据后再保存！", 1, 0)},
    };
    for (const auto& c : cases) {
        // Partner and warehouse are handed in as required boxes with their messages and controls,
        // the way the window's header supplies them.
        const QList<documents::RequiredBox> boxes{{c.partner, "供货单位不可以为空！", "ComboBox1"},
                                                  {c.warehouse, "收货仓库不可以为空！", "ComboBox3"}};
        // Counts the calls of the recompute callback.
        int recomputed = 0;
        EXPECT_EQ(documents::checkBeforeSave([&] { return c.lines; }, true, [&] { ++recomputed; }, c.number, boxes),
                  c.expected)
            << c.name;
        // The amounts are recomputed once the lines pass, before the header is looked at.
        const bool lineFailure = c.expected && c.expected->control.isEmpty() && c.expected->column < 0;
        EXPECT_EQ(recomputed, lineFailure ? 0 : 1) << c.name;
    }
}

// A kind that checks only its header saves a complete first line over lines with missing figures, and leaves its
// amounts as they are.
TEST(EntryChecks, AKindWithoutLineChecksChecksItsHeaderOnly) {
    const QList<documents::RequiredBox> boxes{{"甲", "供货单位不可以为空！", "ComboBox1"}};
    int recomputed = 0;
    const GridLines lines{complete, line("b", "2", "", "1", "")};
    const auto read = [&] { return lines; };
    const auto recompute = [&] { ++recomputed; };
    EXPECT_EQ(documents::checkBeforeSave(read, false, recompute, "RKD-1", boxes), std::nullopt);
    EXPECT_EQ(documents::checkBeforeSave(read, false, recompute, "RKD-1", {{"", "供货单位不可以为空！", "ComboBox1"}}),
              hint("供货单位不可以为空！", 0, -1, "ComboBox1"));
    // Neither call recomputes: with line checks off the callback is never used, pass or fail.
    EXPECT_EQ(recomputed, 0);
}

TEST(EntryChecks, FilledLinesNamesBeforeFigures) {
    const GridLines lines{complete, line("b", "2", "", "1", ""), line("abc", "", "", "", "")};
    EXPECT_EQ(documents::checkFilledLines(lines, 1), std::nullopt);
    EXPECT_EQ(documents::checkFilledLines(lines, 2), hint("已填写栏数量、单价、金额不可以为空！", 2, 5));
    // The names of every line come first, even those below a line with missing figures.
    EXPECT_EQ(documents::checkFilledLines(lines, 3), hint("已填写栏货品简称或货品编码不可以为空！", 3, 1));
}

// The goods-in window opened by 入库登记 on the demo set, on a fixed day.
class GoodsInWindow : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        dates::Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        loginAsAdministrator();
        // The starter only records each program's name and reports success, so no outside program
        // runs. The printing test reads the record.
        launcher::setStarter([this](const launcher::Start& s) {
            m_started << s.program;
            return true;
        });
        // N32 is the goods-in entry command. The window it opens is taken from the form registry,
        // and the test stops if there is none.
        main()->runCommand("N32");
        w = forms::get<Tform_hprk>();
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        // The starter, the clock and the fixture are undone in the reverse of their SetUp order.
        launcher::setStarter({});
        dates::Clock::reset();
        KorvexFixture::TearDown();
    }

    documents::LineGrid* grid() const { return w->grid(); }
    QSqlDatabase db() const { return data()->conn(); }
    template <class T = QWidget> T* control(const char* name) const { return w->findChild<T*>(name); }
    QString cell(int line, int column) const { return grid()->text(line, column); }
    QString label(const char* name) const { return control<QLabel>(name)->text(); }
    bool toolVisible(const char* name) const {
        // The button's "toolAction" property holds its QAction. A button without one counts as
        // hidden.
        auto* a = qobject_cast<QAction*>(control(name)->property("toolAction").value<QObject*>());
        return a && a->isVisible();
    }
    bool toolEnabled(const char* name) const { return control(name)->isEnabled(); }

    // Keys go where the user's keys go: to the open editor, else to the grid; the echo runs after each.
    QWidget* keyTarget() const { return grid()->editor() ? grid()->editor() : grid(); }
    void key(Qt::Key k) {
        // Processing events after each key lets queued work, such as the echo into Edit6, run
        // before the next key arrives.
        QTest::keyClick(keyTarget(), k);
        QCoreApplication::processEvents();
    }
    void type(const QString& text) {
        for (QChar ch : text) {
            // Keys go by their Latin-1 code, so only ASCII text such as codes and figures can be
            // typed this way.
            QTest::keyClick(keyTarget(), ch.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    void enter() { key(Qt::Key_Return); }

    // A line as the user enters it: the code typed into the name cell and taken from the drop-down with Enter,
    // then quantity and price, each closed with Enter.
    void enterLine(int line, const QString& code, const QString& quantity, const QString& price) {
        // Lines are 1-based here, as the click helper's index(line - 1, column) shows. Columns
        // count from 0.
        grid()->setCurrent(line, 0);
        type(code);
        enter();
        type(quantity);
        enter();
        type(price);
        enter();
    }

    void fillHeader(const QString& partner = "青禾文具", const QString& warehouse = "总仓库") {
        control<QComboBox>("ComboBox1")->setEditText(partner);
        control<QComboBox>("ComboBox2")->setEditText("周文涛");
        control<QComboBox>("ComboBox3")->setEditText(warehouse);
        // The change handler is called by hand after the warehouse text is set, so the window
        // reacts to the new warehouse as it would on a user's change.
        w->ComboBox3Change();
        control<QComboBox>("ComboBox5")->setEditText("采购入库");
        control<QLineEdit>("Edit5")->setText("三月采购");
    }

    int count(const QString& statement, const QVariantList& values = {}) const {
        return sql::scalar(db(), statement, values).toInt();
    }
    QSqlRecord stock(const QString& warehouse, const QString& code) const {
        // Returns an empty record when the warehouse holds no row for that code.
        return sql::rows(db(), "SELECT sl, je, pjdj FROM 库存信息表 WHERE ckmc=? AND bm=?", {warehouse, code}).value(0);
    }

    Tform_hprk* w = nullptr;
    QStringList m_started;
};

TEST_F(GoodsInWindow, EntryCommandOpensANewDocument) {
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "VordaKorvex3000标准版【入库单录入】");
    // The first number of the pinned day ends in 00001 and its serial is 1.
    EXPECT_EQ(control<QLineEdit>("Edit3")->text(), "RKD-2026-03-10-00001");
    EXPECT_EQ(w->serial(), 1);
    EXPECT_EQ(control<QLineEdit>("Edit2")->text(), "2026-03-10");
    // While a new document is open, ToolButton1 is disabled, 保存 and 取消 are enabled, and the main
    // window is disabled.
    EXPECT_FALSE(toolEnabled("ToolButton1"));
    EXPECT_TRUE(toolEnabled("ToolButton2"));
    EXPECT_TRUE(toolEnabled("ToolButton3"));
    EXPECT_TRUE(control("Panel1")->isEnabled());
    EXPECT_FALSE(main()->isEnabled());
    EXPECT_TRUE(LoginState::instance().supplierTicked());
    // The header lists come from the set, in the order stored.
    QStringList warehouses;
    for (int i = 0; i < control<QComboBox>("ComboBox3")->count(); ++i)
        warehouses << control<QComboBox>("ComboBox3")->itemText(i);
    EXPECT_EQ(warehouses, QStringList({"总仓库", "五金仓库", "电子仓库"}));
    EXPECT_EQ(control<QComboBox>("ComboBox5")->count(), 2);
    // The demo set searches by code and lets the user choose the save mode, queueing by default.
    EXPECT_TRUE(control<QRadioButton>("radiohprk3")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("RadioButton2")->isEnabled());

    // Twelve lines, the stop column at the end of a line is there but has no width; the goods' own columns and
    // the amount take no typing.
    EXPECT_EQ(grid()->lineCount(), 12);
    EXPECT_EQ(grid()->columnWidth(10), 0);
    // Columns 1 to 4 and 7 take no typing: no editor opens, the cell stays empty and the cursor
    // stays in the column.
    for (int column : {1, 2, 3, 4, 7}) {
        grid()->setCurrent(1, column);
        type("9");
        EXPECT_FALSE(grid()->isEditing()) << column;
        EXPECT_EQ(cell(1, column), "") << column;
        EXPECT_EQ(grid()->currentColumn(), column);
    }

    // 取消 empties the window and closes the document; closing gives the main window back.
    grid()->setText(1, 0, "x");
    // ToolButton3 is 取消 and ToolButton11 closes the window.
    w->ToolButton3Click();
    EXPECT_EQ(cell(1, 0), "");
    EXPECT_EQ(control<QLineEdit>("Edit3")->text(), "");
    EXPECT_TRUE(toolEnabled("ToolButton1"));
    EXPECT_FALSE(toolEnabled("ToolButton2"));
    EXPECT_FALSE(control("Panel1")->isEnabled());
    w->ToolButton11Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(GoodsInWindow, TypedLettersEchoOneThenBoth) {
    control<QRadioButton>("radiohprk2")->click();
    QSignalSpy echoes(control<QLineEdit>("Edit6"), &QLineEdit::textChanged);
    // The echo is queued, so Edit6 only changes once events are processed after the key.
    QTest::keyClick(keyTarget(), 'a');
    EXPECT_EQ(control<QLineEdit>("Edit6")->text(), "") << "the echo waits for the key to be done";
    QCoreApplication::processEvents();
    EXPECT_EQ(control<QLineEdit>("Edit6")->text(), "a");
    type("b");
    EXPECT_EQ(control<QLineEdit>("Edit6")->text(), "ab");
    // A key that leaves the text as it is changes nothing.
    key(Qt::Key_Left);
    // Two echoes only: one for "a" and one for "ab". The Left key left the text unchanged and
    // fired no textChanged.
    ASSERT_EQ(echoes.size(), 2);
    EXPECT_EQ(echoes.at(0).at(0).toString(), "a");
    EXPECT_EQ(echoes.at(1).at(0).toString(), "ab");
}

// A code typed and closed with Enter before any echo has run, in a cell reached by a click or by the keys: the
// lookup answers for the code as typed and Enter takes its goods.
TEST_F(GoodsInWindow, AFastTypistsCodeIsTakenHoweverTheCellWasReached) {
    fillHeader();
    control<QRadioButton>("radiohprk3")->click(); // 编码
    // No events are processed between these keys, so the Enter arrives before any echo of the
    // typed code has run.
    const auto fast = [&](const QString& code) {  // no event is handled between the keys
        for (QChar ch : code)
            QTest::keyClick(keyTarget(), ch.toLatin1());
        QTest::keyClick(keyTarget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    const auto click = [&](int line, int column) {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(line - 1, column)).center());
    };
    grid()->setFocus();
    grid()->setCurrent(1, 0);
    // Clicking the current cell starts the double-click wait. The fast keys arrive inside that
    // wait and must still end up in the cell.
    click(1, 0); // the current cell: a double click could still follow
    fast("0001");
    EXPECT_EQ(cell(1, 0), "A4复印纸");
    EXPECT_EQ(cell(1, 1), "0001");
    // Taking the goods fills the name and code and moves the cursor to column 5, the quantity.
    EXPECT_EQ(grid()->currentColumn(), 5);

    grid()->setCurrent(2, 0);
    click(2, 0);
    fast("0003");
    EXPECT_EQ(cell(2, 1), "0003");
    EXPECT_EQ(grid()->currentLine(), 2);
    EXPECT_EQ(grid()->currentColumn(), 5);

    // Reached by the keys, the echo of an earlier search still standing.
    grid()->setCurrent(3, 0);
    // Typing "00" with events processed opens the drop-down for that search. The "02" and Enter
    // that follow arrive without events in between, so the lookup must use 0002 as typed and not
    // the drop-down's older match.
    type("00");
    ASSERT_TRUE(w->dropDown()->isVisible());
    QTest::keyClick(keyTarget(), '0');
    QTest::keyClick(keyTarget(), '2');
    QTest::keyClick(keyTarget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(3, 1), "0002");

    // A click on the current cell alone still opens its editor once no double click can follow.
    grid()->setCurrent(4, 0);
    // With no keys after the click, the editor only opens once the double-click interval has
    // passed; the wait adds a margin of 200 ms.
    click(4, 0);
    EXPECT_FALSE(grid()->isEditing());
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_TRUE(grid()->isEditing());
}

// A quantity typed and left at once by every road out of its cell (the keys and the click coming with no pause, as
// a quick clerk's do, each to the widget that has the focus then): the line's amount and the totals are those of the
// figure typed, and 保存 stores them.
TEST_F(GoodsInWindow, EveryRoadOutOfACellWorksOutTheFigureTypedFirst) {
    fillHeader();
    const struct {
        const char* road;
        std::function<void()> leave;
    } roads[] = {
        {"Tab", [&] { testsupport::sendKeys({testsupport::tab()}); }},
        {"Shift+Tab", [&] { testsupport::sendKeys({testsupport::backtab()}); }},
        {"↓", [&] { testsupport::sendKeys({testsupport::key(Qt::Key_Down)}); }},
        {"a click on another line's remark", [&] { testsupport::sendCellClick(grid(), 1, 9); }},
        {"a click on 保存", [&] { testsupport::sendClick(control("ToolButton2")); }},
    };
    // The window is made active so that keys and clicks sent to the focused widget land in it.
    ASSERT_TRUE(testsupport::activate(w));
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        enterLine(1, "0001", "10", "20");
        ASSERT_EQ(cell(1, 7), "200.00");
        grid()->setFocus();
        grid()->setCurrent(1, 5);
        // The recorded messages are cleared on each road. Only the last road, the click on 保存,
        // leaves a message for the check below.
        m_boxes.clear();
        testsupport::sendKeys(testsupport::strokes("12"));
        r.leave();
        testsupport::deliver();
        EXPECT_EQ(cell(1, 5), "12");
        EXPECT_EQ(cell(1, 7), "240.00");
        EXPECT_EQ(label("Label7"), "12");
        EXPECT_EQ(label("Label8"), "240.00");
    }
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品入库成功录入，但还没有审核，需审核以后才能入库！"}));
    // The stored line and the header total hold the figures typed last, 12 and 240, so the save
    // saw the update made when the cell was left.
    const auto lines = sql::rows(db(), "SELECT sl, je FROM 入库信息详表 WHERE djbh=?", {"RKD-2026-03-10-00001"});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_DOUBLE_EQ(lines.at(0).value("sl").toDouble(), 12);
    EXPECT_DOUBLE_EQ(lines.at(0).value("je").toDouble(), 240);
    EXPECT_DOUBLE_EQ(sql::scalar(db(), "SELECT hjje FROM 入库信息表 WHERE djbh=?", {"RKD-2026-03-10-00001"}).toDouble(),
                     240);
}

TEST_F(GoodsInWindow, LiveSearchTakesGoodsAndComputesAmounts) {
    fillHeader();
    // radiohprk2 searches by name. "A" matches two goods and "A4" only one, and the cell shows the
    // text as typed until Enter takes a match.
    control<QRadioButton>("radiohprk2")->click();
    type("A");
    ASSERT_TRUE(w->dropDown()->isVisible());
    EXPECT_EQ(w->dropDown()->rows(), 2); // A4复印纸 and A3复印纸
    type("4");
    EXPECT_EQ(w->dropDown()->rows(), 1);
    EXPECT_EQ(cell(1, 0), "A4");

    enter(); // moves to the code column and takes the goods
    EXPECT_FALSE(w->dropDown()->isVisible());
    // Taken goods fill all eleven columns. The quantity starts at "0", the price comes from the
    // goods, and the amount is "0.00". The location comes from the goods too.
    EXPECT_EQ(grid()->lines().at(0), QStringList({"A4复印纸", "0001", "70g", "500张/包", "包", "0", "19.5", "0.00",
                                                  "总仓库-A区货架", "", ""}));
    EXPECT_EQ(grid()->currentColumn(), 5);

    // The quantity is computed into the amount while it is typed.
    type("10");
    EXPECT_TRUE(grid()->isEditing());
    // 10 × 19.5 = 195.00 is worked out while the editor is still open.
    EXPECT_EQ(cell(1, 7), "195.00");
    EXPECT_EQ(label("Label7"), "10");
    EXPECT_EQ(label("Label8"), "195.00");
    type("x"); // not part of a number: dropped
    EXPECT_EQ(cell(1, 5), "10");
    enter();
    EXPECT_EQ(grid()->currentColumn(), 6);
    type("20.5");
    // 10 × 20.5 = 205.00.
    EXPECT_EQ(cell(1, 7), "205.00");
    enter(); // the price is rewritten in the amount format
    EXPECT_EQ(cell(1, 6), "20.50");
    EXPECT_EQ(grid()->currentColumn(), 7);

    // At the location the list of the warehouse's locations opens over the cell.
    enter();
    auto* locations = control<QComboBox>("ComboBox4");
    ASSERT_TRUE(locations->isVisible());
    EXPECT_EQ(locations->currentText(), "总仓库-A区货架");
    EXPECT_EQ(locations->count(), 2);
    locations->setEditText("总仓库-B区货架");
    QTest::keyClick(locations, Qt::Key_Return);
    EXPECT_FALSE(locations->isVisible());
    EXPECT_EQ(cell(1, 8), "总仓库-B区货架");
    EXPECT_EQ(grid()->currentColumn(), 9);
    type("ok");
    // Enter in the remark column moves to column 0 of the next line.
    enter();
    EXPECT_EQ(cell(1, 9), "ok");
    EXPECT_EQ(grid()->currentLine(), 2);
    EXPECT_EQ(grid()->currentColumn(), 0);

    // A second line by code; the totals follow.
    control<QRadioButton>("radiohprk3")->click();
    enterLine(2, "0005", "3", "1.2");
    EXPECT_EQ(cell(2, 1), "0005");
    EXPECT_EQ(cell(2, 7), "3.60");
    EXPECT_EQ(label("Label7"), "13");
    EXPECT_EQ(label("Label8"), "208.60");
    EXPECT_EQ(m_boxes.texts(), QStringList());

    // 删除光标所在行: the lines below move up, the totals are both in the amount format.
    grid()->setCurrent(1, 3);
    // N1 deletes the line under the cursor, whatever its column. After the deletion both totals
    // are shown with two decimals, 3.00 and 3.60.
    w->N1Click();
    EXPECT_EQ(cell(1, 1), "0005");
    EXPECT_EQ(cell(2, 1), "");
    EXPECT_EQ(label("Label7"), "3.00");
    EXPECT_EQ(label("Label8"), "3.60");
}

TEST_F(GoodsInWindow, LineMessages) {
    fillHeader();
    enterLine(1, "0001", "5", "2");
    // The same goods again: the message, and the new line is emptied.
    grid()->setCurrent(2, 0);
    type("0001");
    enter();
    EXPECT_EQ(m_boxes.texts(), QStringList({"你要录入的商品信息单据中已经存在！"}));
    EXPECT_EQ(m_boxes.beeps(), 1);
    EXPECT_EQ(grid()->lines().at(1), QStringList(11, QString()));
    EXPECT_EQ(cell(1, 1), "0001");

    // A price that is no number stops Enter with the cursor in place.
    m_boxes.clear();
    // A price that is no number stops Enter on the price cell. The cursor stays in column 6 after
    // the message.
    grid()->setText(1, 6, "1.2.3");
    grid()->setCurrent(1, 6);
    enter();
    EXPECT_EQ(m_boxes.texts(), QStringList({"数量或单价为非法数字！"}));
    EXPECT_EQ(grid()->currentColumn(), 6);
    grid()->setText(1, 5, "5");
    grid()->setText(1, 6, "2");

    // Enter in the remark column checks the lines so far: names and codes first, then the figures.
    m_boxes.clear();
    grid()->setText(1, 7, "");
    grid()->setText(2, 0, "abc");
    grid()->setCurrent(2, 9);
    enter();
    EXPECT_EQ(m_boxes.texts(), QStringList({"已填写栏货品简称或货品编码不可以为空！"}));
    EXPECT_EQ(grid()->currentLine(), 2);
    EXPECT_EQ(grid()->currentColumn(), 1);
    grid()->setText(2, 0, "");
    grid()->setCurrent(1, 9);
    enter();
    EXPECT_EQ(m_boxes.texts().last(), "已填写栏数量、单价、金额不可以为空！");
    EXPECT_EQ(grid()->currentColumn(), 7);
    // The count of two shows one beep for each of the two messages since the clear.
    EXPECT_EQ(m_boxes.beeps(), 2);
}

TEST_F(GoodsInWindow, EnterAtTheEndOfALine) {
    // All twelve lines are filled with distinct codes, so no duplicate message can arise.
    for (int row = 1; row <= 12; ++row) {
        const QStringList cells = line("g", QString::number(row), "1", "1", "1.00");
        for (int column = 0; column < cells.size(); ++column)
            grid()->setText(row, column, cells.at(column));
    }
    grid()->setCurrent(11, 9);
    enter();
    EXPECT_EQ(grid()->currentLine(), 12);
    EXPECT_EQ(grid()->currentColumn(), 0);
    grid()->setCurrent(12, 9);
    enter();
    EXPECT_EQ(grid()->currentLine(), 12) << "the last line keeps the cursor";
    EXPECT_EQ(grid()->currentColumn(), 0);
    // With every line filled a search-method button leaves the cursor where it is.
    grid()->setCurrent(4, 6);
    control<QRadioButton>("radiohprk1")->click();
    EXPECT_EQ(grid()->currentLine(), 4);
    EXPECT_EQ(grid()->currentColumn(), 6);
    EXPECT_EQ(m_boxes.texts(), QStringList());
}

TEST_F(GoodsInWindow, SaveIsRefusedWithTheCheckMessages) {
    enterLine(1, "0001", "5", "2");
    const int headers = count("SELECT count(*) FROM 入库信息表");
    // Partner and warehouse empty: the partner is named first.
    w->ToolButton2Click();
    fillHeader("", "总仓库");
    w->ToolButton2Click();
    fillHeader("青禾文具", "");
    w->ToolButton2Click();
    fillHeader();
    grid()->setText(2, 0, "便利贴");
    grid()->setText(2, 1, "0004");
    grid()->setText(2, 5, "0");
    grid()->setText(2, 6, "1");
    grid()->setText(2, 7, "0.00");
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"供货单位不可以为空！", "供货单位不可以为空！", "收货仓库不可以为空！",
                                            "第【2】行有错误。数量不可以小于等于0,金额、单价不可以小于0！"}));
    EXPECT_EQ(m_boxes.beeps(), 4);
    EXPECT_EQ(m_boxes.boxes().last().title, "确认");
    EXPECT_EQ(m_boxes.boxes().first().title, "提示");
    // No header row was added, and 保存 stays enabled for another try.
    EXPECT_EQ(count("SELECT count(*) FROM 入库信息表"), headers);
    EXPECT_TRUE(toolEnabled("ToolButton2"));
}

TEST_F(GoodsInWindow, SaveForTheAuditQueue) {
    fillHeader();
    enterLine(1, "0001", "10", "20");
    enterLine(2, "0005", "5", "1.1");
    // A line with a name typed but no goods taken is left out of the save, so only two detail
    // lines are stored.
    grid()->setText(3, 0, "typed only"); // never picked: not saved
    const QString number = control<QLineEdit>("Edit3")->text();
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品入库成功录入，但还没有审核，需审核以后才能入库！"}));
    EXPECT_EQ(m_boxes.boxes().first().title, "提示");
    EXPECT_TRUE(toolEnabled("ToolButton1"));
    // After a queued save, only 新单 is enabled and the panel is disabled. The lines stay on screen.
    EXPECT_FALSE(toolEnabled("ToolButton2"));
    EXPECT_FALSE(toolEnabled("ToolButton3"));
    EXPECT_FALSE(control("Panel1")->isEnabled());
    EXPECT_EQ(cell(1, 1), "0001") << "the saved document stays on screen";

    const QSqlRecord h = sql::rows(db(), "SELECT * FROM 入库信息表 WHERE djbh=?", {number}).value(0);
    EXPECT_EQ(h.value("bh").toInt(), 1);
    EXPECT_EQ(h.value("dwjc").toString(), "青禾文具");
    EXPECT_EQ(h.value("ckmc").toString(), "总仓库");
    EXPECT_EQ(h.value("czy").toString(), "超级管理员");
    EXPECT_EQ(h.value("rdrq").toString(), "2026-03-10");
    EXPECT_EQ(h.value("jsr").toString(), "周文涛");
    EXPECT_EQ(h.value("djlx").toString(), "采购入库");
    EXPECT_EQ(h.value("shbz").toString(), "未审核");
    // Header totals: 10 + 5 = 15 units and 200 + 5.5 = 205.5.
    EXPECT_DOUBLE_EQ(h.value("hjsl").toDouble(), 15);
    EXPECT_DOUBLE_EQ(h.value("hjje").toDouble(), 205.5);
    const auto lines =
        sql::rows(db(), "SELECT bm, sl, jhdj, je, shbz FROM 入库信息详表 WHERE djbh=? ORDER BY bh", {number});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).value("bm").toString(), "0001");
    EXPECT_DOUBLE_EQ(lines.at(0).value("je").toDouble(), 200);
    EXPECT_EQ(lines.at(1).value("bm").toString(), "0005");
    EXPECT_DOUBLE_EQ(lines.at(1).value("jhdj").toDouble(), 1.1);
    EXPECT_DOUBLE_EQ(lines.at(1).value("je").toDouble(), 5.5);
    EXPECT_EQ(lines.at(1).value("shbz").toString(), "未审核");
    // A queued save adds one unaudited row to 单据审核表 with the summary as its zy. Stock stays at 600
    // until the audit.
    const auto queue = sql::rows(db(), "SELECT djmc, shbz, zy FROM 单据审核表 WHERE djbh=?", {number});
    ASSERT_EQ(queue.size(), 1);
    EXPECT_EQ(queue.at(0).value("djmc").toString(), "入库单据");
    EXPECT_EQ(queue.at(0).value("shbz").toString(), "未审核");
    EXPECT_EQ(queue.at(0).value("zy").toString(), "三月采购");
    EXPECT_DOUBLE_EQ(stock("总仓库", "0001").value("sl").toDouble(), 600) << "nothing posted before the audit";

    // The next document of the day.
    w->ToolButton1Click();
    EXPECT_EQ(control<QLineEdit>("Edit3")->text(), "RKD-2026-03-10-00002");
    EXPECT_EQ(cell(1, 1), "");
}

TEST_F(GoodsInWindow, DirectSavePostsAtOnce) {
    // RadioButton2 posts the save at once. No queue row is written, and the header and both lines
    // are marked 已审核.
    control<QRadioButton>("RadioButton2")->click();
    fillHeader();
    enterLine(1, "0001", "10", "20");
    enterLine(2, "0002", "4", "40");
    const QString number = control<QLineEdit>("Edit3")->text();
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品成功保存入库！"}));
    EXPECT_FALSE(toolEnabled("ToolButton2"));
    EXPECT_FALSE(control("Panel1")->isEnabled());
    EXPECT_EQ(count("SELECT count(*) FROM 单据审核表 WHERE djbh=?", {number}), 0);
    EXPECT_EQ(sql::scalar(db(), "SELECT shbz FROM 入库信息表 WHERE djbh=?", {number}).toString(), "已审核");
    EXPECT_EQ(count("SELECT count(*) FROM 入库信息详表 WHERE djbh=? AND shbz='已审核'", {number}), 2);
    // 600 at 19.50 and 10 at 20: the average of the rounded value.
    const QSqlRecord s = stock("总仓库", "0001");
    // 600 × 19.50 = 11700, plus 10 × 20 = 200, gives 11900 for 610 units. 11900 / 610 = 19.508…,
    // stored as 19.51.
    EXPECT_DOUBLE_EQ(s.value("sl").toDouble(), 610);
    EXPECT_DOUBLE_EQ(s.value("je").toDouble(), 11900);
    EXPECT_DOUBLE_EQ(s.value("pjdj").toDouble(), 19.51);
    const QSqlRecord fresh = stock("总仓库", "0002");
    EXPECT_DOUBLE_EQ(fresh.value("sl").toDouble(), 4);
    EXPECT_DOUBLE_EQ(fresh.value("pjdj").toDouble(), 40);
}

TEST_F(GoodsInWindow, NumberTakenMeanwhileAndFailedSave) {
    fillHeader();
    enterLine(1, "0001", "10", "20");
    const QString number = control<QLineEdit>("Edit3")->text();
    // A header row inserted under the window's own number stands in for another user taking it.
    // The save is refused with a beep, writes no lines and leaves the window as it was.
    sql::insertRow(db(), "入库信息表", {{"djbh", number}, {"bh", 1}});
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"你刚才的单据号在上一时刻已被其它用户登记，请重新登记新单据！"}));
    EXPECT_EQ(m_boxes.beeps(), 1);
    EXPECT_TRUE(toolEnabled("ToolButton2")) << "the window stays as it was";
    EXPECT_TRUE(control("Panel1")->isEnabled());
    EXPECT_EQ(count("SELECT count(*) FROM 入库信息详表 WHERE djbh=?", {number}), 0);

    // A database error half-way: nothing stays, the error's text is shown, only 新单 is left.
    m_boxes.clear();
    sql::exec(db(), "DELETE FROM 入库信息表 WHERE djbh=?", {number});
    // The trigger aborts the insert into the audit queue, which comes after the header and lines.
    sql::exec(db(),
              "CREATE TRIGGER refuse BEFORE INSERT ON 单据审核表 BEGIN SELECT RAISE(ABORT, 'queue refused'); END");
    w->ToolButton2Click();
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    const dialogs::Event box = m_boxes.boxes().first();
    // The message starts with the window's own text and ends with the database error's text. The
    // box is titled 警告 with the error icon.
    EXPECT_TRUE(box.text.startsWith("货品入库保存时出错！")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("queue refused")) << box.text.toStdString();
    EXPECT_EQ(box.title, "警告");
    EXPECT_EQ(box.icon, dialogs::Icon::Error);
    EXPECT_EQ(m_boxes.beeps(), 1);
    // Neither the header nor the lines stay. Afterwards only 新单 is enabled and the panel is
    // disabled.
    EXPECT_EQ(count("SELECT count(*) FROM 入库信息表 WHERE djbh=?", {number}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM 入库信息详表 WHERE djbh=?", {number}), 0);
    EXPECT_TRUE(toolEnabled("ToolButton1"));
    EXPECT_FALSE(toolEnabled("ToolButton2"));
    EXPECT_FALSE(toolEnabled("ToolButton3"));
    EXPECT_FALSE(control("Panel1")->isEnabled());
}

TEST_F(GoodsInWindow, ModifyFromTheAuditCentre) {
    // The entry window is closed first and then reopened by openStored on a stored number. The
    // audit centre is passed as the caller and 入库单修改 as the mode.
    w->close();
    auto* audit = qobject_cast<Tform_shzx*>(forms::window("Tform_shzx"));
    ASSERT_NE(audit, nullptr);
    QSignalSpy refreshed(audit, &Tform_shzx::listRefreshed);
    const QString number = "RKD-2026-01-05-00001";
    w->openStored(audit, "入库单修改", number);
    // The caller is disabled while the document is open. 新单 and 取消 are hidden and 保存 stays
    // enabled.
    EXPECT_FALSE(audit->isEnabled());
    EXPECT_FALSE(toolVisible("ToolButton1"));
    EXPECT_FALSE(toolVisible("ToolButton3"));
    EXPECT_TRUE(toolEnabled("ToolButton2"));
    EXPECT_EQ(control<QComboBox>("ComboBox1")->currentText(), "青禾文具");
    EXPECT_EQ(control<QComboBox>("ComboBox3")->currentText(), "总仓库");
    EXPECT_EQ(control<QLineEdit>("Edit5")->text(), "一月办公用品采购");
    EXPECT_EQ(control<QLineEdit>("Edit2")->text(), "2026-01-05");
    EXPECT_EQ(grid()->lines().at(0).mid(0, 8),
              QStringList({"A4复印纸", "0001", "70g", "500张/包", "包", "100", "19.5", "1950.00"}));
    EXPECT_EQ(cell(2, 1), "0005");
    EXPECT_EQ(cell(3, 1), "0004");
    // Label7 shows the loaded lines' total quantity, and ComboBox4 is filled for the loaded
    // warehouse.
    EXPECT_EQ(label("Label7"), "780");
    EXPECT_EQ(control<QComboBox>("ComboBox4")->count(), 2) << "the loaded warehouse's locations";

    // Queued again: the window stays editable.
    grid()->setText(1, 5, "50");
    control<QLineEdit>("Edit5")->clear();
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品入库修改成功，但还没有审核，需审核以后才能入库！"}));
    EXPECT_TRUE(toolEnabled("ToolButton2"));
    EXPECT_TRUE(control("Panel1")->isEnabled());
    const QSqlRecord h = sql::rows(db(), "SELECT bh, zy, shbz FROM 入库信息表 WHERE djbh=?", {number}).value(0);
    EXPECT_EQ(h.value("bh").toInt(), 1);
    EXPECT_EQ(h.value("zy").toString(), "一月办公用品采购") << "an emptied summary keeps the stored one";
    EXPECT_DOUBLE_EQ(sql::scalar(db(), "SELECT je FROM 入库信息详表 WHERE djbh=? AND bm='0001'", {number}).toDouble(),
                     975);

    // Posted directly: 保存 and the panel are disabled, the queue row is marked.
    m_boxes.clear();
    // A direct post of the modified document adds the 50 units to the stock, 600 + 50 = 650, and
    // marks the queue row 已审核.
    control<QRadioButton>("RadioButton2")->click();
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"货品入库修改成功！"}));
    EXPECT_FALSE(toolEnabled("ToolButton2"));
    EXPECT_FALSE(control("Panel1")->isEnabled());
    EXPECT_EQ(sql::scalar(db(), "SELECT shbz FROM 单据审核表 WHERE djbh=?", {number}).toString(), "已审核");
    EXPECT_DOUBLE_EQ(stock("总仓库", "0001").value("sl").toDouble(), 650);

    // Saving it once more is refused: it is audited now.
    m_boxes.clear();
    // Once audited, the document refuses any further save.
    w->ToolButton2Click();
    EXPECT_EQ(m_boxes.texts(), QStringList({"你刚才的单据号在上一时刻已经被审核，无法修改！"}));

    // Leaving gives the audit centre back and refreshes its list by the checked choice.
    w->ToolButton11Click();
    EXPECT_TRUE(audit->isEnabled());
    ASSERT_EQ(refreshed.size(), 1);
    EXPECT_EQ(refreshed.at(0).at(0).toString(), "全部单据");
    EXPECT_TRUE(toolVisible("ToolButton1"));
    EXPECT_TRUE(toolVisible("ToolButton3"));
    EXPECT_FALSE(toolEnabled("ToolButton2"));
}

// A failed modify names its cause after the window's own words, as a failed new save does.
TEST_F(GoodsInWindow, AFailedModifySaysWhy) {
    w->close();
    auto* audit = qobject_cast<Tform_shzx*>(forms::window("Tform_shzx"));
    ASSERT_NE(audit, nullptr);
    w->openStored(audit, "入库单修改", "RKD-2026-01-05-00001");
    // The trigger aborts every insert into the detail table, so the modify fails while writing its
    // lines.
    sql::exec(db(), "CREATE TRIGGER refuse BEFORE INSERT ON 入库信息详表 BEGIN SELECT RAISE(ABORT, '明细被拒绝'); END");
    grid()->setText(1, 5, "50");
    w->ToolButton2Click();
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    // The message is the window's modify text followed directly by the trigger's text.
    EXPECT_EQ(m_boxes.boxes().first().text, "货品入库修改保存时出错！明细被拒绝");
    EXPECT_EQ(m_boxes.boxes().first().title, "警告");
    w->ToolButton11Click();
}

TEST_F(GoodsInWindow, ViewModeIsReadOnly) {
    w->close();
    auto* query = forms::window("Tform_rkcx");
    ASSERT_NE(query, nullptr);
    // In view mode the stored audit status is shown in Label10. Every tool, the search and
    // save-mode buttons and Label9 are hidden, and the header is disabled.
    w->openStored(query, "入库单查询详细", "RKD-2026-01-05-00001", "未审核");
    EXPECT_FALSE(query->isEnabled());
    EXPECT_EQ(cell(1, 1), "0001");
    EXPECT_TRUE(control("Label10")->isVisible());
    EXPECT_EQ(label("Label10"), "审核状态：未审核");
    for (const char* tool : {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4"})
        EXPECT_FALSE(toolVisible(tool)) << tool;
    for (const char* hidden : {"Label9", "radiohprk1", "radiohprk2", "radiohprk3", "RadioButton1", "RadioButton2"})
        EXPECT_TRUE(control(hidden)->isHidden()) << hidden;
    EXPECT_FALSE(control("ComboBox1")->isEnabled());

    // Keys, deleting a line and 保存 change nothing.
    const GridLines before = grid()->lines();
    grid()->setCurrent(1, 9);
    type("x");
    grid()->setCurrent(1, 0);
    type("A");
    enter();
    w->N1Click();
    w->ToolButton2Click();
    EXPECT_FALSE(grid()->isEditing());
    EXPECT_FALSE(w->dropDown()->isVisible());
    EXPECT_EQ(grid()->lines(), before);
    EXPECT_EQ(m_boxes.texts(), QStringList());
    EXPECT_EQ(sql::scalar(db(), "SELECT shbz FROM 入库信息表 WHERE djbh='RKD-2026-01-05-00001'").toString(), "未审核");

    // Closing shows everything again and gives the query back.
    w->close();
    EXPECT_TRUE(query->isEnabled());
    for (const char* tool : {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4"})
        EXPECT_TRUE(toolVisible(tool)) << tool;
    for (const char* shown : {"Label9", "radiohprk1", "RadioButton1", "RadioButton2"})
        EXPECT_FALSE(control(shown)->isHidden()) << shown;
    EXPECT_TRUE(control("Label10")->isHidden());
}

TEST_F(GoodsInWindow, PickersOpenUnderTheirCaptions) {
    const struct {
        void (Tform_hprk::*open)();
        const char* list;
        const char* caption;
    } pickers[] = {
        {&Tform_hprk::SpeedButton1Click, "Tform_gyszl", "入库单-选择往来单位"},
        {&Tform_hprk::SpeedButton2Click, "Tform_ygzl", "入库单-选择员工"},
        {&Tform_hprk::SpeedButton3Click, "TForm_ckzl", "入库单-选择仓库"},
        {&Tform_hprk::SpeedButton4Click, "Tform_djlx", "选择入库单据类型"},
        {&Tform_hprk::SButtonClick, "Tform_hpzl", "入库单-选择货品"},
    };
    // Each opener shows its list window under the caption and disables the entry window. Hiding
    // the list and re-enabling the window by hand resets things for the next picker.
    for (const auto& p : pickers) {
        (w->*p.open)();
        QWidget* list = forms::window(p.list);
        ASSERT_NE(list, nullptr) << p.list;
        EXPECT_TRUE(list->isVisible()) << p.list;
        EXPECT_EQ(list->windowTitle(), p.caption);
        EXPECT_FALSE(w->isEnabled()) << p.list;
        list->hide();
        w->setEnabled(true);
    }

    // The warehouse list writes the warehouse and the window refills its locations.
    w->SpeedButton3Click();
    auto* warehouses = qobject_cast<MasterListWindow*>(forms::window("TForm_ckzl"));
    ASSERT_NE(warehouses, nullptr);
    warehouses->setCurrentRow(1);
    const QString chosen = warehouses->currentRecord().value("ckmc").toString();
    ASSERT_FALSE(chosen.isEmpty());
    warehouses->pickCurrent();
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(control<QComboBox>("ComboBox3")->currentText(), chosen);
    EXPECT_TRUE(control<QComboBox>("ComboBox4")->itemText(0).startsWith(chosen + "-"));

    // The goods list writes the current line and the window checks it against the other lines.
    auto* goods = qobject_cast<MasterListWindow*>(forms::window("Tform_hpzl"));
    ASSERT_NE(goods, nullptr);
    grid()->setCurrent(1, 0);
    w->SButtonClick();
    ASSERT_GT(goods->rowCount(), 0);
    goods->setCurrentRow(0);
    const QSqlRecord picked = goods->currentRecord();
    goods->pickCurrent();
    EXPECT_EQ(cell(1, 1), picked.value("bm").toString());
    EXPECT_EQ(cell(1, 0), picked.value("jm").toString());
    EXPECT_EQ(cell(1, 8), picked.value("cshw").toString());
    EXPECT_EQ(grid()->currentColumn(), 5);
    EXPECT_EQ(m_boxes.texts(), QStringList());
    grid()->setCurrent(2, 0);
    w->SButtonClick();
    goods->setCurrentRow(0);
    goods->pickCurrent();
    EXPECT_EQ(m_boxes.texts(), QStringList({"你要录入的商品信息单据中已经存在！"}));
    EXPECT_EQ(cell(2, 1), "");
    EXPECT_EQ(cell(1, 1), picked.value("bm").toString());
}

TEST_F(GoodsInWindow, EnterOnAHeaderButtonOpensItsPicker) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* button = control<QToolButton>("SpeedButton3");
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    // Enter on a focused header button opens its picker, as a click does.
    QTest::keyClick(button, Qt::Key_Return);
    QWidget* list = forms::window("TForm_ckzl");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), "入库单-选择仓库");
    EXPECT_FALSE(w->isEnabled());
}

TEST_F(GoodsInWindow, PrintingNeedsAStoredDocument) {
    testsupport::PrintRecorder printing;
    // With nothing saved, both print commands and the print button show their messages, one beep
    // each, and nothing is started.
    w->N15Click();
    w->N16Click();
    w->ToolButton10Click();
    EXPECT_EQ(m_boxes.texts(),
              QStringList({"对不起，暂时没有记录可以打印或者数据还没有保存！", "对不起，现在没有记录可以打印！",
                           "你可通过点击打印按钮右边的小黑三角形，将出现两种打印方式:1.标准报表,"
                           "2.报表设置。第一种是系统设定的报表。而第二种是根据使用者情况可以设定其要"
                           "打印的模式。"}));
    EXPECT_EQ(m_boxes.boxes().last().title, "打印提示");
    EXPECT_EQ(m_boxes.beeps(), 3);
    EXPECT_TRUE(m_started.isEmpty());

    fillHeader();
    enterLine(1, "0001", "1", "1");
    w->ToolButton2Click();
    m_boxes.clear();
    // The stored user name is changed before printing. N15 must set it back to the logged-in
    // operator's name.
    sql::exec(db(), "UPDATE 系统信息表 SET yhmc='someone'");
    EXPECT_TRUE(printing.runs().isEmpty());
    // N15 runs the report rehprk once over one row. Each row starts with the goods code, and the
    // single document's first field is the number.
    w->N15Click();
    EXPECT_EQ(sql::scalar(db(), "SELECT yhmc FROM 系统信息表").toString(), "超级管理员");
    ASSERT_EQ(printing.runs().size(), 1);
    EXPECT_EQ(printing.runs().first().report, "rehprk");
    EXPECT_EQ(printing.runs().first().rowsRead, 1);
    EXPECT_EQ(printing.runs().first().model.rows.first().at(0), "0001"); // 货品编码 first: the number is above
    ASSERT_EQ(printing.runs().first().model.documents.size(), 1);
    EXPECT_EQ(printing.runs().first().model.documents.first().fields.first().value,
              w->findChild<QLineEdit*>("Edit3")->text());
    const int before = sql::scalar(db(), "SELECT count(*) FROM 打印内容表").toInt();
    // N16 stages three rows in 打印内容表 and starts a program whose name ends in qxprinter. The rows
    // are the captions, the line and the total, whose column 7 holds the single amount of 1 × 1.
    w->N16Click();
    EXPECT_EQ(m_boxes.texts(), QStringList());
    ASSERT_EQ(m_started.size(), 1);
    EXPECT_TRUE(m_started.first().endsWith("qxprinter"));
    // Caption row, the line and the total row over the default columns (金额 is the last of them).
    const auto staged = sql::rows(db(), "SELECT * FROM 打印内容表 ORDER BY seq");
    ASSERT_EQ(staged.size(), before + 3);
    EXPECT_EQ(staged.at(before).value("1").toString(), "单据编号");
    EXPECT_EQ(staged.at(before + 1).value("1").toString(), w->findChild<QLineEdit*>("Edit3")->text());
    EXPECT_EQ(staged.at(before + 2).value("1").toString(), " 合  计");
    EXPECT_EQ(staged.at(before + 2).value("7").toString(), "1");
    EXPECT_EQ(data()->dataset("ADOhprk")->rowCount(), 1);
}

} // namespace
