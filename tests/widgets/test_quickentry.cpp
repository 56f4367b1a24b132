#include "widgets/quickentry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A drop-down that moves on when chosen, with a box after it, in a window that is active, as a clerk works in it.
class ChosenDropDown : public ::testing::Test {
protected:
    void SetUp() override {
        m_window.resize(300, 80);
        box = new QComboBox(&m_window);
        box->addItems({"入库单", "出库单", "调拨单", "损耗单"});
        box->setGeometry(10, 10, 180, 26);
        next = new QLineEdit(&m_window);
        next->setGeometry(10, 45, 180, 26);
        widgets::moveOnWhenChosen(box);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
    }
    // One notch of the wheel over the closed box, downwards.
    void wheelDown() {
        const QPointF at = QPointF(box->rect().center());
        QWheelEvent turn(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box, &turn);
    }

    QWidget m_window;
    QComboBox* box = nullptr;
    QLineEdit* next = nullptr;
};

} // namespace

// ↓ and ↑ on the closed drop-down, and the wheel over it, step through its items and leave the focus on it; a choice
// made in the open list, with the mouse or with Enter, moves on to the next box.
TEST_F(ChosenDropDown, ArrowsAndTheWheelStepAndOnlyAChoiceInTheListMovesOn) {
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), "调拨单");
    EXPECT_EQ(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->currentText(), "出库单");
    EXPECT_EQ(QApplication::focusWidget(), box);
    wheelDown();
    EXPECT_EQ(box->currentText(), "调拨单");
    EXPECT_EQ(QApplication::focusWidget(), box);

    box->showPopup();
    box->view()->setCurrentIndex(box->model()->index(3, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_EQ(box->currentText(), "损耗单");
    EXPECT_EQ(QApplication::focusWidget(), next);

    box->setFocus();
    box->showPopup();
    QListView* list = qobject_cast<QListView*>(box->view());
    ASSERT_TRUE(list);
    const QRect item = list->visualRect(box->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(box->currentText(), "入库单");
    EXPECT_EQ(QApplication::focusWidget(), next);
}

// ↓ and ↑ on a closed drop-down that shows none of its items give its first item, however the box came to be blank
// (filled, then its text emptied; one item only; a text of its own typed); from there they step. Neither runs what a
// choice runs.
TEST(BlankDropDown, ArrowsGiveTheFirstItemThenStep) {
    const struct {
        const char* name;
        QStringList items;
        std::function<void(QComboBox*)> blank;
        int key;
        QStringList shown; // after the first key, then after ↓
    } cases[] = {
        {"filled, text emptied, ↓",
         {"总仓库", "分仓库", "门市仓"},
         [](QComboBox* b) { b->setEditText(""); },
         Qt::Key_Down,
         {"总仓库", "分仓库"}},
        {"filled, text emptied, ↑",
         {"总仓库", "分仓库", "门市仓"},
         [](QComboBox* b) { b->setEditText(""); },
         Qt::Key_Up,
         {"总仓库", "分仓库"}},
        {"one item, text emptied",
         {"超级管理员"},
         [](QComboBox* b) { b->setEditText(""); },
         Qt::Key_Down,
         {"超级管理员", "超级管理员"}},
        {"a text of its own",
         {"个", "包", "箱"},
         [](QComboBox* b) { b->setEditText("打"); },
         Qt::Key_Down,
         {"个", "包"}},
        {"no current item",
         {"个", "包", "箱"},
         [](QComboBox* b) { b->setCurrentIndex(-1); },
         Qt::Key_Down,
         {"个", "包"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* box = new QComboBox(&window);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(c.items);
        auto* next = new QLineEdit(&window);
        next->move(0, 40);
        int chosen = 0;
        widgets::onChosen(box, [&chosen] { ++chosen; });
        c.blank(box);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key));
        EXPECT_EQ(box->currentText(), c.shown.at(0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(box->currentText(), c.shown.at(1));
        EXPECT_TRUE(box->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == box);
        EXPECT_EQ(chosen, 0);
    }
}
