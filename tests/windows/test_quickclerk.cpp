#include "tests/support/gridkeys.h"
#include "tests/support/korvexfixture.h"
#include "tests/support/quickclerk.h"
#include "tests/windows/serverkeys.h"
#include "tests/windows/windowmanager.h"

#include "documents/auditcentre.h"
#include "documents/goodsinwindow.h"
#include "documents/goodsoutwindow.h"
#include "documents/losswindow.h"
#include "documents/stocktakerow.h"
#include "documents/stocktakewindow.h"

#include "common/dates.h"
#include "platform/launcher.h"

#include <QTabWidget>

// A quick clerk in KORVEX's windows: keys typed right after a click or a choice go where the clerk put the focus.
// Run offscreen and, through scripts/under-window-manager.sh, in real windows under a window manager.
namespace {

using testsupport::chooseLast;
using testsupport::clickCell;
using testsupport::gridTimersRan;
using testsupport::typingAt;

// The window shown, active and at the front, as the clerk works in it.
void activate(QWidget* w) {
    ASSERT_TRUE(testsupport::activate(w));
}

class QuickClerk : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        dates::Clock::set(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
        launcher::setStarter([](const launcher::Start&) { return true; });
        loginAsAdministrator();
    }
    void TearDown() override {
        launcher::setStarter({});
        dates::Clock::reset();
        KorvexFixture::TearDown();
    }
    template <class T> T* open(const char* command) {
        main()->runCommand(command);
        auto* w = forms::get<T>();
        EXPECT_TRUE(w && w->isVisible()) << command;
        return w;
    }
};

// A click on the line grid's current cell, then at once a click into 摘要 and typing there: the keys stay in 摘要
// once the double-click interval has passed, and the grid opens no editor. The same in 盘点登记's grid with the
// goods code box.
TEST_F(QuickClerk, AClickOnTheCurrentCellThenAtOnceElsewhereLeavesTheFocusElsewhere) {
    auto* goodsIn = open<Tform_hprk>("N32");
    activate(goodsIn);
    documents::LineGrid* lines = goodsIn->grid();
    QLineEdit* summary = goodsIn->header()->summary();
    lines->setFocus();
    lines->setCurrent(1, 0);
    clickCell(lines, 0, 0);
    QTest::mouseClick(summary, Qt::LeftButton);
    ASSERT_EQ(goodsIn->focusWidget(), summary);
    QTest::keyClicks(summary, "AB");
    ASSERT_TRUE(gridTimersRan(lines));
    EXPECT_FALSE(lines->isEditing());
    EXPECT_EQ(goodsIn->focusWidget(), summary);
    QTest::keyClicks(goodsIn->focusWidget(), "C");
    EXPECT_EQ(summary->text(), "ABC");
    EXPECT_EQ(lines->text(1, 0), "");
    goodsIn->close();

    auto* count = open<Tform_pddj>("N65");
    activate(count);
    count->ToolButton2Click(); // 新盘点
    auto* code = count->findChild<QLineEdit*>("Edit1");
    ASSERT_TRUE(code && code->isEnabled());
    count->grid()->setFocus();
    count->grid()->setCurrent(0, documents::pd::Quantity);
    const QString counted = count->grid()->text(0, documents::pd::Quantity);
    clickCell(count->grid(), 0, documents::pd::Quantity);
    QTest::mouseClick(code, Qt::LeftButton);
    ASSERT_EQ(count->focusWidget(), code);
    QTest::keyClicks(code, "00");
    ASSERT_TRUE(gridTimersRan(count->grid()));
    EXPECT_EQ(count->grid()->editor(), nullptr);
    EXPECT_EQ(count->focusWidget(), code);
    QTest::keyClicks(count->focusWidget(), "01");
    EXPECT_EQ(code->text(), "0001");
    EXPECT_EQ(count->grid()->text(0, documents::pd::Quantity), counted);
}

// In 盘点登记, a click on the current 实际数量 cell and "605" typed at once: the keys reach the cell, and a click
// alone still opens the cell's editor once no double click can follow.
TEST_F(QuickClerk, KeysTypedRightAfterAClickOnTheCurrentCountedCellReachIt) {
    auto* count = open<Tform_pddj>("N65");
    activate(count);
    count->ToolButton2Click();
    ASSERT_EQ(count->grid()->text(0, documents::pd::Quantity), "600");
    count->grid()->setFocus();
    count->grid()->setCurrent(0, documents::pd::Quantity);
    clickCell(count->grid(), 0, documents::pd::Quantity);
    testsupport::typeText(count->grid(), "605");
    testsupport::pressKey(count->grid(), Qt::Key_Return);
    EXPECT_EQ(count->grid()->text(0, documents::pd::Quantity), "605");

    count->grid()->setCurrent(1, documents::pd::Quantity);
    clickCell(count->grid(), 1, documents::pd::Quantity);
    EXPECT_EQ(count->grid()->editor(), nullptr) << "a double click could still follow";
    ASSERT_TRUE(gridTimersRan(count->grid()));
    EXPECT_NE(count->grid()->editor(), nullptr);
}

// Keys as a scanner or a quick typist sends them: all queued for the window the clerk works in before any is
// handled, so that the window gives each to whatever has the focus as it comes, with no work of the program between.
void keysAtOnce(QWidget* window, const QList<std::pair<int, QString>>& keys) {
    for (const auto& [key, text] : keys)
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(window->windowHandle(), new QKeyEvent(type, key, Qt::NoModifier, text));
}
// A number and Enter.
QList<std::pair<int, QString>> numberAndEnter(const QString& number) {
    QList<std::pair<int, QString>> keys;
    for (const QChar ch : number)
        keys.append({ch.unicode(), QString(ch)});
    keys.append({Qt::Key_Return, QStringLiteral("\r")});
    return keys;
}

// In 盘点登记's grid and 入库单's line grid, numbers typed with no pause into the current cell, into a cell just
// reached with Enter, into a cell just clicked, each with Enter at once: every key reaches its cell, and the count
// is worked out from what was typed.
TEST_F(QuickClerk, KeysTypedAtOnceIntoAGridAllReachTheCell) {
    auto* count = open<Tform_pddj>("N65");
    activate(count);
    count->ToolButton2Click();
    count->grid()->setFocus();
    count->grid()->setCurrent(0, documents::pd::Quantity);
    keysAtOnce(count, numberAndEnter("606") + numberAndEnter("21"));
    QCoreApplication::processEvents();
    EXPECT_EQ(count->grid()->text(0, documents::pd::Quantity), "606");
    EXPECT_EQ(count->grid()->text(0, documents::pd::Price), "21");
    EXPECT_EQ(count->grid()->text(0, documents::pd::Amount), "12726.00"); // 606 × 21
    count->grid()->setCurrent(1, documents::pd::Quantity);
    clickCell(count->grid(), 1, documents::pd::Quantity);
    keysAtOnce(count, numberAndEnter("17"));
    QCoreApplication::processEvents();
    EXPECT_EQ(count->grid()->text(1, documents::pd::Quantity), "17");
    count->close();

    auto* goodsIn = open<Tform_hprk>("N32");
    activate(goodsIn);
    documents::LineGrid* lines = goodsIn->grid();
    lines->setFocus();
    lines->setCurrent(1, 5);
    keysAtOnce(goodsIn, numberAndEnter("125"));
    QCoreApplication::processEvents();
    EXPECT_EQ(lines->text(1, 5), "125");
}

// Keys typed on the keyboard through the X server, with no pause between them, as a quick typist or a scanner sends
// them: into 盘点登记's current count cell and on, after Enter, into its price; into a count cell just made current;
// and into 入库单's line grid. Every key reaches its cell.
TEST_F(QuickClerk, KeysTypedOnTheKeyboardAtOnceAllReachTheCell) {
    if (!wm::onX() || !serverkeys::available())
        GTEST_SKIP() << "keys are typed through an X server with the XTEST extension";
    using documents::pd::Price;
    using documents::pd::Quantity;
    const auto typed = [](const char* keys) {
        ASSERT_TRUE(serverkeys::type(QString::fromLatin1(keys)));
        ASSERT_TRUE(wm::handled());
    };
    auto* count = open<Tform_pddj>("N65");
    activate(count);
    count->ToolButton2Click();
    documents::StocktakeGrid* grid = count->grid();
    grid->setFocus();
    grid->setCurrent(0, Quantity);
    typed("606\r21\r");
    EXPECT_EQ(grid->text(0, Quantity), "606");
    EXPECT_EQ(grid->text(0, Price), "21");
    EXPECT_EQ(grid->text(0, documents::pd::Amount), "12726.00"); // 606 × 21
    grid->setCurrent(2, Quantity);
    typed("606\r");
    EXPECT_EQ(grid->text(2, Quantity), "606");
    count->close();

    auto* goodsIn = open<Tform_hprk>("N32");
    activate(goodsIn);
    documents::LineGrid* lines = goodsIn->grid();
    lines->setFocus();
    lines->setCurrent(1, 5);
    typed("125\r");
    EXPECT_EQ(lines->text(1, 5), "125");
}

// 更换操作员 opens on 用户名称 at every showing, the second one too (the first closed from 确定): ↓ gives a name and
// Enter goes on to the password; a wrong password is said and the box is empty for the next try, which logs in.
TEST_F(QuickClerk, AnOperatorChangeOpensOnTheUserNameEveryTime) {
    using testsupport::enter;
    using testsupport::key;
    using testsupport::sendKeys;
    using testsupport::strokes;
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        main()->runCommand("N12");
        Tform_user* change = login();
        ASSERT_TRUE(change->isVisible());
        ASSERT_EQ(change->windowTitle(), "更换操作员");
        activate(change);
        auto* name = change->findChild<QComboBox*>("ComboBox1");
        auto* password = change->findChild<QLineEdit*>("Edit1");
        EXPECT_EQ(typingAt(change), name);
        sendKeys({key(Qt::Key_Down)});
        testsupport::deliver();
        ASSERT_EQ(name->currentText(), "超级管理员");
        sendKeys({enter()});
        EXPECT_EQ(typingAt(change), password);
        m_boxes.clear();
        if (showing == 2) {
            sendKeys(strokes("1234") << enter() << enter());
            testsupport::deliver();
            EXPECT_EQ(m_boxes.texts(), QStringList{"录入口令错误"});
            EXPECT_TRUE(change->isVisible());
            EXPECT_EQ(password->text(), "") << "the wrong password is typed afresh, not after";
            EXPECT_EQ(typingAt(change), password);
            m_boxes.clear();
        }
        sendKeys(strokes("8888") << enter() << enter());
        testsupport::deliver();
        EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join('|').toStdString();
        EXPECT_FALSE(change->isVisible());
        EXPECT_TRUE(main()->isEnabled());
    }
}

// 损耗单录入 opens on 损耗仓库, where the clerk types first, as the other entry windows open on their first box.
TEST_F(QuickClerk, TheLossEntryOpensOnItsWarehouse) {
    auto* loss = open<Tform_hpsh>("N29");
    activate(loss);
    EXPECT_EQ(typingAt(loss), loss->findChild<QComboBox*>("ComboBox3"));
    loss->close();
    auto* goodsOut = open<Tform_hpck>("N33");
    activate(goodsOut);
    EXPECT_EQ(typingAt(goodsOut), goodsOut->findChild<QComboBox*>("ComboBox1"));
}

// 审核中心 → 反审单据: 损耗单 chosen from the drop-down, the number typed at once goes to the number box.
TEST_F(QuickClerk, AnUnauditKindChosenFromItsDropDownMovesOnToTheNumber) {
    auto* audit = open<Tform_shzx>("N21");
    activate(audit);
    auto* pages = audit->findChild<QTabWidget*>();
    ASSERT_TRUE(pages);
    pages->setCurrentIndex(1);
    auto* kind = audit->findChild<QComboBox*>("ComboBox1");
    auto* number = audit->findChild<QLineEdit*>("Edit1");
    ASSERT_EQ(kind->itemText(kind->count() - 1), "损耗单");
    EXPECT_EQ(chooseLast(kind), "损耗单");
    EXPECT_EQ(typingAt(audit), number);
    QTest::keyClicks(typingAt(audit), "SHD-2026-12-15-00001");
    EXPECT_EQ(kind->currentText(), "损耗单");
    EXPECT_EQ(number->text(), "SHD-2026-12-15-00001");
}

// Every drop-down of the query windows that a clerk chooses from moves on when an item is chosen, so that what is
// typed next does not land in the chosen text.
TEST_F(QuickClerk, AnItemChosenInAQueryWindowsDropDownMovesOn) {
    const QStringList commands{"N41", "N42", "N44",  "N102", "N107", "N66", "N47", "N50",
                               "N49", "N91", "N109", "N52",  "N93",  "N95", "N97"};
    int chosen = 0;
    for (const QString& command : commands) {
        main()->runCommand(command);
        QWidget* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != main() && top->isVisible() && qobject_cast<widgets::FormWindow*>(top))
                w = top;
        ASSERT_TRUE(w) << command.toStdString();
        activate(w);
        for (QComboBox* box : w->findChildren<QComboBox*>()) {
            if (!box->isVisible() || !box->isEnabled() || box->count() == 0)
                continue;
            const std::string where = command.toStdString() + " " + box->objectName().toStdString();
            const QString item = chooseLast(box);
            ++chosen;
            QWidget* at = typingAt(w);
            ASSERT_TRUE(at) << where;
            EXPECT_NE(at, box) << where;
            QTest::keyClicks(at, "9");
            EXPECT_EQ(box->currentText(), item) << where;
            m_boxes.clear();
        }
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != main() && top->isVisible())
                top->close();
        main()->setEnabled(true);
    }
    EXPECT_GE(chosen, 20);
}

} // namespace
